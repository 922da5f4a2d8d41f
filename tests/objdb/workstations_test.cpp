// Two workstations on one store: each a database of its own in this process, both open on the
// same file (SQLite) or the same server schema (PostgreSQL).
#include "objdb_test_support.h"

#include "objdb/qelconnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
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

// A second store beside it (another schema of the same server database, another file) hears
// nothing of this store's changes, and this store nothing of its.
TEST_F(Workstations, AnotherStoreOnTheSameServerHearsNothingOfTheChanges)
{
    TempFile otherFile;
    auto other = openFile(OnPostgres() ? FreshPgStore() : otherFile.path(), kTestSchema);
    ASSERT_TRUE(create(*a, "Anna")->Commit());
    ASSERT_EQ(receive(*b), 1);
    EXPECT_EQ(receive(*other), 0);
    ASSERT_TRUE(create(*other, "Otto")->Commit());
    EXPECT_EQ(receive(*b), 0);
    EXPECT_EQ(receive(*a), 0);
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

namespace {

// What libpq reads from a connection string: its password and every other option (none when it
// cannot read the string).
struct ReadByLibpq {
    bool parsed = false;
    std::string password;
    std::map<std::string, std::string> others;
};

ReadByLibpq readByLibpq(const std::string& text)
{
    ReadByLibpq out;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    PQfreemem(error);
    if (!options)
        return out;
    out.parsed = true;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && std::string(o->keyword) == "password")
            out.password = o->val;
        else if (o->val)
            out.others[o->keyword] = o->val;
    PQconninfoFree(options);
    return out;
}

std::string percentDecoded(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

TEST(ConnectionText, PasswordsAreHiddenHoweverTheyAreWritten)
{
    const std::pair<std::string, std::string> cases[] = {
        { "postgresql://u:pw@h/db", "postgresql://u:***@h/db" },
        { "host=h password=pw dbname=d", "host=h password=*** dbname=d" },
        { "postgresql://u@h/db?%70assword=Geheim%20Wort&sslmode=disable",
            "postgresql://u@h/db?%70assword=***&sslmode=disable" },
        { "host=h password='Geheim Wort' dbname=d", "host=h password=*** dbname=d" },
        { "host=h  password =\t'Geh\\'eim W\\\\ort'  dbname=d", "host=h  password =\t***  dbname=d" },
        { "host=h password=Geheim\\ Wort dbname=d", "host=h password=*** dbname=d" },
        { "postgres://u:Geh%C3%A4im@h:5432/db?password=x%20y&application_name=K%C3%B6ln",
            "postgres://u:***@h:5432/db?password=***&application_name=K%C3%B6ln" },
        { "postgresql://u:a?b@h/db", "postgresql://u:***@h/db" },
        { "/home/anna/Daten/kunden.qeldb", "/home/anna/Daten/kunden.qeldb" },
        { "FATAL: password authentication failed for user \"anna\"",
            "FATAL: password authentication failed for user \"anna\"" },
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(QelHidePassword(text), shown) << text;
    // Not read by libpq (an unknown option), still nothing of the password shows.
    EXPECT_EQ(QelHidePassword("hots=h PASSWORD='Geheim Wort'"), "hots=h PASSWORD=***");
    EXPECT_EQ(
        QelHidePassword("Fehler in \"postgresql://u:Geheim@h/db\""), "Fehler in \"postgresql://u:***@h/db\"");
}

// Connection strings are typed by users: however libpq reads their password, it never shows, and
// what else they say is still there to read.
TEST(ConnectionText, FuzzedConnectionStringsNeverShowTheirPassword)
{
    std::mt19937 rng(21);
    const std::vector<std::string> pieces = { "a", "Z", "9", " ", "'", "\\", "@", ":", "/", "?", "&", "=",
        "%", "#", ",", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\x9F", "\t" };
    const std::vector<std::string> hosts = { "h", "db.example.com", "127.0.0.1", "[::1]", "h1:5432,h2:5433" };
    const std::vector<std::string> blanks = { "", " ", "  ", "\t", "\n " };
    auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
    auto secretText = [&] {
        std::string s = "Zq9";
        for (int n = static_cast<int>(rng() % 8); n > 0; --n)
            s += pick(pieces);
        return s;
    };
    auto plainText = [&] {
        std::string s = "n";
        for (int n = static_cast<int>(rng() % 5); n > 0; --n)
            s += pick({ "a", "b", "\xC3\xA4", "_", "1", "\xE2\x82\xAC" });
        return s;
    };
    // Characters outside the unreserved ones are always encoded, the others now and then.
    auto uriEncoded = [&](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if ((std::isalnum(c) || std::strchr("-._~", c)) && rng() % 3 != 0) {
                out += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, rng() % 2 ? "%%%02X" : "%%%02x", c);
                out += buf;
            }
        }
        return out;
    };
    auto kvEncoded = [&](const std::string& s) {
        std::string out;
        const bool quoted = rng() % 2 || s.empty();
        for (char c : s) {
            if (c == '\\' || c == '\'' || (!quoted && std::isspace(static_cast<unsigned char>(c))))
                out += '\\';
            out += c;
        }
        return quoted ? "'" + out + "'" : out;
    };
    for (int i = 0; i < 4000; ++i) {
        const std::string secret = secretText();
        std::string text;
        const std::string user = plainText(), db = plainText();
        switch (i % 3) {
        case 0:
            text = (rng() % 2 ? "postgresql://" : "postgres://") + uriEncoded(user) + ":" + uriEncoded(secret)
                + "@" + pick(hosts) + "/" + uriEncoded(db) + (rng() % 2 ? "?sslmode=disable" : "");
            break;
        case 1: {
            std::vector<std::string> params = { "application_name=" + uriEncoded(plainText()),
                uriEncoded("password") + "=" + uriEncoded(secret), "connect_timeout=5" };
            std::shuffle(params.begin(), params.end(), rng);
            text = "postgresql://" + uriEncoded(user) + "@" + pick(hosts) + "/" + uriEncoded(db) + "?";
            for (const std::string& p : params)
                text += p + "&";
            break;
        }
        default: {
            std::vector<std::string> params = { "host" + pick(blanks) + "=" + pick(blanks)
                    + kvEncoded(pick(hosts)),
                "dbname=" + kvEncoded(db), "password" + pick(blanks) + "=" + pick(blanks) + kvEncoded(secret),
                "application_name=" + kvEncoded(plainText()) };
            std::shuffle(params.begin(), params.end(), rng);
            for (const std::string& p : params)
                text += pick(blanks) + p + (rng() % 2 ? " " : "\t");
        }
        }
        const ReadByLibpq read = readByLibpq(text);
        ASSERT_TRUE(read.parsed) << text;
        ASSERT_EQ(read.password, secret) << text;
        const std::string shown = QelHidePassword(text);
        EXPECT_EQ(shown.find("Zq9"), std::string::npos) << text << " -> " << shown;
        EXPECT_EQ(percentDecoded(shown).find("Zq9"), std::string::npos) << text << " -> " << shown;
        const ReadByLibpq again = readByLibpq(shown);
        EXPECT_TRUE(again.parsed) << shown;
        EXPECT_EQ(again.password, "***") << shown;
        EXPECT_EQ(again.others, read.others) << text << " -> " << shown;
        if (i % 3 != 2) {
            EXPECT_EQ(shown.substr(0, 8), text.substr(0, 8)) << "a URI stays a URI: " << shown;
        }
    }
    // Anything else: no crash, and a password libpq would read from it never shows.
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = static_cast<int>(rng() % 24); n > 0; --n)
            text += pick({ pick(pieces), "password", "%70assword", "postgresql://", "host", "\"" });
        const std::string shown = QelHidePassword(text);
        const ReadByLibpq read = readByLibpq(text);
        if (read.parsed && !read.password.empty()) {
            const ReadByLibpq again = readByLibpq(shown);
            EXPECT_TRUE(!again.parsed || again.password.empty() || again.password == "***")
                << text << " -> " << shown;
        }
    }
}

// A transaction is a group: one refused member refuses all of them, and says so.
TEST_F(Workstations, AGroupWithARefusedMemberStoresNoneOfIt)
{
    TQelObject* first = create(*a, "Anna");
    TQelObject* refused = create(*a, "Bernd");
    ASSERT_TRUE(first->Commit());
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
    first->FieldByName("Ort")->set_AsString("Aachen");
    ASSERT_TRUE(first->Commit());
    TQelObject* fresh = create(*a, "Clara");
    ASSERT_TRUE(fresh->Commit());
    refused->FieldByName("Ort")->set_AsString("Aachen");
    EXPECT_FALSE(refused->Commit());
    EXPECT_TRUE(refused->Conflict());
    EXPECT_FALSE(a->CommitTransaction()) << "the group is refused as a whole";
    EXPECT_FALSE(a->InTransaction());
    // Nothing of the group is stored, and the members keep their changes for another try.
    auto c = openFile(store);
    EXPECT_EQ(c->GetObjectA(first->Key())->FieldByName("Ort")->AsString(), "");
    EXPECT_EQ(c->GetObjectA(fresh->Key()), nullptr);
    EXPECT_EQ(c->GetObjectA(refused->Key())->FieldByName("Ort")->AsString(), "Bonn");
    EXPECT_TRUE(first->Touched());
    EXPECT_TRUE(fresh->IsNew());
    EXPECT_EQ(receive(*b), 0);
    EXPECT_TRUE(heard.empty());

    // A member that is stored after all on a second try lets the group through.
    a->StartTransaction();
    ASSERT_TRUE(first->Commit());
    ASSERT_TRUE(fresh->Commit());
    EXPECT_FALSE(refused->Commit());
    ASSERT_TRUE(refused->CommitOverwriting()) << refused->ErrorMessage();
    ASSERT_TRUE(a->CommitTransaction());
    auto d = openFile(store);
    EXPECT_EQ(d->GetObjectA(first->Key())->FieldByName("Ort")->AsString(), "Aachen");
    EXPECT_NE(d->GetObjectA(fresh->Key()), nullptr);
    EXPECT_EQ(d->GetObjectA(refused->Key())->FieldByName("Ort")->AsString(), "Aachen");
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
