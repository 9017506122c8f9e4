// The start-up's connection paths against the demo server: command-line
// forms, stored entries, login, refusals, certificates and the version test.
#include "connect/connection_manage_server.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Window titles are expected as this text plus " [name]", where name is the matched stored entry's
// name or else the host.
const QString kTitle = QStringLiteral("Halvetra Management Console");

// Adds the demo server's password variable to the system environment. Combined with --user, this
// makes the server ask for a login.
QProcessEnvironment withPassword(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), password);
    return env;
}

// Answers the next login dialog.
void answerLogin(const QString& user, const QString& password, bool save, int* calls = nullptr)
{
    // Scripts the answer to the next dialog. The reference dynamic_cast throws if that dialog is
    // not the login dialog. Accepting makes the console go on with the entered user, password and
    // save choice.
    TDialogScript::PushDialog([=](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmConnectionLogin&>(d);
        if (calls)
            ++*calls;
        dialog.edUsername->setText(user);
        dialog.edPassword->setText(password);
        dialog.chkSavePassword->setChecked(save);
        return int(QDialog::Accepted);
    });
}

} // namespace

// Every path runs twice: with the connection begun when the window is made
// (as the dialogs' tests always do), and with its silent steps and the load
// begun before (as the program does).
class ConnectionTest : public ShellFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // false runs the AtFirstShow variant and true runs HeadStart, as named by the suite's name
        // generator.
        headStart = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Start, ConnectionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "HeadStart" : "AtFirstShow";
                         });

TEST_P(ConnectionTest, AddressOnTheCommandLineConnectsAndOpensTheFirstViews)
{
    ASSERT_TRUE(startServer());
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(TerminationRequested());
    // Being connected also means the object mirror has been filled.
    EXPECT_TRUE(proxy->ObjectsLoaded());
    EXPECT_EQ(w.windowTitle(), kTitle + QStringLiteral(" [127.0.0.1]"));
    ASSERT_FALSE(w.Containers().isEmpty());
    EXPECT_EQ(w.Containers().first()->Caption(), QStringLiteral("Welcome"));
    // The demo home has the utils control running.
    EXPECT_NE(CoreModuleIDs().UtilsControlID, 0);
    // The main window's utils control ID must match the one found among the core modules, which
    // the demo home has running.
    EXPECT_EQ(CoreModuleIDs().UtilsControlID, w.FUtilsControlID);
    // Credentials are remembered only when there are some.
    EXPECT_TRUE(servers->GetServers().empty());
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ConnectionTest, StoredEntryWinsOverTheCommandLine)
{
    ASSERT_TRUE(startServer());
    // A host without port, written in other letters: without a stored entry
    // the port stays 0 and the transport fails.
    TfrmMain& w = startConsole({QStringLiteral("/LOCALHOST")});
    // Without a port the connection attempt fails, which gives exactly one warning and asks the
    // program to end.
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(TerminationRequested());
    ASSERT_EQ(TDialogScript::Log().size(), 1u);
    EXPECT_EQ(TDialogScript::Log().front().Type, TMsgDlgType::Warning);

    // With an entry for that host the entry's port and SSL flag are used.
    freshMirror();
    // The entry's host is lower case while the argument is upper case, so a match here shows the
    // host lookup ignores case.
    TServerEntry entry;
    entry.name = QStringLiteral("Home");
    entry.host = QStringLiteral("localhost");
    entry.port = server->port();
    servers->AddServer(entry, QString());
    TfrmMain& w2 = startConsole({QStringLiteral("/LOCALHOST")});
    ASSERT_TRUE(w2.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // The port used for RPC comes from the stored entry, not from the command line.
    EXPECT_EQ(GetRPCPort(), server->port());
    EXPECT_EQ(w2.windowTitle(), kTitle + QStringLiteral(" [Home]"));
}

TEST_P(ConnectionTest, StoredEntryWithAnotherPortIsNotFoundWhenThePortIsGiven)
{
    ASSERT_TRUE(startServer());
    TServerEntry other;
    other.name = QStringLiteral("Other port");
    other.host = QStringLiteral("127.0.0.1");
    // Any port other than the server's: 1, or 2 when the server happens to listen on 1.
    other.port = server->port() == 1 ? 2 : 1;
    other.useSSL = true; // would fail against the plain demo server
    servers->AddServer(other, QString());
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // Because the command line names a port, the entry with the other port does not match; its SSL
    // flag is not used and the title shows the host.
    EXPECT_FALSE(GetRPCUseSSL());
    EXPECT_EQ(w.windowTitle(), kTitle + QStringLiteral(" [127.0.0.1]"));
}

TEST_P(ConnectionTest, UrlCredentialsConnectAndAreStoredAsANewEntry)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("g\u00fcltig"))));
    // %C3%BC is the UTF-8 encoding of ü, so the decoded password matches the server's.
    const QString url =
        QStringLiteral("halvetra://admin:g%C3%BCltig@%1:%2/").arg(server->host()).arg(server->port());
    TfrmMain& w = startConsole({QStringLiteral("/url"), url});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // URL credentials create one entry, named after the host, with the decoded password kept as
    // the first entry's password.
    ASSERT_EQ(servers->GetServers().size(), 1u);
    const TServerEntry& e = servers->GetServers().front();
    EXPECT_EQ(e.name, server->host());
    EXPECT_EQ(e.host, server->host());
    EXPECT_EQ(e.port, server->port());
    EXPECT_EQ(e.username, QStringLiteral("admin"));
    EXPECT_EQ(servers->Password(0), QStringLiteral("g\u00fcltig"));
}

TEST_P(ConnectionTest, StoredCredentialsWinOverTheUrl)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("right"))));
    TServerEntry entry;
    entry.name = QStringLiteral("Stored");
    entry.host = server->host();
    entry.port = server->port();
    entry.username = QStringLiteral("admin");
    servers->AddServer(entry, QStringLiteral("right"));
    const QString url =
        QStringLiteral("halvetra://admin:wrong@%1:%2").arg(server->host()).arg(server->port());
    int logins = 0;
    // The login script is a trap: if the stored credentials are used, it is never run and logins
    // stays 0.
    answerLogin(QStringLiteral("x"), QStringLiteral("y"), false, &logins);
    TfrmMain& w = startConsole({QStringLiteral("/url"), url});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(w.windowTitle(), kTitle + QStringLiteral(" [Stored]"));
    // The URL's other credentials add no second entry.
    EXPECT_EQ(servers->GetServers().size(), 1u);
}

TEST_P(ConnectionTest, LoginWithSavePasswordStoresTheCredentials)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("secret"))));
    int logins = 0;
    answerLogin(QStringLiteral("admin"), QStringLiteral("secret"), true, &logins);
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(servers->GetServers().size(), 1u);
    EXPECT_EQ(servers->GetServers().front().username, QStringLiteral("admin"));
    EXPECT_EQ(servers->Password(0), QStringLiteral("secret"));
    // The settings file never holds the password.
    QFile file(settings.filePath(QStringLiteral("Halvetra.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
}

TEST_P(ConnectionTest, LoginWithoutSavePasswordConnectsButStoresNothing)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("secret"))));
    answerLogin(QStringLiteral("admin"), QStringLiteral("secret"), false);
    TfrmMain& w = startConsole({address()});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(servers->GetServers().empty());
    // Without the save choice neither the server list nor the keyring gets anything.
    EXPECT_TRUE(keyring.entries().isEmpty());
}

TEST_P(ConnectionTest, FailedOrCancelledLoginEndsTheAttempt)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("secret"))));
    // The save choice is checked, yet a refused login must store nothing.
    answerLogin(QStringLiteral("admin"), QStringLiteral("wrong"), true);
    TfrmMain& w = startConsole({address()});
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(TerminationRequested());
    ASSERT_EQ(TDialogScript::Log().size(), 1u);
    EXPECT_EQ(TDialogScript::Log().front().Type, TMsgDlgType::Warning);
    EXPECT_FALSE(boxTexts().front().contains(QStringLiteral("wrong"))); // no password in error texts
    EXPECT_TRUE(servers->GetServers().empty());

    freshMirror();
    // The second round rejects the login dialog; a cancel ends the attempt with no message box.
    TDialogScript::PushDialog([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TfrmConnectionLogin*>(&dialog), nullptr);
        return int(QDialog::Rejected);
    });
    TfrmMain& w2 = startConsole({address()});
    EXPECT_FALSE(w2.Connected());
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(boxTexts().isEmpty()); // a cancelled login needs no message
}

TEST_P(ConnectionTest, RefusalsAndOldServersAreExplained)
{
    struct Case
    {
        QStringList arguments;
        QString relayDomain;
        TMsgDlgType type;
        QString text;
    };
    // A 403 is explained as remote access being off. A 302 is explained as the relay not reaching
    // the server, only when the relay domain matches the server's host. A kernel older than 4.4 is
    // refused. A version that is not a number gives a parse error text.
    const QList<Case> cases = {
        {{QStringLiteral("--fail-status"), QStringLiteral("403")},
         QString(),
         TMsgDlgType::Information,
         QStringLiteral("Remote access is not enabled for seleted server!")},
        {{QStringLiteral("--fail-status"), QStringLiteral("302")},
         QStringLiteral("127.0.0.1"),
         TMsgDlgType::Information,
         QStringLiteral(
             "Your server is currently not reachable. In most cases Halvetra Connect is not enabled on "
             "your server. This function is currently only available for Halvetra 4.0 Beta!")},
        {{QStringLiteral("--demo"), QStringLiteral("--kernel-version"), QStringLiteral("4.3")},
         QString(),
         TMsgDlgType::Warning,
         QStringLiteral("This management console only connects to Halvetra 4.4 or newer!")},
        {{QStringLiteral("--demo"), QStringLiteral("--kernel-version"), QStringLiteral("four")},
         QString(),
         TMsgDlgType::Warning,
         QStringLiteral("'four' is not a valid floating point value")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(startServer(c.arguments));
        // Only the 302 case sets the relay domain, to the demo server's host.
        if (!c.relayDomain.isEmpty())
            SetRelayDomain(c.relayDomain);
        freshMirror();
        TfrmMain& w = startConsole({address()});
        EXPECT_FALSE(w.Connected());
        EXPECT_TRUE(TerminationRequested());
        ASSERT_EQ(TDialogScript::Log().size(), 1u) << boxTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(TDialogScript::Log().front().Type, c.type);
        EXPECT_EQ(boxTexts().front(), c.text);
        // The relay domain is reset after every case, so a later case does not see the server host
        // as the relay.
        SetRelayDomain(QStringLiteral("connect.halvetra.example"));
    }
}

// With the relay domain not matching the demo host, a 302 gives an ordinary warning that contains
// the status code.
TEST_P(ConnectionTest, RedirectOutsideTheRelayIsAPlainError)
{
    ASSERT_TRUE(startServer({QStringLiteral("--fail-status"), QStringLiteral("302")}));
    TfrmMain& w = startConsole({address()});
    EXPECT_FALSE(w.Connected());
    ASSERT_EQ(TDialogScript::Log().size(), 1u);
    EXPECT_EQ(TDialogScript::Log().front().Type, TMsgDlgType::Warning);
    EXPECT_TRUE(boxTexts().front().contains(QStringLiteral("302"))) << boxTexts().front().toStdString();
}

// A window without a connection has nothing to show: after a failed or
// cancelled attempt the stored list is offered (naming the server that
// failed, which is selected when stored); a pick connects there, "Quit" ends.
TEST_P(ConnectionTest, FailedOrCancelledConnectionOffersTheServerListOrQuit)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("secret"))));
    // Good is added first (row 0) and Gone second (row 1); the expected selected rows depend on
    // that order.
    TServerEntry good;
    good.name = QStringLiteral("Good");
    good.host = server->host();
    good.port = server->port();
    good.username = QStringLiteral("admin");
    servers->AddServer(good, QStringLiteral("secret"));
    TServerEntry gone;
    gone.name = QStringLiteral("Gone");
    gone.host = QStringLiteral("127.0.0.1");
    gone.port = 1; // nothing listens there
    servers->AddServer(gone, QString());

    struct Case
    {
        const char* why;
        QStringList arguments;
        std::function<void()> prepare;
        int boxes;           // boxes shown before the list
        QString shownServer; // how the prompt names the server
        int selected;        // the row selected at first
    };
    // An unreachable stored server shows its error, then the list with Gone selected. A cancelled
    // login shows no box, and because localhost matches no entry nothing is selected. A port with
    // letters shows its error, and the prompt shows the address without a port.
    const QList<Case> cases = {
        {"unreachable stored server",
         {QStringLiteral("/127.0.0.1:1")},
         [] {},
         1,
         QStringLiteral("Gone (http://127.0.0.1:1)"),
         1},
        {"cancelled login",
         {QStringLiteral("/localhost:%1").arg(server->port())},
         [] { TDialogScript::PushDialog([](QDialog&) { return int(QDialog::Rejected); }); },
         0,
         QStringLiteral("localhost (http://localhost:%1)").arg(server->port()),
         -1},
        {"port that is no number",
         {QStringLiteral("/127.0.0.1:37x7")},
         [] {},
         1,
         QStringLiteral("127.0.0.1 (http://127.0.0.1)"),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QString prompt;
        // -2 differs from every expected row, including -1, so a list that was never shown fails
        // the check.
        int selected = -2;
        QStringList buttons;
        // These start true so the checks fail if the list script never ran.
        bool viewsBehind = true;
        bool addViewEnabled = true;
        // The list is answered first with "Quit", then (second round) with
        // the good server.
        for (bool pick : {false, true}) {
            freshMirror();
            c.prepare();
            // pick is copied, because the script runs later inside startConsole. The results are
            // written through references into this loop's variables.
            TDialogScript::PushDialog([&, pick](QDialog& d) {
                auto& dialog = dynamic_cast<TfrmConnectionManageServer&>(d);
                if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblPrompt")))
                    prompt = label->text();
                selected = dialog.SelectedIndex();
                buttons = QStringList{dialog.btnOK->text(), dialog.btnCancel->text()};
                viewsBehind = !main->Containers().isEmpty();
                // Called while the list is shown, over an empty mirror, with no views behind it.
                main->CreateAddView(); // must not open anything over the empty mirror
                addViewEnabled = main->findChild<QAction*>(QStringLiteral("actAddView"))->isEnabled();
                if (!pick)
                    return int(QDialog::Rejected);
                // The Good row is chosen by its caption in the first column.
                for (int i = 0; i < dialog.lvServers->topLevelItemCount(); ++i)
                    if (dialog.lvServers->topLevelItem(i)->text(0) == QStringLiteral("Good"))
                        dialog.lvServers->setCurrentItem(dialog.lvServers->topLevelItem(i));
                return int(QDialog::Accepted);
            });
            TfrmMain& w = startConsole(c.arguments);
            EXPECT_EQ(int(TDialogScript::Log().size()), c.boxes)
                << boxTexts().join(QLatin1Char('\n')).toStdString();
            // Every pushed answer was used; in the cancelled-login case that means both the login
            // rejection and the list answer.
            EXPECT_EQ(TDialogScript::PendingAnswers(), 0);
            EXPECT_TRUE(prompt.contains(c.shownServer)) << prompt.toStdString();
            EXPECT_EQ(selected, c.selected);
            EXPECT_EQ(buttons, (QStringList{QStringLiteral("Connect"), QStringLiteral("Quit")}));
            EXPECT_FALSE(viewsBehind);
            EXPECT_FALSE(addViewEnabled);
            if (!pick) {
                EXPECT_FALSE(w.Connected());
                EXPECT_TRUE(TerminationRequested());
                EXPECT_TRUE(w.Containers().isEmpty());
            } else {
                ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
                EXPECT_FALSE(TerminationRequested());
                EXPECT_EQ(w.windowTitle(), kTitle + QStringLiteral(" [Good]"));
                EXPECT_FALSE(w.Containers().isEmpty());
                EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("actAddView"))->isEnabled());
            }
        }
    }
}

TEST_P(ConnectionTest, LoginDialogNamesTheServerThatAsks)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
                            withPassword(QStringLiteral("secret"))));
    QStringList shown;
    // Each call scripts one login that records both labels joined by '|' and then logs in as
    // admin.
    auto answer = [&shown] {
        TDialogScript::PushDialog([&shown](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmConnectionLogin&>(d);
            shown << dialog.lblServer->text() + QLatin1Char('|') + dialog.lblAddress->text();
            dialog.edUsername->setText(QStringLiteral("admin"));
            dialog.edPassword->setText(QStringLiteral("secret"));
            return int(QDialog::Accepted);
        });
    };
    // Without a stored entry the host names it; with one, the entry's name.
    answer();
    // The first start has no stored entry, so the prompt names the host.
    EXPECT_TRUE(startConsole({address()}).Connected());
    TServerEntry entry;
    entry.name = QStringLiteral("Holiday home");
    entry.host = server->host();
    entry.port = server->port();
    // The entry has the same host and port, so the second start finds it and the prompt uses its
    // name.
    servers->AddServer(entry, QString());
    freshMirror();
    answer();
    EXPECT_TRUE(startConsole({address()}).Connected());
    // The address label is the same in both rounds.
    const QString at = QStringLiteral("Address: http://127.0.0.1:%1").arg(server->port());
    EXPECT_EQ(
        shown,
        (QStringList{QStringLiteral("The server 127.0.0.1 asks for a user name and password.|") + at,
                     QStringLiteral("The server Holiday home asks for a user name and password.|") + at}));
}

TEST_P(ConnectionTest, WithoutAServerTheStoredListIsOffered)
{
    ASSERT_TRUE(startServer());
    TServerEntry entry;
    entry.name = QStringLiteral("Picked");
    entry.host = server->host();
    entry.port = server->port();
    servers->AddServer(entry, QString());
    auto& services = TConnectionServices::instance();
    int offered = 0;
    // The hook replaces the stored-server list. It returns the stored entry for the demo server,
    // so the console with no arguments connects there.
    services.ChooseServer = [&](QWidget*, const TServerConnection*, int) -> std::optional<TStoredServer> {
        ++offered;
        return services.SearchServer(server->host(), server->port());
    };
    TfrmMain& w = startConsole({});
    EXPECT_EQ(offered, 1);
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.windowTitle(), kTitle + QStringLiteral(" [Picked]"));

    freshMirror();
    // Returning no server ends the attempt without a connection.
    services.ChooseServer = [](QWidget*, const TServerConnection*, int) {
        return std::optional<TStoredServer>();
    };
    TfrmMain& w2 = startConsole({});
    EXPECT_FALSE(w2.Connected());
    EXPECT_TRUE(TerminationRequested());
}

TEST_P(ConnectionTest, UntrustedCertificateIsPinnedAfterTheUserTrustsIt)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--tls")}));
    const QString fingerprint = server->certificateSha256();
    ASSERT_FALSE(fingerprint.isEmpty());
    QString shownFingerprint;
    TDialogScript::PushDialog([&](QDialog& dialog) {
        // All label texts of the trust dialog are collected, wherever the fingerprint is shown.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            shownFingerprint += label->text();
        return int(QDialog::Accepted);
    });
    const QString url = QStringLiteral("halvetras://%1:%2").arg(server->host()).arg(server->port());
    TfrmMain& w = startConsole({QStringLiteral("/url"), url});
    ASSERT_TRUE(w.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // Colons and line breaks are removed and the expected value is upper-cased, so a fingerprint
    // shown as colon-separated hex over several lines still matches.
    EXPECT_TRUE(
        shownFingerprint.remove(QLatin1Char(':')).remove(QLatin1Char('\n')).contains(fingerprint.toUpper()));
    // Trusting the certificate creates one entry with the pin and the SSL flag.
    ASSERT_EQ(servers->GetServers().size(), 1u);
    EXPECT_EQ(servers->GetServers().front().certificateSha256.toLower(), fingerprint.toLower());
    EXPECT_TRUE(servers->GetServers().front().useSSL);

    // The next start trusts the pinned certificate without asking.
    freshMirror();
    TfrmMain& again = startConsole({QStringLiteral("/url"), url});
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ(TDialogScript::PendingAnswers(), 0);

    // Another certificate for the same entry is refused, naming both.
    freshMirror();
    // The hex SHA-256 of a fixed text gives a pin that cannot match the server's certificate.
    const QString otherPin =
        QString::fromLatin1(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    // Entry 0 is the one created by the first connection.
    servers->SetCertificate(0, otherPin);
    TfrmMain& refused = startConsole({QStringLiteral("/url"), url});
    EXPECT_FALSE(refused.Connected());
    ASSERT_EQ(TDialogScript::Log().size(), 1u);
    QString text = boxTexts().front();
    // Normalised the same way as the fingerprint, so both pins can be found in the refusal text.
    text.remove(QLatin1Char(':')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(otherPin.toUpper())) << text.toStdString();
    EXPECT_TRUE(text.contains(fingerprint.toUpper())) << text.toStdString();
    EXPECT_TRUE(
        boxTexts().front().contains(QStringLiteral("\"Manage servers\" and click \"Forget certificate\"")))
        << boxTexts().front().toStdString();

    // The list offered after the refusal has that control: forgetting the
    // pin there and connecting asks to trust the server's certificate again.
    freshMirror();
    bool trustAsked = false;
    // In the list after the refusal, entry 0 is selected and can forget its pin. The Yes answer
    // confirms the forget question. Afterwards the button is disabled, and a further script
    // accepts the trust question that the connection then asks.
    TDialogScript::PushDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmConnectionManageServer&>(d);
        EXPECT_EQ(dialog.SelectedIndex(), 0);
        EXPECT_TRUE(dialog.btnForgetCertificate->isEnabled());
        TDialogScript::PushAnswer(QMessageBox::Yes);
        dialog.btnForgetCertificate->click();
        EXPECT_FALSE(dialog.btnForgetCertificate->isEnabled());
        TDialogScript::PushDialog([&](QDialog&) {
            trustAsked = true;
            return int(QDialog::Accepted);
        });
        return int(QDialog::Accepted);
    });
    TfrmMain& renewed = startConsole({QStringLiteral("/url"), url});
    EXPECT_TRUE(renewed.Connected()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(trustAsked);
    // The newly trusted pin is the server's own certificate again.
    EXPECT_EQ(servers->GetServers().front().certificateSha256.toLower(), fingerprint.toLower());
}

TEST_P(ConnectionTest, DeclinedCertificateEndsTheAttempt)
{
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--tls")}));
    TDialogScript::PushDialog([](QDialog&) { return int(QDialog::Rejected); });
    const QString url = QStringLiteral("halvetras://%1:%2").arg(server->host()).arg(server->port());
    TfrmMain& w = startConsole({QStringLiteral("/url"), url});
    EXPECT_FALSE(w.Connected());
    EXPECT_TRUE(TerminationRequested());
    // A declined certificate leaves no entry behind.
    EXPECT_TRUE(servers->GetServers().empty());
}

// The head start takes the steps earlier, not more often: the server gets the
// same calls in the same order (a refused call is not recorded).
TEST_P(ConnectionTest, ServerGetsTheSameCallsInTheSameOrder)
{
    const QString version = QStringLiteral("HVT_GetKernelVersion");
    struct Case
    {
        const char* why;
        QStringList arguments;
        bool login;
        bool connects;
        QStringList calls;
    };
    // With a login, four calls are recorded in this order; the refused call before the login does
    // not appear. A server that is too old gets only the version call.
    const QList<Case> cases = {
        {"login first",
         {QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("admin")},
         true,
         true,
         {version, QStringLiteral("HVT_GetLiveConsoleCRC"), QStringLiteral("HVT_GetKernelDir"),
          QStringLiteral("HVT_GetSnapshot")}},
        {"server too old",
         {QStringLiteral("--demo"), QStringLiteral("--kernel-version"), QStringLiteral("4.3")},
         false,
         false,
         {version}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The password variable is given in both cases, but only the first has --user, so only it
        // asks for a login.
        ASSERT_TRUE(startServer(c.arguments, withPassword(QStringLiteral("secret"))));
        freshMirror();
        int logins = 0;
        if (c.login)
            answerLogin(QStringLiteral("admin"), QStringLiteral("secret"), false, &logins);
        TfrmMain& w = startConsole({address()});
        EXPECT_EQ(w.Connected(), c.connects) << boxTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(logins, c.login ? 1 : 0);
        // The calls are compared as joined strings so that a failure prints both sequences.
        EXPECT_EQ(server->recordedMethods().join(QLatin1Char(' ')).toStdString(),
                  c.calls.join(QLatin1Char(' ')).toStdString());
    }
}
