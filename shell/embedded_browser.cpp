// The module halvetra-webengine.so: the browser engine's view and page behind
// IEmbeddedBrowser. Nothing else of the console is linked in.
#include "shell/embedded_browser.h"

#include <QAuthenticator>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

// The engine's own start-up step: it creates the OpenGL context that its
// pages share and that the window's composition needs. The engine runs it
// by itself only when it is loaded before the application object; a module
// loaded later must run it before the first view, or the first page crashes.
// It is exported but not declared in the public headers: should an engine
// lack it, this module does not load and the view uses the system browser.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Follows http(s) navigation only: other schemes would hand the address to
// whatever program the desktop has for them.
class TWebsitePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const QString scheme = url.scheme();
        return isWebScheme(scheme) || scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
               scheme == QLatin1String("blob");
    }
};

class TEmbeddedBrowser : public QWebEngineView, public IEmbeddedBrowser
{
public:
    TEmbeddedBrowser(QWidget* parent, const TEmbeddedBrowserHooks& hooks)
        : QWebEngineView(parent), fHooks(hooks)
    {
        setObjectName(QStringLiteral("wbBrowser"));
        auto* page = new TWebsitePage(this);
        setPage(page);
        connect(page, &QWebEnginePage::loadStarted, this, [this] {
            if (fHooks.LoadStarted)
                fHooks.LoadStarted();
        });
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (fHooks.LoadFinished)
                fHooks.LoadFinished(ok);
        });
        connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
            if (fHooks.UrlChanged)
                fHooks.UrlChanged(url);
        });
        connect(page, &QWebEnginePage::authenticationRequired, this,
                [this](const QUrl& url, QAuthenticator* authenticator) {
                    QString user, password;
                    if (fHooks.Login && fHooks.Login(url, user, password)) {
                        authenticator->setUser(user);
                        authenticator->setPassword(password);
                    } else {
                        *authenticator = QAuthenticator(); // refuses the login
                    }
                });
        connect(page, &QWebEnginePage::certificateError, this,
                [this](const QWebEngineCertificateError& error) {
                    QWebEngineCertificateError answer = error;
                    const QList<QSslCertificate> chain = error.certificateChain();
                    if (fHooks.AcceptCertificate && !chain.isEmpty() &&
                        fHooks.AcceptCertificate(error.url(), chain.first().toDer()))
                        answer.acceptCertificate();
                    else
                        answer.rejectCertificate();
                });
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                    if (status != QWebEnginePage::NormalTerminationStatus && fHooks.PageProcessDied)
                        fHooks.PageProcessDied(exitCode);
                });
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& url) override { setUrl(url); }
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> result) override
    {
        page()->runJavaScript(script, std::move(result));
    }
    qint64 PageProcessID() const override { return page()->renderProcessPid(); }

private:
    TEmbeddedBrowserHooks fHooks;
};

} // namespace

extern "C" Q_DECL_EXPORT IEmbeddedBrowser*
HVTCreateEmbeddedBrowser(QWidget* parent, const TEmbeddedBrowserHooks& hooks, QString* error)
{
    try {
        static const bool initialized = [] {
            QtWebEngineCore::initialize();
            return true;
        }();
        (void)initialized;
        return new TEmbeddedBrowser(parent, hooks);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}
