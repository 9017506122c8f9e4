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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

QElapsedTimer& programTimer()
{
    static QElapsedTimer timer;
    return timer;
}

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

qint64 ProgramClock()
{
    return programTimer().isValid() ? programTimer().elapsed() : 0;
}

void StartupMark(const char* step, const QString& detail)
{
    static const bool report = qEnvironmentVariableIsSet("HVT_STARTUP_REPORT");
    if (!report)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("startup: %s %lld ms at %lld.%06ld%s%s\n", step, static_cast<long long>(ProgramClock()),
                static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec / 1000),
                detail.isEmpty() ? "" : " ", qPrintable(detail));
    std::fflush(stdout);
}

int RunConsole(int argc, char** argv, const std::function<void()>& registerComponents)
{
    programTimer().start();
    StartupMark("entry");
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

    THVTSOAPProxy proxy;
    SetHVTProxy(&proxy);
    InstallMirrorHandOff(proxy);
    int result = 0;
    {
        // The connection's first steps and the snapshot load start before
        // the look (which may ask the desktop), the views and the window are
        // set up, and overlap with all of them.
        std::unique_ptr<TConnectionHeadStart> headStart;
        Guarded([&] { headStart = TConnectionHeadStart::FromCommandLine(arguments); });
        StartupMark("head-start");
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
        if (proxy.ChangesReaderRunning())
            proxy.StopChangesReader();
    });
    SetHVTProxy(nullptr);
    return result;
}
