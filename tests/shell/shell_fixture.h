// A main window against a demo server started for the test: the harness's
// scoped hooks (private settings, scripted boxes, recorded browser), a
// private keyring and server list, a fresh mirror, and a recorder for
// started programs.
#pragma once

#include "connect/connection_login.h"
#include "connect/password_store.h"
#include "connect/server_list.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "shell/connect_services.h"
#include "shell/hand_off.h"
#include "shell/main_window.h"
#include "shell/make_connection.h"
#include "shell/server_connection.h"
#include "shell/view_welcome.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/hook_scope.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/view_interfaces.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A view that records the messages it receives into a shared log.
class TRecordingView : public QWidget, public IWindow
{
public:
    TRecordingView(QString name, QStringList& log) : fName(std::move(name)), fLog(log)
    {
        setWindowTitle(fName);
    }
    void MessageSink(const THVTMessage& msg) override
    {
        if (msg.Message == KL_CUSTOM && msg.SenderID == 0xFFFE)
            fLog << fName;
    }

private:
    QString fName;
    QStringList& fLog;
};

// A view about one object, optionally with unsaved changes.
class TObjectView : public QWidget, public IObjectWindow, public ISavableWindow
{
public:
    explicit TObjectView(THVTID id, QString title = QStringLiteral("Object"), THVTObjectType type = otScript)
        : fID(id), fType(type)
    {
        setWindowTitle(title);
    }
    void MessageSink(const THVTMessage&) override { ++Messages; }
    void OpenObject(THVTID id) override { fID = id; }
    THVTID GetObjectID() override { return fID; }
    THVTObjectType GetObjectType() override { return fType; }
    bool IsModified() override { return Modified; }
    void SaveChanges() override
    {
        ++SaveCalls;
        if (FailuresLeft > 0) {
            --FailuresLeft;
            throw std::runtime_error("Save failed for " + std::to_string(fID));
        }
        Modified = false;
    }

    bool Modified = false;
    int FailuresLeft = 0;
    int SaveCalls = 0;
    int Messages = 0;

private:
    THVTID fID;
    THVTObjectType fType;
};

class TDebugObjectView : public TObjectView, public IDebugView
{
public:
    using TObjectView::TObjectView;
    void MessageSink(const THVTMessage& msg) override { TObjectView::MessageSink(msg); }
};

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks.Set(SetPasswordStore, &keyring, nullptr);
        ResetKeyringUnavailableNotice();
        hooks.Defer(ResetKeyringUnavailableNotice);
        hooks.Set(
            SetKeyringUnavailableNotice, [](const QString&) {}, nullptr);
        hooks.Set(SetRelayDomain, QStringLiteral("connect.halvetra.example"), QString());
        servers = std::make_unique<TServerList>(settings.filePath(QStringLiteral("Halvetra.conf")));
        hooks.Assign(TConnectionServices::instance(), TConnectionServices());
        InstallConnectServices(*servers);
        ResetTerminationRequest();
        hooks.Defer(ResetTerminationRequest);
        // The desktop registration of the URL schemes is not counted.
        hooks.Set(
            SetStartDetachedHandler,
            [this](const QString& program, const QStringList& arguments, const QString&) {
                if (!program.endsWith(QLatin1String("xdg-mime")))
                    started << (QStringList{program} + arguments);
                return true;
            },
            nullptr);
        RegisterShellViews();
        proxy = std::make_unique<THVTSOAPProxy>();
        SetHVTProxy(proxy.get());
        InstallMirrorHandOff(*proxy);
    }

    void TearDown() override
    {
        main.reset();
        stopMirror();
        SetHVTProxy(nullptr);
        proxy.reset();
    }

    void stopMirror()
    {
        CloseMirrorHandOff();
        if (proxy->ChangesReaderRunning())
            proxy->StopChangesReader();
    }

    // Closes the console and starts over with an empty mirror (the start-up
    // runs only for a mirror that is not loaded yet).
    void freshMirror()
    {
        main.reset();
        stopMirror();
        proxy = std::make_unique<THVTSOAPProxy>();
        SetHVTProxy(proxy.get());
        InstallMirrorHandOff(*proxy);
        TDialogScript::Reset();
        ResetTerminationRequest();
    }

    bool startServer(QStringList arguments = {QStringLiteral("--demo")},
                     QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
        server = std::make_unique<DemoServerProcess>(std::move(arguments), std::move(env));
        if (!server->start()) {
            ADD_FAILURE() << server->errorString().toStdString();
            return false;
        }
        return true;
    }

    QString address() const { return QStringLiteral("/%1:%2").arg(server->host()).arg(server->port()); }

    // Makes the main window with this command line (after the program path)
    // and runs its start-up; with headStart the connection begins before the
    // window is made, as the program does.
    TfrmMain& startConsole(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("halvetra-console"));
        std::unique_ptr<TConnectionHeadStart> early;
        if (headStart) {
            SetProgramArguments(arguments);
            early = TConnectionHeadStart::FromCommandLine(arguments);
        }
        main = std::make_unique<TfrmMain>(arguments);
        main->SetHeadStart(std::move(early));
        main->StartUp();
        return *main;
    }

    QStringList boxTexts() const { return TDialogScript::Texts(); }

    THookScope hooks;
    TMemoryPasswordStore keyring;
    QTemporaryDir settings;
    std::unique_ptr<TServerList> servers;
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> proxy;
    std::unique_ptr<TfrmMain> main;
    QList<QStringList> started;
    bool headStart = false;
};
