// The website view: an embedded browser showing one address, with a
// "Loading..." panel over it until the document has completed. Where the
// browser engine cannot run in this process it hands the address to the
// system browser instead and says so in the view. The engine itself is a
// module loaded on first use (shell/embedded_browser.h).
#pragma once

#include "viewkit/view_interfaces.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class IEmbeddedBrowser;

// What decides whether the engine can run here.
struct TWebEngineEnvironment
{
    QString ModulePath;                 // the console's engine module, empty when not found
    QString HelperPath;                 // the engine's helper program, empty when not found
    bool RunningAsRoot = false;         // the engine's sandbox cannot work for root
    bool SandboxDisabledByUser = false; // already switched off through the engine's own settings
    bool UserNamespaces = true;         // the sandbox can be set up without privileges
    QString EngineFailure;              // why the engine failed earlier in this run (a sentence)
};

struct TWebEngineDecision
{
    bool Embedded = false;
    // Run the engine without its sandbox (only for root, where it cannot work).
    bool DisableSandbox = false;
    // Why the system browser is used instead (user-visible), when not embedded.
    QString Reason;
    QString ModulePath;
};

TWebEngineDecision DecideWebEngine(const TWebEngineEnvironment& environment);
// Looks at this process and system (no engine is started).
TWebEngineEnvironment ProbeWebEngineEnvironment();
// The decision for this process: probed once, and the sandbox setting applied
// before the engine is first used.
TWebEngineDecision WebEngineDecision();
// Marks the engine broken for the rest of the run (a module that does not
// load, a page process that dies at once), with a user-visible sentence:
// later website views go to the system browser at once.
void SetWebEngineFailed(const QString& reason);

// Tests: replace the probe (an empty one restores the real probe); both reset
// the cached decision.
using TWebEngineProbe = std::function<TWebEngineEnvironment()>;
void SetWebEngineProbe(TWebEngineProbe probe);
TWebEngineProbe WebEngineProbe();

class TfrmViewWebsite : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewWebsite(QWidget* parent = nullptr);
    ~TfrmViewWebsite() override;

    void SetURL(const QString& url);
    QString URL() const { return fURL; }
    void Navigate(const QString& url);
    void MessageSink(const THVTMessage&) override {}

    bool Embedded() const { return fBrowser != nullptr; }
    bool Loading() const;
    // The embedded browser, null while the system browser is used.
    IEmbeddedBrowser* Browser() const { return fBrowser; }

    QLabel* lblAddress;
    QLineEdit* edAddress;
    QPushButton* btnOK;
    QWidget* pLoading;
    QLabel* lblNotice; // why and where the page opened instead
    QPushButton* btnOpen;

signals:
    // The document finished loading (or failed to) in the embedded browser.
    void PageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool createBrowser(const QString& modulePath);
    void fallBack(const QString& reason);
    void openExternally();
    void updateMode();

    IEmbeddedBrowser* fBrowser = nullptr;
    QWidget* pBrowserArea = nullptr;
    QString fURL;
    QString fFallbackReason;
    bool fShown = false;
    bool fEverLoaded = false;
    int fLoginsAnswered = 0;
};
