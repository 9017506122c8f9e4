// The browser engine behind the website view. It lives in a module of its own
// (halvetra-webengine.so) that the view loads when it first needs it: linking
// the engine into the program would load it, and set up its graphics, at
// every start, which costs more than the rest of the start-up on machines
// without a GPU.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// What the view asks of the page; the module answers through these.
struct TEmbeddedBrowserHooks
{
    std::function<void()> LoadStarted;
    std::function<void(bool ok)> LoadFinished;
    std::function<void(const QUrl& url)> UrlChanged;
    // The page asks for a login: fill in user and password and return true,
    // or return false to refuse.
    std::function<bool(const QUrl& url, QString& user, QString& password)> Login;
    // A certificate that does not verify (DER of the server's certificate):
    // true accepts it for this load.
    std::function<bool(const QUrl& url, const QByteArray& der)> AcceptCertificate;
    // The page's process ended abnormally.
    std::function<void(int exitCode)> PageProcessDied;
};

class IEmbeddedBrowser
{
public:
    virtual ~IEmbeddedBrowser() = default;
    // The browser's widget, owned by the parent given at creation; deleting it
    // deletes the browser.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& url) = 0;
    // Runs a script in the page; result gets its value (tests, diagnostics).
    virtual void RunJavaScript(const QString& script, std::function<void(const QVariant&)> result) = 0;
    virtual qint64 PageProcessID() const = 0;
};

// The module's entry point: a browser inside parent, or null with the reason
// in error.
using TCreateEmbeddedBrowser = IEmbeddedBrowser* (*)(QWidget* parent, const TEmbeddedBrowserHooks& hooks,
                                                     QString* error);
inline constexpr char kCreateEmbeddedBrowserSymbol[] = "HVTCreateEmbeddedBrowser";
inline constexpr char kEmbeddedBrowserModule[] = "halvetra-webengine.so";
