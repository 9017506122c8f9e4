#include "shell/application.h"

#include "connect/server_list.h"
#include "core/hvt_soap_proxy.h"
#include "shell/connect_services.h"
#include "shell/hand_off.h"
#include "shell/main_window.h"
#include "shell/make_connection.h"
#include "shell/server_connection.h"
#include "shell/view_welcome.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme.h"
#include "viewkit/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// The dashboard designer is a program of its own beside the console; a
// "/form:" command line belongs to it.
int forwardToDashboard(const QStringList& arguments)
{
    const QString program = DashboardDesignerPath();
    if (!QFileInfo(program).isExecutable()) {
        MessageDlg(QCoreApplication::translate("Application", "The dashboard program %1 was not found.")
                       .arg(QDir::toNativeSeparators(program)),
                   TMsgDlgType::Error);
        return 1;
    }
    StartDetached(program, arguments.mid(1), QStringLiteral("."));
    return 0;
}

} // namespace

THVTApplication::THVTApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool THVTApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowErrorText(QString());
    }
    return false;
}

int RunConsole(int argc, char** argv, const std::function<void()>& registerComponents, TEarlyStart* early)
{
    if (!early) {
        StartProgramClock();
        StartupMark("entry");
    }
    THVTApplication app(argc, argv);
    StartupMark("application");
    QCoreApplication::setOrganizationName(QStringLiteral("Halvetra"));
    QCoreApplication::setApplicationName(QStringLiteral("halvetra-console"));
    QGuiApplication::setDesktopFileName(QStringLiteral("halvetra-console"));
    InstallTranslations();

    const QStringList arguments = QCoreApplication::arguments();
    if (IsDashboardCommandLine(arguments))
        return forwardToDashboard(arguments);
    SetProgramArguments(arguments);

    std::unique_ptr<TServerList> servers;
    Guarded([&] {
        servers = std::make_unique<TServerList>();
        InstallConnectServices(*servers);
    });

    // Made before the application (and ended before it) when the launcher
    // began the load.
    std::unique_ptr<THVTSOAPProxy> proxy =
        early && early->Proxy ? std::move(early->Proxy) : std::make_unique<THVTSOAPProxy>();
    SetHVTProxy(proxy.get());
    InstallMirrorHandOff(*proxy);
    int result = 0;
    {
        // The connection's first steps and the snapshot load start before
        // the look (which may ask the desktop), the views and the window are
        // set up, and overlap with all of them.
        std::unique_ptr<TConnectionHeadStart> headStart;
        if (early && early->HeadStart) {
            headStart = std::move(early->HeadStart);
        } else {
            Guarded([&] { headStart = TConnectionHeadStart::FromCommandLine(arguments); });
            StartupMark("head-start");
        }
        InitTheme();
        RegisterShellViews();
        if (registerComponents)
            registerComponents();
        TfrmMain main(arguments);
        main.SetHeadStart(std::move(headStart));
        SetTerminationHandler([&main, &result] {
            if (!main.Connected())
                result = 1;
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(); }, Qt::QueuedConnection);
        });
        QObject::connect(
            &main, &TfrmMain::Finished, &app, [] { QCoreApplication::exit(); }, Qt::QueuedConnection);
        main.show();
        StartupMark("shown");
        const int code = app.exec();
        if (code != 0)
            result = code;
        SetTerminationHandler(nullptr);
    }
    // Release a reader waiting on the main thread before the mirror stops it.
    CloseMirrorHandOff();
    Guarded([&] {
        if (proxy->ChangesReaderRunning())
            proxy->StopChangesReader();
    });
    SetHVTProxy(nullptr);
    return result;
}
