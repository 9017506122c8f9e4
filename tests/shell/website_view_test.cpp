// The website view: when the embedded browser is used and when the system
// browser takes over (with the reason shown), and, where the engine runs in
// this process, the demo server's visualisation page loading behind the
// "Loading..." panel with the console's login and live values.
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "shell/embedded_browser.h"
#include "shell/view_website.h"
#include "tests/shell/shell_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <csignal>
#include <memory>

namespace {

// Builds a probe result so each case spells out every input. The module path defaults to a
// non-empty path, so only the "module missing" case, which passes an empty QString, has no module.
TWebEngineEnvironment environment(QString helper, bool root, bool userDisabled, bool namespaces,
                                  QString failure = {}, QString module = QStringLiteral("/opt/m.so"))
{
    TWebEngineEnvironment e;
    e.ModulePath = std::move(module);
    e.HelperPath = std::move(helper);
    e.RunningAsRoot = root;
    e.SandboxDisabledByUser = userDisabled;
    e.UserNamespaces = namespaces;
    e.EngineFailure = std::move(failure);
    return e;
}

const QString kHelper = QStringLiteral("/usr/lib/qt6/libexec/QtWebEngineProcess");

// The result of a script in the page (invalid when it did not answer in time).
QVariant evaluate(IEmbeddedBrowser* page, const QString& script)
{
    // The result lives in a shared pointer captured by the callback, so a callback that arrives
    // after WaitFor gave up writes into memory that still exists rather than into a dead local.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->RunJavaScript(script, [result](const QVariant& value) { *result = value; });
    // Waits at most 10 s. If the script never answers, value_or returns an invalid QVariant, whose
    // toBool() is false and toString() empty.
    WaitFor([&] { return result->has_value(); }, 10000);
    return result->value_or(QVariant());
}

bool waitForScript(IEmbeddedBrowser* page, const QString& script, int ms = 20000)
{
    // Runs the script again on each poll until it yields true or ms elapse. Each poll can itself
    // block up to 10 s inside evaluate, so a call can take longer than ms.
    return WaitFor([&] { return evaluate(page, script).toBool(); }, ms);
}

} // namespace

// Each case gives a probe result and the decision expected from it: embedded or not, the sandbox
// switched off or not, and a piece of the reason text.
TEST(WebEngineDecision, SandboxOffOnlyForRootAndSystemBrowserWhereTheEngineCannotStart)
{
    struct Case
    {
        const char* what;
        TWebEngineEnvironment environment;
        bool embedded;
        bool disableSandbox;
        const char* reason; // part of the text shown instead
    } cases[] = {
        {"user with namespaces: sandboxed", environment(kHelper, false, false, true), true, false, ""},
        {"root: the sandbox cannot work", environment(kHelper, true, false, false), true, true, ""},
        {"user without namespaces: no engine rather than no sandbox",
         environment(kHelper, false, false, false), false, false, "user namespaces"},
        {"user who switched the sandbox off himself", environment(kHelper, false, true, false), true, false,
         ""},
        {"helper program missing", environment(QString(), true, false, true), false, false,
         "QtWebEngineProcess is missing"},
        {"module missing", environment(kHelper, true, false, true, QString(), QString()), false, false,
         "halvetra-webengine.so is missing"},
        {"engine failed earlier in this run",
         environment(kHelper, true, false, true, QStringLiteral("The embedded browser stopped working.")),
         false, false, "stopped working"},
    };
    // SCOPED_TRACE names the failing case in each failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TWebEngineDecision d = DecideWebEngine(c.environment);
        EXPECT_EQ(d.Embedded, c.embedded);
        EXPECT_EQ(d.DisableSandbox, c.disableSandbox);
        // An empty expected reason is contained in any string, so the embedded cases rely on the
        // check below instead.
        EXPECT_TRUE(d.Reason.contains(QString::fromUtf8(c.reason))) << d.Reason.toStdString();
        // The reason is empty exactly when the page stays embedded: a decision never carries a
        // reason while embedded and never lacks one when it hands the page to the system browser.
        EXPECT_EQ(d.Reason.isEmpty(), c.embedded);
    }
}

class WebsiteViewTest : public ::testing::Test
{
protected:
    // The engine cannot start: the system browser takes over.
    void withoutEngine()
    {
        // The probe reports no helper path for a non-root user with namespaces, which the decision
        // table above maps to "not embedded". The previous probe is restored when hooks ends.
        hooks.Set(
            SetWebEngineProbe, [] { return environment(QString(), false, false, true); }, WebEngineProbe());
    }

    // Each test in this fixture runs inside the scope, so OpenedURLs records the system browser
    // requests instead of launching anything.
    THookScope hooks;
};

TEST_F(WebsiteViewTest, WithoutTheEngineTheSystemBrowserOpensThePageAndTheViewSaysWhy)
{
    // The first view lives in its own block so that it is destroyed before the URL handler is
    // replaced.
    withoutEngine();
    const QString url = QStringLiteral("http://127.0.0.1:3777/");
    {
        TfrmViewWebsite view;
        view.SetURL(url);
        // SetURL alone opens nothing. The hand-off to the system browser happens on show.
        EXPECT_TRUE(hooks.OpenedURLs.isEmpty()) << "nothing opens before the view is shown";
        view.show();
        EXPECT_FALSE(view.Embedded());
        EXPECT_EQ(hooks.OpenedURLs, QStringList{url});
        EXPECT_FALSE(view.lblNotice->isHidden());
        EXPECT_TRUE(view.lblNotice->text().contains(QLatin1String("QtWebEngineProcess is missing")));
        EXPECT_TRUE(view.lblNotice->text().contains(QLatin1String("opened in your system browser")));
        EXPECT_EQ(view.lblAddress->text(), url);
    }
    // No system browser either: the view says so instead of pretending.
    hooks.Set(
        SetOpenURLHandler, [](const QString&) { return false; }, OpenURLHandler());
    // The replaced handler reports failure for every URL, so nothing is recorded and the notice
    // must change its text.
    TfrmViewWebsite view;
    view.SetURL(url);
    view.show();
    EXPECT_TRUE(view.lblNotice->text().contains(QLatin1String("No system browser could be started")))
        << view.lblNotice->text().toStdString();
}

// With no URL set, the address field is shown prefilled, and only http and https addresses reach
// the URL handler.
TEST_F(WebsiteViewTest, WithoutAnAddressTheUserTypesOneAndOnlyWebAddressesOpen)
{
    withoutEngine();
    TfrmViewWebsite view;
    view.show();
    EXPECT_TRUE(hooks.OpenedURLs.isEmpty());
    EXPECT_FALSE(view.edAddress->isHidden());
    EXPECT_EQ(view.edAddress->text(), VendorHomeURL());

    // A file: address is refused with a dialog text, and nothing is opened.
    view.edAddress->setText(QStringLiteral("file:///etc/passwd"));
    view.btnOK->click();
    EXPECT_TRUE(hooks.OpenedURLs.isEmpty());
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList{QStringLiteral("Only http and https addresses can be opened here.")});

    view.edAddress->setText(QStringLiteral(" example.invalid/visu "));
    view.btnOK->click();
    EXPECT_EQ(hooks.OpenedURLs, QStringList{QStringLiteral("http://example.invalid/visu")});
    EXPECT_TRUE(view.edAddress->isHidden());
    EXPECT_EQ(view.lblAddress->text(), QStringLiteral("http://example.invalid/visu"));
}

TEST_F(WebsiteViewTest, AModuleThatDoesNotLoadLeavesThePageToTheSystemBrowserForTheRestOfTheRun)
{
    // A file that exists but is not a shared library, so the module counts as present yet cannot
    // be loaded.
    QTemporaryDir dir;
    const QString module = dir.filePath(QStringLiteral("halvetra-webengine.so"));
    QFile file(module);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    hooks.Set(
        SetWebEngineProbe, [module] { return environment(kHelper, false, false, true, QString(), module); },
        WebEngineProbe());
    // Clears the failure recorded during this test when the scope ends, so later tests can embed
    // again.
    hooks.Defer([] { SetWebEngineFailed(QString()); });
    const QString url = QStringLiteral("http://127.0.0.1:3777/");
    // The first view tries the module and fails. The second must fall back too without retrying,
    // and both show the same notice.
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(view == 0 ? "the view that tries the module" : "a later view");
        TfrmViewWebsite website;
        website.SetURL(url);
        website.show();
        EXPECT_FALSE(website.Embedded());
        EXPECT_TRUE(website.lblNotice->text().contains(QLatin1String("could not be loaded")))
            << website.lblNotice->text().toStdString();
    }
    // Each of the two views hands the same URL to the system browser once.
    EXPECT_EQ(hooks.OpenedURLs, (QStringList{url, url}));
}

// The real engine against the demo server with a login: it answers the
// server's login with the console's credentials, the page lists the objects
// (a name made of markup stays text) and follows live values. Where the
// engine cannot run in this process the test says why and skips.
class EmbeddedWebsiteTest : public WebsiteViewTest
{
protected:
    // Skips when this process cannot embed. Otherwise it starts a demo server that requires the
    // user admin with the password put into its environment, and keeps its address in url.
    void SetUp() override
    {
        const TWebEngineDecision decision = WebEngineDecision();
        if (!decision.Embedded)
            GTEST_SKIP() << "the embedded browser cannot run here: " << decision.Reason.toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("secret"));
        server = std::make_unique<DemoServerProcess>(
            QStringList{QStringLiteral("--user"), QStringLiteral("admin")}, env);
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        url = QStringLiteral("http://%1:%2/").arg(server->host()).arg(server->port());
    }

    void login(const QString& password)
    {
        // Points the console's RPC connection at this fixture's server, logging in as admin with
        // the given password.
        InitializeRPC(server->host(), server->port(), false, 0, QString(), password, QStringLiteral("admin"));
    }

    // A view showing the server's page, after its first document completed.
    std::unique_ptr<TfrmViewWebsite> open(const QString& address = {})
    {
        // The fixed size gives the page a real viewport under the offscreen platform.
        auto view = std::make_unique<TfrmViewWebsite>();
        view->resize(900, 600);
        view->SetURL(address.isEmpty() ? url : address);
        // The spy is attached before show, so a PageLoaded emitted during show is still caught.
        QSignalSpy loaded(view.get(), &TfrmViewWebsite::PageLoaded);
        view->show();
        EXPECT_TRUE(view->Embedded());
        EXPECT_TRUE(view->Loading()) << "the panel covers the view until the document has completed";
        // Waits up to 30 s for the first document. Loading must be true before that and false
        // after it.
        EXPECT_TRUE(loaded.wait(30000));
        EXPECT_FALSE(view->Loading());
        return view;
    }

    std::unique_ptr<DemoServerProcess> server;
    QString url;
};

TEST_F(EmbeddedWebsiteTest, TheVisualisationPageLoadsWithTheConsolesLoginAndShowsLiveValues)
{
    login(QStringLiteral("secret"));
    // The name is markup. If the page inserted it as HTML, an img element would appear and its
    // handler would change the title.
    const QString name = QStringLiteral("<img src=x onerror=\"document.title='injected'\">");
    const int id = HVT_CreateVariable(vtInteger);
    HVT_SetName(id, name);
    SetValueInteger(id, 7);

    auto view = open();
    IEmbeddedBrowser* page = view->Browser();
    // The page marks its body with data-state 'live' once values stream. On failure the message
    // shows the page text.
    ASSERT_TRUE(waitForScript(page, QStringLiteral("document.body.dataset.state === 'live'")))
        << evaluate(page, QStringLiteral("document.body.innerText")).toString().toStdString();
    // The name is JSON-encoded to form a JavaScript string literal, so its quotes and angle
    // brackets cannot break the script that looks up the row.
    const QString row = QStringLiteral("[...document.querySelectorAll('tr')].find(tr => "
                                       "tr.cells[0].textContent === %1)")
                            .arg(QString::fromStdString(nlohmann::json(name.toStdString()).dump()));
    EXPECT_TRUE(evaluate(page, QStringLiteral("!!") + row).toBool()) << "the markup name is shown as text";
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelectorAll('#rooms img').length")).toInt(), 0);
    EXPECT_NE(evaluate(page, QStringLiteral("document.title")).toString(), QStringLiteral("injected"));
    EXPECT_EQ(evaluate(page, row + QStringLiteral(".cells[1].textContent")).toString(), QStringLiteral("7"));

    // The change from 7 to 42 must reach the open page without a reload.
    SetValueInteger(id, 42);
    EXPECT_TRUE(waitForScript(page, row + QStringLiteral(".cells[1].textContent === '42'")));
}

// The page stays closed when the login is wrong (asked once, not again and
// again) and when the page is another server's: the console's password goes
// to its own server only, even where the other one would take it.
TEST_F(EmbeddedWebsiteTest, TheConsolesLoginIsSentOnceAndOnlyToItsOwnServer)
{
    // A second server with the same user and password, so only the check on the address keeps the
    // console's login away from it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("secret"));
    DemoServerProcess other({QStringLiteral("--user"), QStringLiteral("admin")}, env);
    ASSERT_TRUE(other.start()) << other.errorString().toStdString();
    const QString otherURL = QStringLiteral("http://%1:%2/").arg(other.host()).arg(other.port());

    struct Case
    {
        const char* what;
        QString password;
        QString address;
    } cases[] = {
        {"wrong password for the console's server", QStringLiteral("wrong"), url},
        {"right password, another server's page", QStringLiteral("secret"), otherURL},
    };
    // Each case logs in, opens a page and expects the server's Unauthorized text with no room
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        login(c.password);
        auto view = open(c.address);
        IEmbeddedBrowser* page = view->Browser();
        const QString text =
            evaluate(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
        EXPECT_TRUE(text.contains(QLatin1String("Unauthorized"))) << text.toStdString();
        EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelectorAll('#rooms').length")).toInt(), 0);
    }
}

// Over TLS with a certificate that does not verify: the page opens only with
// the certificate the user accepted for the console's server.
TEST_F(EmbeddedWebsiteTest, AnUnverifiedCertificateOpensThePageOnlyWhenItIsTheOnePinned)
{
    DemoServerProcess tls({QStringLiteral("--tls")});
    ASSERT_TRUE(tls.start()) << tls.errorString().toStdString();
    const QString address = QStringLiteral("https://%1:%2/").arg(tls.host()).arg(tls.port());
    // Clears the pin when the scope ends, so later tests do not inherit it.
    hooks.Defer([] { SetRPCPinnedCertificate(QString()); });
    const QString other = QString(64, QLatin1Char('a'));
    for (const QString& pin : {other, tls.certificateSha256()}) {
        // pinned is true only on the round whose pin equals the server's own fingerprint.
        const bool pinned = pin == tls.certificateSha256();
        SCOPED_TRACE(pinned ? "the server's own certificate pinned" : "another certificate pinned");
        SetRPCPinnedCertificate(pin);
        // Connects over TLS with no user or password, so only the certificate decides whether the
        // page opens.
        InitializeRPC(tls.host(), tls.port(), true, 0, QString(), QString(), QString());
        auto view = open(address);
        // The unpinned round waits only 2 s, since it expects the room table never to appear.
        EXPECT_EQ(waitForScript(view->Browser(), QStringLiteral("!!document.getElementById('rooms')"),
                                pinned ? 20000 : 2000),
                  pinned);
    }
}

TEST_F(EmbeddedWebsiteTest, APageProcessThatDiesHandsThePageToTheSystemBrowser)
{
    login(QStringLiteral("secret"));
    auto view = open();
    // The process that renders this page. Killing it checks how a dead renderer is handled, not
    // how a failed start is.
    const qint64 pid = view->Browser()->PageProcessID();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    // The view must give up embedding within 10 s and hand the same URL to the system browser
    // exactly once.
    ASSERT_TRUE(WaitFor([&] { return !view->Embedded(); }, 10000));
    EXPECT_EQ(hooks.OpenedURLs, QStringList{url});
    EXPECT_TRUE(view->lblNotice->text().contains(QLatin1String("opened in your system browser")))
        << view->lblNotice->text().toStdString();

    // The engine had worked in this run: only that page is affected.
    TfrmViewWebsite next;
    // The test expects a new view to embed again: a dead page process does not mark the engine as
    // failed for the rest of the run.
    EXPECT_TRUE(next.Embedded());
}
