/*
 * Tests TServerList, which keeps its servers as one JSON array text under the "Servers" key of an
 * INI settings file and their passwords in the fixture's keyring under keys of the form
 * user@host:port. Golden cases from data folders seed the settings with raw or JSON text and older
 * per-server keys, then compare the loaded list, the keyring contents afterwards and a
 * save-and-reload round trip. Other tests feed every file of a JSON conformance suite and deeply
 * nested text as the stored value, and check the compact saved format and the search and duplicate
 * rules. The rest cover how passwords move between keyring keys when credentials or the port
 * change, and what happens when the keyring is unavailable, failing or absent.
 */
#include "tests/connect/connect_test_support.h"

#include "connect/keyring_module.h"
#include "core/json_bounded.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <nlohmann/json.hpp>

namespace {

// Returns JSON null when the file cannot be opened; text that does not parse makes
// nlohmann::json::parse throw, which fails the calling test.
nlohmann::json readJsonFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return nlohmann::json::parse(f.readAll().toStdString());
}

// Converts each entry through its toJson, in list order, so two whole lists or a list and a stored
// expectation compare as one JSON array.
nlohmann::json listAsJson(const TServerList& list)
{
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : list.GetServers())
        a.push_back(e.toJson());
    return a;
}

// Reads back the raw text TServerList wrote under "Servers", so tests can check the exact stored
// form rather than the parsed list.
QString storedText(const QString& file)
{
    QSettings s(file, QSettings::IniFormat);
    return s.value(QStringLiteral("Servers")).toString();
}

} // namespace

// One folder per case: input.json describes the settings store ("Servers" as
// raw text or as JSON, "old" values of the older format, "keyring": false for
// a system without keyring), expected.json the list after loading and
// keyring.json the passwords the keyring holds afterwards.
class ServerListGolden : public ConnectFixture, public ::testing::WithParamInterface<QString>
{
};

TEST_P(ServerListGolden, LoadsAsExpected)
{
    // HVT_CONNECT_TEST_DATA is a string literal joined at compile time with the path, and the case
    // folder name comes from the test parameter.
    const QDir caseDir(QStringLiteral(HVT_CONNECT_TEST_DATA "/server_lists/") + GetParam());
    const nlohmann::json input = readJsonFile(caseDir.filePath(QStringLiteral("input.json")));
    // A missing "keyring" key defaults to true, so only cases that set it to false load without a
    // keyring.
    keyring.setAvailable(input.value("keyring", true));
    {
        // The settings object is scoped so it is destroyed, and its values written to the file,
        // before TServerList opens the same file.
        QSettings s(settingsFile(), QSettings::IniFormat);
        if (input.contains("Servers")) {
            // A JSON string is stored verbatim, which lets a case hold malformed text; any other
            // JSON value is stored as its dump() text.
            const auto& v = input["Servers"];
            s.setValue(QStringLiteral("Servers"),
                       QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump()));
        }
        // Each old entry becomes a key in the Servers group, e.g. name "x" gives "Servers/x"; its
        // value must be a JSON string or get<std::string> throws.
        if (input.contains("old"))
            for (const auto& [name, data] : input["old"].items())
                s.setValue(QStringLiteral("Servers/") + QString::fromStdString(name),
                           QString::fromStdString(data.get<std::string>()));
    }

    // Constructing the list is what loads, converts and migrates the stored settings.
    TServerList list(settingsFile());
    EXPECT_EQ(listAsJson(list), readJsonFile(caseDir.filePath(QStringLiteral("expected.json"))));

    QSettings after(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(after.childGroups().contains(QStringLiteral("Servers"))) << "old key must be gone";
    // The keyring check runs only for cases that ship keyring.json; the fake keyring's entries
    // become a JSON object mapping each key to its password.
    if (caseDir.exists(QStringLiteral("keyring.json"))) {
        nlohmann::json held = nlohmann::json::object();
        for (auto it = keyring.entries().begin(); it != keyring.entries().end(); ++it)
            held[it.key().toStdString()] = it.value().toStdString();
        EXPECT_EQ(held, readJsonFile(caseDir.filePath(QStringLiteral("keyring.json"))));
    }
    // A loaded list always saves, and the saved text loads to the same list.
    list.SaveServers();
    TServerList again(settingsFile());
    EXPECT_EQ(listAsJson(again), listAsJson(list));
}

// Each subfolder of the data directory becomes one case, named after the folder, so folder names
// must be valid gtest parameter names (letters, digits, underscores).
INSTANTIATE_TEST_SUITE_P(Cases, ServerListGolden, ::testing::ValuesIn([] {
                             std::vector<QString> cases;
                             for (const QString& d :
                                  QDir(QStringLiteral(HVT_CONNECT_TEST_DATA "/server_lists"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                                 cases.push_back(d);
                             return cases;
                         }()),
                         [](const auto& info) { return info.param.toStdString(); });

// Every parsing case of a JSON conformance suite as the stored value: the
// list loads (empty for rejected texts) and saves again; nothing crashes.
TEST_F(ConnectFixture, StoredListFromJsonSuiteNeverBreaksLoading)
{
    // The suite's location is fixed at build time; without it the test is skipped rather than
    // failed.
    QDir suite(QStringLiteral(HVT_JSONTESTSUITE_DIR));
    if (!suite.exists())
        GTEST_SKIP() << "JSON test suite not found at " << HVT_JSONTESTSUITE_DIR;
    const QStringList files = suite.entryList({QStringLiteral("*.json")}, QDir::Files);
    // Requiring more than 200 files keeps a wrong or nearly empty folder from letting the loop
    // pass with almost nothing checked.
    ASSERT_GT(files.size(), 200);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(suite.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Removing the file first keeps one case's stored value or saved output from carrying into
        // the next case.
        QFile::remove(settingsFile());
        {
            QSettings s(settingsFile(), QSettings::IniFormat);
            // The file's bytes are decoded as UTF-8 and stored as the raw Servers text, exactly as
            // a hand-edited settings file might hold it.
            s.setValue(QStringLiteral("Servers"), QString::fromUtf8(f.readAll()));
        }
        TServerList list(settingsFile());
        // Files starting with n_ hold texts a JSON parser must reject, and those must leave the
        // list empty; for all other files only the absence of crashes and throws is checked.
        if (name.startsWith(QLatin1String("n_"))) {
            EXPECT_TRUE(list.GetServers().empty());
        }
        EXPECT_NO_THROW(list.SaveServers());
    }
}

// An unknown key holding 10^5 levels of brackets used to overflow the stack
// when its entry was copied: such a list is not read. Nesting within the
// limit is kept as it was.
TEST_F(ConnectFixture, DeeplyNestedStoredListIsNotRead)
{
    // Each count is compared with hvt::kMaxJsonDepth below, so the two counts exercise the
    // rejected and the kept branch as long as the limit lies between them.
    for (const int levels : {100000, 100}) {
        // For 3 levels this gives "[[[]]]": opening brackets followed by as many closing ones.
        const std::string deep = std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
        {
            QSettings s(settingsFile(), QSettings::IniFormat);
            // The brackets sit under the unknown key "more" of an otherwise ordinary entry, inside
            // the entry object inside the outer array.
            s.setValue(QStringLiteral("Servers"),
                       QString::fromStdString(R"([{"name":"a","host":"h","port":1,"more":)" + deep + "}]"));
        }
        TServerList list(settingsFile());
        // Over the limit the whole stored list is dropped, not only the deep entry.
        if (levels > hvt::kMaxJsonDepth) {
            EXPECT_TRUE(list.GetServers().empty());
        } else {
            ASSERT_EQ(list.GetServers().size(), 1u);
            // An unknown key is kept in the entry's extra object, and its dump() must give back
            // the exact bracket text that was stored.
            EXPECT_EQ(list.GetServers()[0].extra["more"].dump(), deep);
        }
    }
}

TEST_F(ConnectFixture, SavedValueIsOneCompactJsonArray)
{
    // The list starts from an empty settings file, and AddServer saves at once, so the stored text
    // can be read right after.
    TServerList list(settingsFile());
    TServerEntry e;
    // Quotes and commas in the name check that the value is JSON-escaped and that the whole text
    // survives the INI round trip to a second list.
    e.name = QStringLiteral("Name, with \"quotes\" and commas");
    e.host = QStringLiteral("h");
    e.port = 3777;
    list.AddServer(e, QString());
    const QString text = storedText(settingsFile());
    // Starting with "[{" and having no newlines or ": " shows the value is one compact array, not
    // indented output.
    EXPECT_TRUE(text.startsWith(QLatin1String("[{")));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QLatin1String(": ")));
    EXPECT_FALSE(text.contains(QLatin1String("\"type\""))) << "an appended entry has no type until loaded";
    TServerList again(settingsFile());
    ASSERT_EQ(again.GetServers().size(), 1u);
    EXPECT_EQ(again.GetServers()[0].name, e.name);
}

TEST_F(ConnectFixture, SearchAndDuplicateRules)
{
    TServerList list(settingsFile());
    // Returns AddServer's result, the new entry's index, and stores each entry with an empty
    // password.
    auto add = [&](const char* name, const char* host, int port) {
        TServerEntry e;
        e.name = QString::fromLatin1(name);
        e.host = QString::fromLatin1(host);
        e.port = port;
        return list.AddServer(e, QString());
    };
    add("a", "srv.local", 3777);
    add("b", "srv.local", 3778);
    // The third argument of IsDuplicate is an index to ignore, so entry 0 checked against its own
    // host and port is not reported.
    EXPECT_TRUE(list.IsDuplicate(QStringLiteral("srv.local"), 3777));
    EXPECT_FALSE(list.IsDuplicate(QStringLiteral("srv.local"), 3777, 0))
        << "an entry is no duplicate of itself";
    EXPECT_FALSE(list.IsDuplicate(QStringLiteral("SRV.local"), 3777))
        << "the duplicate test is case-sensitive";
    // A third entry with the same port, differing only in host case, is stored at index 2.
    add("c", "SRV.local", 3777);

    // Each case gives the index SearchServer must return, -1 meaning no match; "SRV.LOCAL" finds 0
    // rather than 2, so the search ignores host case and returns the first match, and with port 0
    // "srv.local" still finds 0 while "other" finds nothing.
    struct Case
    {
        const char* host;
        int port;
        int expected;
    } cases[] = {
        {"srv.local", 3777, 0}, {"SRV.LOCAL", 3777, 0}, {"srv.local", 3778, 1},
        {"srv.local", 0, 0},    {"srv.local", 1, -1},   {"other", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.SearchServer(QString::fromLatin1(c.host), c.port), c.expected)
            << c.host << ":" << c.port;
}

TEST_F(ConnectFixture, PasswordsGoToTheKeyringNotTheSettings)
{
    TServerList list(settingsFile());
    TServerEntry e;
    // Name and host are both "h"; with user admin and port 3777 the keyring key becomes
    // admin@h:3777.
    e.name = e.host = QStringLiteral("h");
    e.port = 3777;
    e.username = QStringLiteral("admin");
    // Non-ASCII characters check that the password reaches the keyring and comes back unchanged.
    const QString secret = QStringLiteral("pässwörd€✓");
    const int index = list.AddServer(e, secret);
    // The settings keep the password field, but empty; the secret is held only in the keyring.
    EXPECT_TRUE(storedText(settingsFile()).contains(QLatin1String("\"password\":\"\"")));
    EXPECT_EQ(keyring.entries().value(QStringLiteral("admin@h:3777")), secret);

    // A second list on the same file finds the password in the keyring by the entry's user, host
    // and port.
    TServerList again(settingsFile());
    EXPECT_EQ(again.Password(index), secret);

    // New user name: the old key goes, the new one holds the password.
    again.SetCredentials(index, QStringLiteral("bob"), QStringLiteral("x"));
    EXPECT_FALSE(keyring.entries().contains(QStringLiteral("admin@h:3777")));
    EXPECT_EQ(keyring.entries().value(QStringLiteral("bob@h:3777")), QStringLiteral("x"));

    // Moving the server moves its password and drops its certificate pin.
    again.SetCertificate(index, QStringLiteral("ab"));
    TServerEntry moved = again.GetServers()[index];
    moved.port = 3778;
    // UpdateServer takes the password again; the key bob@h:3777 must disappear and bob@h:3778
    // appear.
    again.UpdateServer(index, moved, QStringLiteral("x"));
    EXPECT_FALSE(keyring.entries().contains(QStringLiteral("bob@h:3777")));
    EXPECT_TRUE(keyring.entries().contains(QStringLiteral("bob@h:3778")));
    EXPECT_TRUE(again.GetServers()[index].certificateSha256.isEmpty());

    // Removing the only server empties the keyring, and since the keyring worked throughout, no
    // notice was raised.
    again.RemoveServer(index);
    EXPECT_TRUE(keyring.entries().isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ConnectFixture, WithoutKeyringPasswordsAreNotStoredAndUserIsToldOnce)
{
    // With the keyring unavailable, both AddServer and SetCredentials try to store a password, yet
    // only one notice is expected.
    keyring.setAvailable(false);
    TServerList list(settingsFile());
    TServerEntry e;
    e.name = e.host = QStringLiteral("h");
    e.port = 1;
    const int i = list.AddServer(e, QStringLiteral("secret"));
    list.SetCredentials(i, QStringLiteral("u"), QStringLiteral("secret2"));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(storedText(settingsFile()).contains(QLatin1String("c2VjcmV0")));
    // Password returns empty because neither the keyring nor the settings kept it.
    EXPECT_TRUE(list.Password(i).isEmpty());
}

TEST_F(ConnectFixture, KeyringFailureReachesTheCaller)
{
    TServerList list(settingsFile());
    TServerEntry e;
    e.host = QStringLiteral("h");
    // A failing keyring makes AddServer throw EPasswordStoreError, unlike the unavailable case
    // above, where the password is dropped with a notice.
    keyring.setFailing(true);
    EXPECT_THROW(list.AddServer(e, QStringLiteral("pw")), EPasswordStoreError);
}

TEST_F(ConnectFixture, LegacyPasswordStaysUntilAKeyringTakesIt)
{
    // The legacy form is Base64 of the password's UTF-8 bytes, kept in the entry's password field
    // of the stored JSON.
    const QString b64 = QString::fromLatin1(QStringLiteral("gehéim").toUtf8().toBase64());
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Servers"),
                   QStringLiteral(
                       R"([{"name":"n","host":"h","port":1,"useSSL":false,"username":"u","password":"%1"}])")
                       .arg(b64));
    }
    keyring.setFailing(true); // locked keyring: keep the old value, no error
    {
        TServerList list(settingsFile());
        // While the keyring fails, loading leaves the legacy value in the stored text.
        EXPECT_TRUE(storedText(settingsFile()).contains(b64));
        keyring.setFailing(false);
        // The first list still returns the password, although the keyring did not hold it when
        // that list loaded.
        EXPECT_EQ(list.Password(0), QStringLiteral("gehéim"));
    }
    // A new load with a working keyring moves the password into it under u@h:1 and removes the
    // Base64 text from the settings.
    TServerList list(settingsFile());
    EXPECT_FALSE(storedText(settingsFile()).contains(b64));
    EXPECT_EQ(keyring.entries().value(QStringLiteral("u@h:1")), QStringLiteral("gehéim"));
    EXPECT_EQ(list.Password(0), QStringLiteral("gehéim"));
}

// The keyring module is built beside the program and hands out a backend (its
// operations need a keyring service, which the tests do not have).
TEST(KeyringModule, LoadsBesideTheProgram)
{
    // The backend is owned through unique_ptr so it is deleted at test end; only that one is
    // returned is checked.
    const std::unique_ptr<IKeyringBackend> backend(LoadKeyringBackend(QStringLiteral("test")));
    EXPECT_NE(backend, nullptr);
}

// Without a session bus the real keyring is unavailable and never touched;
// passwords are then not kept anywhere.
TEST_F(ConnectFixture, SystemKeyringWithoutSessionBusStoresNothing)
{
    // The test requires an environment without a session bus address, and fails rather than reach
    // a real keyring when one is set.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    auto system = CreateSystemPasswordStore();
    EXPECT_FALSE(system->isAvailable());
    EXPECT_EQ(system->read(QStringLiteral("u@h:1")), std::nullopt);
    // The list now uses the system store; the fixture's keyring is put back at the end.
    SetPasswordStore(system.get());
    TServerList list(settingsFile());
    TServerEntry e;
    e.host = QStringLiteral("h");
    e.username = QStringLiteral("u");
    // AddServer raises one notice and keeps the password nowhere, as with the fake keyring marked
    // unavailable.
    const int i = list.AddServer(e, QStringLiteral("secret"));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(list.Password(i).isEmpty());
    EXPECT_FALSE(storedText(settingsFile()).contains(QLatin1String("c2VjcmV0")));
    SetPasswordStore(&keyring);
}
