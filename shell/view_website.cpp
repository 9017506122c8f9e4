/*
 * Decides once per run whether the web engine can be embedded, and builds the website view on that
 * decision. ProbeWebEngineEnvironment gathers facts about the module, the helper, root and the
 * sandbox. DecideWebEngine turns them into a decision or a user-visible reason, and
 * WebEngineDecision caches that result in gDecision until SetWebEngineFailed or SetWebEngineProbe
 * clears it. The view loads the engine through loadModule and wires its hooks to the address
 * label, loading panel, login and certificate checks. On a failure it tears the browser down and
 * hands the address to the system browser with a notice.
 */
#include "shell/view_website.h"

#include "core/json_rpc.h"
#include "shell/embedded_browser.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme_icon.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

#include <cerrno>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The browser host's texts share the website view's translation context.
struct WebsiteTexts
{
    // Gives the struct a static tr() that translates under the TfrmViewWebsite context, so the
    // free functions here can translate without a QObject.
    Q_DECLARE_TR_FUNCTIONS(TfrmViewWebsite)
};

// Wraps a cause into the full sentence shown in the notice; the cause should carry no closing full
// stop, because the pattern adds one.
QString stoppedWorking(const QString& reason)
{
    return WebsiteTexts::tr("The embedded browser stopped working: %1.").arg(reason);
}

// The engine's own switch for running without its sandbox.
const char* const kDisableSandboxVariable = "QTWEBENGINE_DISABLE_SANDBOX";

QString findModule()
{
    return ProgramModulePath(QLatin1String(kEmbeddedBrowserModule));
}

// Resolves the engine's factory and caches it across calls, so later views reuse the loaded
// module. The cache is refreshed only when nothing was resolved yet or another path is asked for.
// The error text is written only when resolving fails during such a refresh.
TCreateEmbeddedBrowser loadModule(const QString& path, QString* error)
{
    static TCreateEmbeddedBrowser create = nullptr;
    static QString loaded;
    if (!create || path != loaded) {
        create = nullptr;
        loaded = path;
        QLibrary module(path);
        module.setLoadHints(QLibrary::PreventUnloadHint); // the engine cannot be unloaded
        create = reinterpret_cast<TCreateEmbeddedBrowser>(module.resolve(kCreateEmbeddedBrowserSymbol));
        if (!create)
            *error = module.errorString();
    }
    return create;
}

QString findHelper()
{
    // The engine takes an explicit path from the environment and nothing else.
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QStringList candidates =
        !fromEnvironment.isEmpty()
            ? QStringList{fromEnvironment}
            : QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                              QStringLiteral("/QtWebEngineProcess"),
                          QCoreApplication::applicationDirPath() + QStringLiteral("/QtWebEngineProcess")};
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return {};
}

// True when the user already switched the sandbox off by any of three means: the variable being
// set at all (even to an empty value), a --no-sandbox word in the flags variable, or --no-sandbox
// among the program's own arguments.
bool sandboxDisabledByUser()
{
    if (qEnvironmentVariableIsSet(kDisableSandboxVariable))
        return true;
    const QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flags are split on spaces and matched as whole words: "--foo  --no-sandbox" yields
    // "--foo" and "--no-sandbox" and matches, while "--no-sandbox=1" does not.
    return flags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox")) ||
           QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

// The engine's sandbox needs new user, process and network namespaces
// without privileges; where the system forbids them the engine aborts the
// whole program at start. A short-lived child tries it first.
bool userNamespacesWork()
{
    const pid_t child = ::fork();
    // A failed fork counts as no namespaces, which sends DecideWebEngine to the system browser
    // unless the sandbox is off.
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait failure counts as no namespaces.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // Only a normal exit with status 0 means unshare succeeded; a child ended by a signal counts
    // as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// gProbe, when set, replaces the real probe. gDecision caches the current decision. gEngineFailure
// keeps SetWebEngineFailed's sentence, so it survives each reset of the cache.
TWebEngineProbe gProbe;
std::optional<TWebEngineDecision> gDecision;
QString gEngineFailure;

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The connected server's own address: its login and its pinned certificate
// are answered for it, and for nothing else.
bool isConsoleServer(const QUrl& url)
{
    const bool ssl = GetRPCUseSSL();
    const QString host = GetRPCHost();
    return !host.isEmpty() && url.scheme() == (ssl ? QLatin1String("https") : QLatin1String("http")) &&
           url.host().compare(host, Qt::CaseInsensitive) == 0 && url.port(ssl ? 443 : 80) == GetRPCPort();
}

} // namespace

// Checks in a fixed order and stops at the first case that applies: an earlier engine failure, a
// missing module, a missing helper, root, then the sandbox. Each refusal leaves Embedded false and
// fills Reason. The two accepting paths carry the module path and leave Reason empty.
TWebEngineDecision DecideWebEngine(const TWebEngineEnvironment& environment)
{
    TWebEngineDecision decision;
    if (!environment.EngineFailure.isEmpty()) {
        decision.Reason = environment.EngineFailure;
        return decision;
    }
    if (environment.ModulePath.isEmpty()) {
        decision.Reason =
            WebsiteTexts::tr("The embedded browser is not part of this installation (%1 is missing).")
                .arg(QLatin1String(kEmbeddedBrowserModule));
        return decision;
    }
    if (environment.HelperPath.isEmpty()) {
        decision.Reason =
            WebsiteTexts::tr("The embedded browser is not installed completely: its helper program "
                             "QtWebEngineProcess is missing.");
        return decision;
    }
    if (environment.RunningAsRoot) {
        // The sandbox cannot work for root, and the engine refuses to start
        // with it there.
        decision.Embedded = true;
        // Root is accepted even without user namespaces, because the sandbox is switched off
        // instead.
        decision.DisableSandbox = true;
        decision.ModulePath = environment.ModulePath;
        return decision;
    }
    // A user who switched the sandbox off gets the engine even without namespaces. DisableSandbox
    // stays false here because the user's own switch is already in place.
    if (!environment.SandboxDisabledByUser && !environment.UserNamespaces) {
        decision.Reason =
            WebsiteTexts::tr("The embedded browser cannot set up its sandbox: this system does not allow "
                             "unprivileged user namespaces.");
        return decision;
    }
    decision.Embedded = true;
    decision.ModulePath = environment.ModulePath;
    return decision;
}

// Only collects facts; the most it does is fork the short-lived namespace child.
TWebEngineEnvironment ProbeWebEngineEnvironment()
{
    TWebEngineEnvironment environment;
    environment.ModulePath = findModule();
    environment.HelperPath = findHelper();
    environment.RunningAsRoot = ::geteuid() == 0;
    environment.SandboxDisabledByUser = sandboxDisabledByUser();
    // Only needed (and only tried) where the sandbox will be used.
    environment.UserNamespaces =
        environment.RunningAsRoot || environment.SandboxDisabledByUser || userNamespacesWork();
    return environment;
}

// Probes on the first call and after each reset, using a test probe when one is set. A recorded
// failure is added only when the probe reported none, and from then on it turns every decision
// into a refusal.
TWebEngineDecision WebEngineDecision()
{
    if (!gDecision) {
        TWebEngineEnvironment environment = gProbe ? gProbe() : ProbeWebEngineEnvironment();
        if (environment.EngineFailure.isEmpty())
            environment.EngineFailure = gEngineFailure;
        gDecision = DecideWebEngine(environment);
        // Read by the engine when it first starts, which is after this.
        if (gDecision->Embedded && gDecision->DisableSandbox)
            qputenv(kDisableSandboxVariable, "1");
    }
    return *gDecision;
}

// Resetting the cache makes the next WebEngineDecision probe again and pick up this reason.
void SetWebEngineFailed(const QString& reason)
{
    gEngineFailure = reason;
    gDecision.reset();
}

void SetWebEngineProbe(TWebEngineProbe probe)
{
    gProbe = std::move(probe);
    gDecision.reset();
}

TWebEngineProbe WebEngineProbe()
{
    return gProbe;
}

// Builds the address row, the notice and the loading panel before trying the engine. The panel
// starts as a child of this view, and createBrowser moves it over the page.
TfrmViewWebsite::TfrmViewWebsite(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmViewWebsite"));
    setWindowTitle(tr("Website"));
    setWindowIcon(HVTIcon(QStringLiteral("internet-web-browser")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* addressRow = new QHBoxLayout;
    lblAddress = new QLabel(this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblAddress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    edAddress = new QLineEdit(this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    btnOK = new QPushButton(tr("OK"), this);
    btnOpen = new QPushButton(HVTIcon(QStringLiteral("internet-web-browser")), tr("Open in browser"), this);
    btnOpen->setToolTip(tr("Open this address in the system browser"));
    addressRow->addWidget(lblAddress, 1);
    addressRow->addWidget(edAddress, 1);
    addressRow->addWidget(btnOK);
    addressRow->addWidget(btnOpen);
    layout->addLayout(addressRow);

    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    lblNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblNotice);

    auto* loading = new QLabel(tr("Loading..."), this);
    loading->setObjectName(QStringLiteral("pLoading"));
    loading->setAlignment(Qt::AlignCenter);
    QFont bold = loading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    loading->setFont(bold);
    loading->setAutoFillBackground(true); // covers the page, not only its text
    loading->hide();
    pLoading = loading;

    // Navigate and openExternally can throw for a non-web address or a browser that cannot be
    // started, so both run through Guarded with this view.
    connect(btnOK, &QPushButton::clicked, this,
            [this] { Guarded([this] { Navigate(edAddress->text().trimmed()); }, this); });
    // Return in the address field acts as a click on OK, so both take the same guarded path.
    connect(edAddress, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOpen, &QPushButton::clicked, this, [this] { Guarded([this] { openExternally(); }, this); });

    const TWebEngineDecision decision = WebEngineDecision();
    // When the engine is refused or fails to load, a stretch fills the place where the page would
    // be.
    if (!decision.Embedded || !createBrowser(decision.ModulePath)) {
        // A failing createBrowser calls SetWebEngineFailed, which clears the cache. Asking again
        // decides anew with that failure and yields its sentence; the first decision was embedded
        // and has no Reason.
        fFallbackReason = decision.Embedded ? WebEngineDecision().Reason : decision.Reason;
        layout->addStretch(1);
    }
    updateMode();
}

TfrmViewWebsite::~TfrmViewWebsite()
{
    // The page goes first, while this view can still take its last signals.
    delete pBrowserArea;
}

// Builds the hooks that tie engine events to this view, then has the factory create the browser
// inside a fresh area widget. On success the area stacks the page with the loading panel on top
// and joins the layout with stretch 1. On failure the area is deleted, the engine is marked failed
// for the run, and false is returned.
bool TfrmViewWebsite::createBrowser(const QString& modulePath)
{
    QString error;
    const TCreateEmbeddedBrowser create = loadModule(modulePath, &error);
    TEmbeddedBrowserHooks hooks;
    // Both this hook and Navigate show the panel; only LoadFinished hides it, whatever the
    // outcome.
    hooks.LoadStarted = [this] {
        pLoading->show();
        pLoading->raise();
    };
    hooks.LoadFinished = [this](bool ok) {
        // Records that this engine completed a page; PageProcessDied uses this to tell a broken
        // engine from a broken page.
        fEverLoaded = true;
        pLoading->hide();
        emit PageLoaded(ok);
    };
    hooks.UrlChanged = [this](const QUrl& url) {
        // Empty and about: addresses leave the label showing the last real address.
        if (!url.isEmpty() && url.scheme() != QLatin1String("about"))
            lblAddress->setText(url.toString());
    };
    hooks.Login = [this](const QUrl& url, QString& user, QString& password) {
        // The connected server's page gets the console's login, once (a wrong
        // one is not sent again and again); anything else is refused rather
        // than sent a password.
        if (fLoginsAnswered > 0 || !isConsoleServer(url) || GetRPCUsername().isEmpty())
            return false;
        ++fLoginsAnswered;
        user = GetRPCUsername();
        password = GetRPCPassword();
        return true;
    };
    hooks.AcceptCertificate = [](const QUrl& url, const QByteArray& der) {
        // The certificate the user accepted for the connected server is
        // accepted here too; every other failing certificate is refused.
        const QString pinned = GetRPCPinnedCertificate().remove(QLatin1Char(':')).toLower();
        return !pinned.isEmpty() && isConsoleServer(url) &&
               QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex()) ==
                   pinned;
    };
    hooks.PageProcessDied = [this](int exitCode) {
        const QString reason =
            stoppedWorking(tr("its page process ended unexpectedly (exit code %1)").arg(exitCode));
        // An engine that never completed a page here is broken for this run;
        // after a page did load, only this page is at fault.
        if (!fEverLoaded)
            SetWebEngineFailed(reason);
        // Not from inside the engine's own signal: the page goes away.
        QMetaObject::invokeMethod(
            this, [this, reason] { fallBack(reason); }, Qt::QueuedConnection);
    };

    auto* area = new QWidget(this);
    // Without a factory nothing is created, and the error text from loadModule is kept for the
    // message.
    IEmbeddedBrowser* browser = create ? create(area, hooks, &error) : nullptr;
    if (!browser) {
        delete area;
        SetWebEngineFailed(WebsiteTexts::tr("The embedded browser could not be loaded: %1.").arg(error));
        return false;
    }
    auto* stack = new QStackedLayout(area);
    stack->setStackingMode(QStackedLayout::StackAll); // the panel lies over the page
    stack->addWidget(browser->Widget());
    // The panel is moved into the area so that StackAll lays it over the page; fallBack moves it
    // back before the area is deleted.
    pLoading->setParent(area);
    stack->addWidget(pLoading);
    pLoading->hide();
    // The cast relies on the constructor having given this view a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(area, 1);
    pBrowserArea = area;
    fBrowser = browser;
    return true;
}

bool TfrmViewWebsite::Loading() const
{
    // Without an embedded browser this is always false, whatever state the panel is in.
    return fBrowser && !pLoading->isHidden();
}

// Only stores the address and updates the controls; loading happens on first show or through
// Navigate.
void TfrmViewWebsite::SetURL(const QString& url)
{
    fURL = url;
    updateMode();
}

// There are two modes. With no address the edit field and OK are shown, prefilled with the vendor
// home address when empty. With an address the selectable label and Open in browser are shown. The
// notice text is written only when empty, so openExternally's outcome sentence is not overwritten.
void TfrmViewWebsite::updateMode()
{
    const bool hasURL = !fURL.isEmpty();
    edAddress->setVisible(!hasURL);
    btnOK->setVisible(!hasURL);
    if (!hasURL && edAddress->text().isEmpty())
        edAddress->setText(VendorHomeURL());
    lblAddress->setText(fURL);
    lblAddress->setVisible(hasURL);
    btnOpen->setVisible(hasURL);
    lblNotice->setVisible(!fFallbackReason.isEmpty());
    if (!fFallbackReason.isEmpty() && lblNotice->text().isEmpty())
        lblNotice->setText(fFallbackReason + QLatin1Char('\n') +
                           tr("The page opens in your system browser instead."));
}

void TfrmViewWebsite::Navigate(const QString& url)
{
    if (url.isEmpty())
        return;
    const QUrl target = QUrl::fromUserInput(url);
    if (!target.isValid() || !isWebScheme(target.scheme()))
        throw std::runtime_error(tr("Only http and https addresses can be opened here.").toStdString());
    fURL = target.toString();
    updateMode();
    if (fBrowser) {
        pLoading->show();
        pLoading->raise();
        fBrowser->Load(target);
    } else {
        openExternally();
    }
}

void TfrmViewWebsite::openExternally()
{
    if (fURL.isEmpty())
        return;
    const bool opened = OpenURL(fURL);
    // Without a fallback, a browser that fails to start is an error; during a fallback the outcome
    // goes into the notice instead.
    if (fFallbackReason.isEmpty()) {
        if (!opened)
            throw std::runtime_error(
                tr("No system browser could be started for %1.").arg(fURL).toStdString());
        return;
    }
    lblNotice->setText(fFallbackReason + QLatin1Char('\n') +
                       (opened
                            ? tr("The page was opened in your system browser instead.")
                            : tr("No system browser could be started either: open the address yourself.")));
}

// Clears fBrowser first, moves the loading panel back to this view, then deletes the area with the
// page and puts a stretch in its place. The notice is cleared so updateMode writes the new reason.
// The system browser opens here only if the view was already shown; otherwise Navigate in
// showEvent does it.
void TfrmViewWebsite::fallBack(const QString& reason)
{
    fFallbackReason = reason;
    if (fBrowser) {
        fBrowser = nullptr;
        pLoading->hide();
        pLoading->setParent(this);
        delete pBrowserArea;
        pBrowserArea = nullptr;
        static_cast<QVBoxLayout*>(layout())->addStretch(1);
    }
    lblNotice->clear();
    updateMode();
    if (fShown)
        openExternally();
}

// Navigates only on the first show, so an address given to SetURL earlier is loaded once, after
// the view is visible.
void TfrmViewWebsite::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fShown) {
        fShown = true;
        if (!fURL.isEmpty())
            Guarded([this] { Navigate(fURL); }, this);
    }
}
