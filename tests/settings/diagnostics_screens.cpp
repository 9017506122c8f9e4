// Shows the connection wizard, the three server settings dialogs and the
// diagnostic views against a demo server, and saves a picture of each
// (run by hand, under Xvfb or offscreen).
//
//   hvt_diagnostics_screens --out DIR
#include "connect/connection_wizard.h"
#include "connect/password_store.h"
#include "connect/server_list.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/view_events.h"
#include "monitor/view_rpc.h"
#include "monitor/view_status_variables.h"
#include "monitor/view_thread_info.h"
#include "monitor/view_timer_info.h"
#include "settings/expert_options.h"
#include "settings/module_list.h"
#include "settings/security_options.h"
#include "tests/support/demo_server_process.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Folder that every picture goes to; main sets it once, from --out or else the current directory,
// before any call to save.
QString gOut;

// Shows and raises the widget, then waits 400 ms so layout, painting and the replies to its server
// calls can land before the grab. It returns whether the PNG was written, so main can fold every
// picture into one exit code.
bool save(QWidget& w, const char* name)
{
    w.show();
    w.raise();
    QTest::qWait(400);
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    // QWidget::grab renders only this widget and its children, so the picture does not depend on
    // what else is on the screen.
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf gives -1 when --out is absent, and the at + 1 test covers --out given as the last
    // argument. For example, {prog, --out} gives at = 1 and 2 < 2 fails, so the current directory
    // is used.
    const int at = int(args.indexOf(QStringLiteral("--out")));
    gOut = at >= 0 && at + 1 < args.size() ? args[at + 1] : QDir::currentPath();
    // mkpath also creates missing parents; its result is not checked, so a bad folder only shows
    // up later as FAILED lines.
    QDir().mkpath(gOut);
    TDialogScript::SetUnattended(true);

    // Without a running server none of the dialogs can read anything, so a failed start ends the
    // run before any RPC is set up.
    DemoServerProcess server({QStringLiteral("--demo")});
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Must come before LoadAll and every HVT_ call below, since they all go through this
    // connection.
    InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
    THVTSOAPProxy mirror;
    mirror.LoadAll();
    // The dialogs and views read the server state through the installed proxy. It stays installed
    // until the end, except while the events view runs on a freshly loaded one.
    SetHVTProxy(&mirror);
    // Each save is and-ed in, so one failed picture gives exit code 1 while the later pictures are
    // still taken.
    bool ok = true;

    {
        QTemporaryDir dir;
        TMemoryPasswordStore keyring;
        // An in-memory password store keeps the wizard away from the real keyring. It is cleared
        // again before the store leaves the block.
        SetPasswordStore(&keyring);
        TServerList list(dir.filePath(QStringLiteral("Halvetra.conf")));
        TServerEntry e;
        e.name = QStringLiteral("Office");
        e.host = QStringLiteral("192.168.1.20");
        e.port = 3777;
        e.type = stCustom;
        list.AddServer(e, QString());
        e.name = QStringLiteral("Holiday home");
        e.host = QStringLiteral("home.connect.halvetra.example");
        e.port = 443;
        e.type = stConnect;
        list.AddServer(e, QString());
        // A local listener on a free port stands in as the relay the wizard talks to. Discovery is
        // off, so the only found servers listed are the two added by hand.
        QTcpServer relay;
        relay.listen(QHostAddress::LocalHost);
        TWizardOptions o;
        o.Discovery = false;
        o.RelayHost = QStringLiteral("127.0.0.1");
        o.RelayPort = relay.serverPort();
        TfrmConnectionWizard wizard(list, o);
        wizard.show();
        wizard.AddFoundServer({QStringLiteral("Hall (North)"), QStringLiteral("10.0.0.5"), 3777, false});
        // The same name and address as the entry above, with a different port and flag, so the
        // picture shows how two such entries are listed.
        wizard.AddFoundServer({QStringLiteral("Hall (North)"), QStringLiteral("10.0.0.5"), 3778, true});
        ok &= save(wizard, "wizard_local");
        // Page 1 of the server tabs, for the second wizard picture.
        wizard.pcServers->setCurrentIndex(1);
        ok &= save(wizard, "wizard_connect");
        SetPasswordStore(nullptr);
    }
    {
        TfrmExpertOptions d;
        ok &= save(d, "expert_options");
    }
    {
        TfrmSecurityOptions d;
        ok &= save(d, "security_options");
        TfrmSecurityPassword p(QStringLiteral("New password"), true);
        ok &= save(p, "security_password");
    }
    {
        TfrmModuleList d;
        ok &= save(d, "module_list");
    }
    {
        // Takes the parent of the first variable that has an action and an ident. If none is
        // found, parent stays 0, and the title falls back to an empty string when GetObject
        // returns null.
        THVTID parent = 0;
        for (const THVTID id : mirror.GetVariableList())
            if (mirror.GetVariable(id)->VariableAction > 0 && !mirror.GetObject(id)->ObjectIdent.isEmpty()) {
                parent = mirror.GetObject(id)->ParentID;
                break;
            }
        TfrmViewStatusVariables v;
        v.OpenObject(parent);
        v.setWindowTitle(mirror.GetObject(parent) ? mirror.GetObject(parent)->ObjectName : QString());
        ok &= save(v, "status_variables");
    }
    {
        // The script and its two events are created on the server after the mirror was loaded. A
        // fresh proxy is loaded and installed just for the events view, then the mirror is put
        // back before the fresh proxy's reader is stopped and the proxy leaves scope.
        const int script = HVT_CreateScript(0);
        HVT_SetName(script, QStringLiteral("Lights"));
        const int cyclic = HVT_CreateEvent(etCyclic);
        HVT_SetParent(cyclic, script);
        HVT_SetEventScript(cyclic, QStringLiteral("SetValue(12345, true);"));
        const int trigger = HVT_CreateEvent(etTrigger);
        HVT_SetParent(trigger, script);
        THVTSOAPProxy fresh;
        fresh.LoadAll();
        SetHVTProxy(&fresh);
        TfrmViewEvents v;
        v.OpenObject(THVTID(script));
        v.setWindowTitle(QStringLiteral("Lights"));
        ok &= save(v, "events");
        SetHVTProxy(&mirror);
        fresh.StopChangesReader();
    }
    {
        TfrmViewThreadInfo v;
        ok &= save(v, "php_info");
    }
    {
        TfrmViewTimerInfo v;
        ok &= save(v, "timer_info");
    }
    {
        TfrmViewRPC v;
        // Shown before the calls below so that they appear in its list. BackupCount is read twice
        // so the same request appears twice.
        v.show();
        HVT_GetKernelVersion();
        HVT_GetTimers();
        HVT_GetOption(QStringLiteral("BackupCount"));
        HVT_GetOption(QStringLiteral("BackupCount"));
        v.MessageSink(THVTMessage(1, OM_CHANGENAME, {QStringLiteral("x")}));
        // Gives the view time to take in the calls and the name-change message before the grab.
        QTest::qWait(1200);
        ok &= save(v, "rpc_requests");
    }
    // The changes reader is stopped while the mirror is still the installed proxy, and only then
    // is the proxy cleared.
    mirror.StopChangesReader();
    SetHVTProxy(nullptr);
    return ok ? 0 : 1;
}
