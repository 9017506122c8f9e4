// The console version check and self-update: when an update may run, the
// three answers to the question, and the files after an update.
#include "tests/shell/shell_fixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Succeeds only when the file opens and every byte is written. Truncate means earlier, longer
// content cannot leave a tail behind.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// An unreadable or absent file reads as the marker "<missing>" rather than as empty bytes, so
// comparing a missing file with an empty one still fails.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The exact wording the version check must show. The cases below compare it with the first dialog
// logged.
const QString kQuestion =
    QStringLiteral("The server's console and your local console have different versions. An update is highly "
                   "recommended. Ignoring this problem might result in unexpected errors. Start download?");

} // namespace

TEST(ConsoleUpdate, OnlyOverVerifiedTlsOrFromThisComputer)
{
    struct Case
    {
        const char* host;
        bool ssl;
        const char* pin;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", false, "", true},
        {"127.8.9.10", false, "", true},
        {"::1", false, "", true},
        {"LocalHost", false, "", true},
        {"192.168.1.20", false, "", false},
        {"home.example", true, "", true},
        // A certificate the user trusted by hand vouches for nothing else.
        {"home.example", true, "a06353173fc36b02", false},
        {"home.example", false, "", false},
    };
    // Streaming host, ssl and pin names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(ConsoleUpdateAllowed(QString::fromUtf8(c.host), c.ssl, QString::fromUtf8(c.pin)), c.allowed)
            << c.host << " ssl=" << c.ssl << " pin=" << c.pin;
}

// The server hands out `served` (passed as --console-file). `program` is the local console that an
// update replaces.
class ConsoleUpdateTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        served = files.filePath(QStringLiteral("served-console"));
        program = files.filePath(QStringLiteral("halvetra-console"));
        // The served content differs from the "old console" that resetProgram writes, so the two
        // versions never match unless the check compares served with itself.
        ASSERT_TRUE(writeFile(served, QByteArray("#!/bin/sh\necho new console\n")));
    }

    // Puts each case back to the same start: an executable old program, no backup, a stale ".new"
    // file that a successful update must clear, an empty dialog script and no started processes.
    void resetProgram()
    {
        ASSERT_TRUE(writeFile(program, QByteArray("#!/bin/sh\necho old console\n")));
        // Owner-only permissions including execute. After an update the replaced program must
        // still be executable.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(program + QStringLiteral(".old"));
        // A leftover partial download. The Yes case expects it gone afterwards.
        ASSERT_TRUE(writeFile(program + QStringLiteral(".new"), QByteArray("left over")));
        TDialogScript::Reset();
        started.clear();
    }

    QTemporaryDir files;
    QString served;
    QString program;
};

TEST_F(ConsoleUpdateTest, AnswersToTheQuestion)
{
    // The check compares the local file with what this server serves.
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--console-file"), served}));
    InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
    // After an update the console restarts with these arguments. The first one is replaced by the
    // program path, so the restart is expected to be exactly {program, address()}.
    SetProgramArguments({QStringLiteral("halvetra-console"), address()});

    // The same program: nothing to ask.
    resetProgram();
    // Comparing the served file with itself gives identical content: the check returns true
    // without asking.
    EXPECT_TRUE(ConsoleVersionCheck(nullptr, served));
    EXPECT_TRUE(TDialogScript::Log().empty());

    struct Case
    {
        QMessageBox::StandardButton answer;
        bool goOn;
        bool updated;
    };
    // No stops the start without updating. Ignore, and Cancel from closing the box, go on with the
    // old console. Yes updates and also stops this start, because the updated program is launched
    // instead.
    const Case cases[] = {
        {QMessageBox::No, false, false},
        {QMessageBox::Ignore, true, false},
        {QMessageBox::Cancel, true, false}, // closing the box
        {QMessageBox::Yes, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        resetProgram();
        // Exactly one answer is queued, and the question must be the only dialog shown.
        TDialogScript::PushAnswer(c.answer);
        EXPECT_EQ(ConsoleVersionCheck(nullptr, program), c.goOn);
        ASSERT_FALSE(TDialogScript::Log().empty());
        EXPECT_EQ(TDialogScript::Log().front().Text, kQuestion);
        // On failure, the joined texts show which extra dialogs appeared.
        EXPECT_EQ(TDialogScript::Log().size(), 1u)
            << TDialogScript::Texts().join(QLatin1Char('\n')).toStdString();
        if (c.updated) {
            // The new bytes replace the program, the old ones are kept beside it as ".old", the
            // partial file is removed and the program is started once.
            EXPECT_EQ(readFile(program), readFile(served));
            EXPECT_EQ(readFile(program + QStringLiteral(".old")),
                      QByteArray("#!/bin/sh\necho old console\n"));
            EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral(".new")));
            EXPECT_TRUE(QFileInfo(program).isExecutable());
            ASSERT_EQ(started.size(), 1);
            EXPECT_EQ(started.first(), (QStringList{program, address()}));
        } else {
            // Every other answer leaves the program untouched and starts nothing.
            EXPECT_EQ(readFile(program), QByteArray("#!/bin/sh\necho old console\n"));
            EXPECT_TRUE(started.isEmpty());
        }
    }
}

TEST_F(ConsoleUpdateTest, StartUpEndsWhenTheUserRefusesTheUpdate)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--console-file"), served}));
    // The refusal is queued before the window starts, because the check runs during start-up.
    // Refusing ends start-up before any objects are loaded.
    TDialogScript::PushAnswer(QMessageBox::No);
    TfrmMain& w = startConsole({address()});
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(TDialogScript::Texts(), QStringList{kQuestion});
    EXPECT_FALSE(proxy->ObjectsLoaded());

    // "/noversioncheck" skips the question.
    freshMirror();
    TfrmMain& skipped = startConsole({address(), QStringLiteral("/noversioncheck")});
    EXPECT_TRUE(skipped.Connected());
    EXPECT_TRUE(TDialogScript::Log().empty());
}
