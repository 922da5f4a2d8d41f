// Two workstations on one store: each a database of its own in this process, both open on the
// same file (SQLite) or the same server schema (PostgreSQL).
#include "objdb_test_support.h"

#include "objdb/qelconnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class Workstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = OnPostgres() ? FreshPgStore() : file.path();
        a = openFile(store, kTestSchema);
        b = openFile(store);
    }
    // Waits until B has taken in at least one change of A (the server delivers asynchronously).
    int receive(TQelDatabase& db)
    {
        for (int i = 0; i < 200; ++i) {
            if (int n = db.ReceiveChanges())
                return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }
    // Takes in changes until `count` arrived or five waits of up to a second passed.
    int receiveAll(TQelDatabase& db, int count)
    {
        int n = 0;
        for (int i = 0; i < 5 && n < count; ++i)
            n += receive(db);
        return n;
    }
    TQelObject* create(TQelDatabase& db, const char* name)
    {
        TQelObject* k = db.CreateObject(db.FindClass("Kunde")->Key());
        k->FieldByName("Name")->set_AsString(name);
        return k;
    }
    TempFile file;
    std::string store;
    std::unique_ptr<TQelDatabase> a, b;
};

} // namespace

TEST_F(Workstations, ConcurrentEditsEndInOneCommitAndOneRefusal)
{
    TQelObject* onA = create(*a, "Anna");
    ASSERT_TRUE(onA->Commit()) << onA->ErrorMessage();
    TQelObject* onB = b->GetObjectA(onA->Key());
    ASSERT_NE(onB, nullptr);
    onA->FieldByName("Ort")->set_AsString("Aachen");
    onB->FieldByName("Ort")->set_AsString("Bonn");
    ASSERT_TRUE(onA->Commit()) << onA->ErrorMessage();
    const int stamp = b->ChangeStamp();
    EXPECT_FALSE(onB->Commit()) << "B loaded the object before A stored it";
    EXPECT_TRUE(onB->Conflict());
    EXPECT_NE(onB->ErrorMessage().find("anderen Arbeitsplatz"), std::string::npos) << onB->ErrorMessage();
    EXPECT_TRUE(onB->Touched()) << "the refused change is kept for the user's choice";
    EXPECT_EQ(b->ChangeStamp(), stamp);
    // Nothing of B reached the store: a third reader sees A's value.
    auto third = openFile(store);
    EXPECT_EQ(third->GetObjectA(onA->Key())->FieldByName("Ort")->AsString(), "Aachen");

    // Overwriting is the user's explicit choice; A's next commit is then the refused one.
    ASSERT_TRUE(onB->CommitOverwriting()) << onB->ErrorMessage();
    EXPECT_FALSE(onB->Conflict());
    onA->FieldByName("Name")->set_AsString("Anne");
    EXPECT_FALSE(onA->Commit());
    EXPECT_TRUE(onA->Conflict());
    // Reloading takes the stored state and commits again normally.
    ASSERT_TRUE(onA->Reload());
    EXPECT_EQ(onA->FieldByName("Ort")->AsString(), "Bonn");
    onA->FieldByName("Name")->set_AsString("Anne");
    EXPECT_TRUE(onA->Commit()) << onA->ErrorMessage();
}

TEST_F(Workstations, LocksAreSeenAcrossAndEndWithTheirSession)
{
    TQelObject* onA = create(*a, "Anna");
    ASSERT_TRUE(onA->Commit());
    const TQelObjectKey key = onA->Key();
    ASSERT_TRUE(a->CreateSQLEngine()->Lock(key));
    int session = 0;
    double time = 0;
    auto eb = b->CreateSQLEngine();
    if (OnPostgres()) {
        // Each connection is a session of its own; on one machine SQLite's session is the process.
        ASSERT_TRUE(eb->IsLocked(key, session, time));
        EXPECT_EQ(session, a->SessionNumber());
        EXPECT_FALSE(eb->Lock(key)) << "B cannot take A's lock";
        TQelObject* onB = b->GetObjectA(key);
        onB->FieldByName("Ort")->set_AsString("Bonn");
        EXPECT_FALSE(onB->Commit());
        EXPECT_NE(onB->ErrorMessage().find("gesperrt"), std::string::npos);
        onB->Rollback();
        // A's session ends (closed or crashed): its lock no longer counts and is cleared.
        a.reset();
        for (int i = 0; i < 100 && eb->IsLocked(key, session, time); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(eb->IsLocked(key, session, time));
        EXPECT_TRUE(eb->Lock(key));
    } else {
        ASSERT_TRUE(eb->IsLocked(key, session, time));
        EXPECT_EQ(session, b->SessionNumber());
    }
    std::string err;
    EXPECT_TRUE(eb->Unlock(key, err)) << err;
    EXPECT_FALSE(eb->IsLocked(key, session, time));
}

TEST_F(Workstations, CommitsDeletesAndRestoresReachTheOtherAsInstanceNotifications)
{
    std::vector<std::pair<int, int>> heard; // event, key
    b->SubscribeInstanceNotification(
        b->FindClass("Kunde")->Key(), [&](int event, TQelClassKey, TQelObjectKey key, TQelObject*) {
            heard.push_back({ event, key.Id() });
        });
    TQelObject* onA = create(*a, "Anna");
    ASSERT_TRUE(onA->Commit());
    const int key = onA->Key().Id();
    ASSERT_EQ(receive(*b), 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(int(ieCreated), key));

    // An object open on B and not touched there is read again before B hears of the change.
    TQelObject* onB = b->GetObjectA(onA->Key());
    heard.clear();
    onA->FieldByName("Ort")->set_AsString("Aachen");
    ASSERT_TRUE(onA->Commit());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>> { { ieStored, key } }));
    EXPECT_EQ(onB->FieldByName("Ort")->AsString(), "Aachen");
    EXPECT_EQ(b->ChangeStamp(), a->ChangeStamp()) << "one change stamp for every workstation";

    // Touched on B: B's changes stay, its commit is then refused.
    onB->FieldByName("Ort")->set_AsString("Bonn");
    onA->FieldByName("Ort")->set_AsString("Köln");
    ASSERT_TRUE(onA->Commit());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_EQ(onB->FieldByName("Ort")->AsString(), "Bonn");
    EXPECT_FALSE(onB->Commit());
    onB->Rollback();

    heard.clear();
    ASSERT_TRUE(onA->Delete());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_TRUE(onB->Deleted());
    ASSERT_TRUE(onA->Recover());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_FALSE(onB->Deleted());
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>> { { ieDeleted, key }, { ieRecovered, key } }));
    // A's own commits are not echoed back to A.
    EXPECT_EQ(a->ReceiveChanges(), 0);
}

TEST_F(Workstations, ARolledBackTransactionTellsNobody)
{
    a->StartTransaction();
    TQelObject* onA = create(*a, "Anna");
    ASSERT_TRUE(onA->Commit());
    a->RollbackTransaction();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b->ReceiveChanges(), 0);
    // The next commit is told, and only it.
    TQelObject* next = create(*a, "Berta");
    ASSERT_TRUE(next->Commit()) << next->ErrorMessage();
    EXPECT_EQ(receive(*b), 1);
    EXPECT_EQ(b->ReceiveChanges(), 0);
}

TEST(PostgresOpen, WrongPasswordOrDatabaseNamesTheProblemWithoutThePassword)
{
    if (!OnPostgres())
        GTEST_SKIP() << "needs the server";
    const std::string url = PgServerUrl();
    const std::string noDb
        = "postgresql://qel:Geheim123@/gibtsnicht?host=" + url.substr(url.find("host=") + 5);
    TQelDatabase db;
    try {
        db.Open(noDb);
        FAIL();
    } catch (const TQelOpenError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find("Geheim123"), std::string::npos) << m;
        EXPECT_NE(m.find("Datenbank gibt es"), std::string::npos) << m;
    }
    TQelDatabase down;
    try {
        down.Open("postgresql://qel:Geheim123@127.0.0.1:1/qeltest");
        FAIL();
    } catch (const TQelOpenError& e) {
        EXPECT_EQ(std::string(e.what()).find("Geheim123"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("keine Verbindung"), std::string::npos) << e.what();
    }
    EXPECT_EQ(QelHidePassword("postgresql://u:pw@h/db"), "postgresql://u:***@h/db");
    EXPECT_EQ(QelHidePassword("host=h password=pw dbname=d"), "host=h password=*** dbname=d");
}

TEST_F(Workstations, ALostConnectionDuringACommitLeavesEveryObjectWhollyOld)
{
    if (!OnPostgres())
        GTEST_SKIP() << "needs the server";
    TQelObject* first = create(*a, "Erste");
    TQelObject* second = create(*a, "Zweite");
    ASSERT_TRUE(first->Commit());
    ASSERT_TRUE(second->Commit());
    a->StartTransaction();
    first->FieldByName("Ort")->set_AsString("Neu");
    first->FieldList()->FindField("Adressen[0].Ort", true)->set_AsString("Ulm");
    ASSERT_TRUE(first->Commit());
    second->FieldByName("Ort")->set_AsString("Neu");
    ASSERT_TRUE(second->Commit());
    // The server ends A's connection before A's transaction commits (as a crash of the server
    // would).
    auto q = b->CreateSQLEngine()->Query(
        "SELECT pg_terminate_backend(" + std::to_string(a->SessionNumber()) + ")");
    q->Open();
    EXPECT_FALSE(a->CommitTransaction());
    EXPECT_TRUE(first->Touched()) << "the changes are still there to be stored again";
    auto c = openFile(store);
    for (TQelObjectKey key : { first->Key(), second->Key() }) {
        TQelObject* seen = c->GetObjectA(key);
        EXPECT_EQ(seen->FieldByName("Ort")->AsString(), "");
        EXPECT_EQ(seen->FieldList()->VectorByName("Adressen")->Count(), 0);
    }
    // A further commit on A fails with a clear message instead of hanging.
    first->FieldByName("Name")->set_AsString("Andere");
    EXPECT_FALSE(first->Commit());
    EXPECT_NE(first->ErrorMessage().find("Verbindung"), std::string::npos) << first->ErrorMessage();
}

TEST_F(Workstations, ACommitInAnotherProcessArrivesAndRefusesTheStaleCopy)
{
    TQelObject* onA = create(*a, "Anna");
    ASSERT_TRUE(onA->Commit());
    const TQelObjectKey key = onA->Key();
    TQelObject* onB = b->GetObjectA(key);
    ASSERT_EQ(receive(*b), 1) << "A's own creation first";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another workstation program: its own connection; _exit leaves the parent's alone.
        int rc = 1;
        try {
            auto other = openFile(store);
            TQelObject* o = other->GetObjectA(key);
            o->FieldByName("Ort")->set_AsString("Prozess");
            rc = o->Commit() ? 0 : 2;
        } catch (...) {
            rc = 3;
        }
        _exit(rc);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(receive(*b), 1);
    EXPECT_EQ(onB->FieldByName("Ort")->AsString(), "Prozess") << "read again: untouched here";
    onA->FieldByName("Ort")->set_AsString("Aachen");
    EXPECT_FALSE(onA->Commit()) << "A's copy is older than the other process's commit";
    EXPECT_TRUE(onA->Conflict());
    ASSERT_TRUE(onA->Reload());
    EXPECT_EQ(onA->FieldByName("Ort")->AsString(), "Prozess");
}

// Connection strings are typed by users: whatever their shape, the password never shows.
TEST(ConnectionText, FuzzedConnectionStringsNeverShowTheirPassword)
{
    std::mt19937 rng(21);
    const std::string alphabet = "abc:/@?&= ._-%xyz";
    auto noise = [&](int n, const std::string& from) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += from[rng() % from.size()];
        return s;
    };
    const std::string userChars = "abc._-xyz"; // a user name in a URL has no : / @ unescaped
    for (int i = 0; i < 3000; ++i) {
        const std::string secret = "Zq9Geheim";
        std::string text;
        switch (i % 3) {
        case 0:
            text = "postgresql://" + noise(rng() % 6, userChars) + ":" + secret + "@"
                + noise(rng() % 12, alphabet);
            break;
        case 1:
            text = noise(rng() % 10, alphabet) + " password=" + secret + " " + noise(rng() % 10, alphabet);
            break;
        default:
            text = "postgresql://u@h/db?" + noise(rng() % 8, alphabet) + "&password=" + secret + "&"
                + noise(rng() % 8, alphabet);
        }
        const std::string shown = QelHidePassword(text);
        EXPECT_EQ(shown.find(secret), std::string::npos) << text << " -> " << shown;
    }
}

TEST_F(Workstations, AnObjectRefusedInsideATransactionIsNotTold)
{
    TQelObject* kept = create(*a, "Anna");
    TQelObject* refused = create(*a, "Bernd");
    ASSERT_TRUE(kept->Commit());
    ASSERT_TRUE(refused->Commit());
    ASSERT_EQ(receiveAll(*b, 2), 2);
    // B stores Bernd first: A's copy is stale and its commit is refused inside A's transaction.
    TQelObject* onB = b->GetObjectA(refused->Key());
    onB->FieldByName("Ort")->set_AsString("Bonn");
    ASSERT_TRUE(onB->Commit());
    std::vector<int> heard;
    b->SubscribeInstanceNotification(b->FindClass("Kunde")->Key(),
        [&](int, TQelClassKey, TQelObjectKey key, TQelObject*) { heard.push_back(key.Id()); });
    a->StartTransaction();
    kept->FieldByName("Ort")->set_AsString("Aachen");
    ASSERT_TRUE(kept->Commit());
    refused->FieldByName("Ort")->set_AsString("Aachen");
    EXPECT_FALSE(refused->Commit());
    EXPECT_TRUE(refused->Conflict());
    ASSERT_TRUE(a->CommitTransaction());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_EQ(heard, std::vector<int> { kept->Key().Id() });
    EXPECT_EQ(onB->FieldByName("Ort")->AsString(), "Bonn");
}

TEST_F(Workstations, NewObjectsOfBothGetKeysOfTheirOwn)
{
    std::set<int> keys;
    for (int i = 0; i < 70; ++i) { // more than one reserved block each
        TQelObject* onA = create(*a, "A");
        TQelObject* onB = create(*b, "B");
        ASSERT_TRUE(onB->Commit()) << onB->ErrorMessage();
        ASSERT_TRUE(onA->Commit()) << onA->ErrorMessage();
        keys.insert(onA->Key().Id());
        keys.insert(onB->Key().Id());
    }
    EXPECT_EQ(keys.size(), 140u);
    // A third workstation opened later starts above every key given out.
    auto c = openFile(store);
    TQelObject* onC = create(*c, "C");
    ASSERT_TRUE(onC->Commit()) << onC->ErrorMessage();
    EXPECT_GT(onC->Key().Id(), *keys.rbegin());
}
