// Shows the connection dialogs and the message view, saves a screenshot of
// each, and measures the message view under heavy simulated traffic. With
// --server the message view follows a demo server's live change stream.
//
//   hvt_connmon_screens --out DIR [--server] [--messages N]
#include "connect/connection_add_server.h"
#include "connect/connection_login.h"
#include "connect/connection_manage_server.h"
#include "connect/password_store.h"
#include "connect/server_list.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "monitor/view_message.h"
#include "tests/support/demo_server_process.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

// Output directory for screenshots; main sets it before the first save.
QString gOut;

bool save(QWidget& w, const char* name)
{
    // Shows and raises the widget, then waits 300 ms so layout and painting finish before the
    // grab.
    w.show();
    w.raise();
    QTest::qWait(300);
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    // Writes NAME.png into gOut and prints "saved" or "FAILED" with the path. Callers combine the
    // results with &=.
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

THVTMessage logMsg(int kind, const char* sender, const QString& text, THVTID id = 0)
{
    // Timestamps the message with the current time in seconds; the id defaults to 0.
    return THVTMessage(id, kind, {QString::fromLatin1(sender), text, QDateTime::currentSecsSinceEpoch()});
}

void feedSamples(TfrmViewMessage& view)
{
    // One message for each level, plus a CRLF two-line text and a line of over 300 characters.
    view.MessageSink(logMsg(KL_MESSAGE, "Kernel", QStringLiteral("Kernel started")));
    view.MessageSink(logMsg(KL_SUCCESS, "Archive", QStringLiteral("Archive loaded, 42 variables logged")));
    view.MessageSink(logMsg(KL_NOTIFY, "WebServer", QStringLiteral("Listening on port 3777")));
    view.MessageSink(logMsg(KL_WARNING, "Heating", QStringLiteral("Valve position not confirmed")));
    view.MessageSink(logMsg(KL_ERROR, "Script 12345", QStringLiteral("Parse error in line 7")));
    view.MessageSink(logMsg(KL_CUSTOM, "Doorbell", QStringLiteral("Front door\r\nrang twice")));
    view.MessageSink(
        logMsg(KL_MESSAGE, "Long",
               QStringLiteral("A long message ") + QString(300, QLatin1Char('-')) + QStringLiteral("end")));
}

// Messages per second the view takes with limit and auto-scroll on, the
// view visible and the event loop running between bursts.
void bench(int count)
{
    TfrmViewMessage view;
    view.resize(900, 500);
    view.show();
    QTest::qWait(100);
    const QString text = QStringLiteral("Variable update for sensor value %1 with some more text");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // The kind cycles through five consecutive values starting at KL_MESSAGE.
        view.MessageSink(logMsg(KL_MESSAGE + i % 5, "Sim", text.arg(i)));
        // Events are processed after every 100 messages (i = 99, 199, ...), so the view's update
        // work is included in the timing.
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Microseconds per message = ms * 1000 / count. For example, 20000 messages in 400 ms give
    // 20.00 us. main only calls this with a positive count.
    std::printf("bench: %d messages, limit 1000, auto-scroll: %.1f ms (%.2f us/message)\n", count, ms,
                ms * 1000.0 / count);

    // The second run adds to the same view with the quick filter active.
    view.edQuickFilter->setText(QStringLiteral("sensor value 1*7"));
    t.restart();
    for (int i = 0; i < count; ++i) {
        view.MessageSink(logMsg(KL_MESSAGE + i % 5, "Sim", text.arg(i)));
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double msf = double(t.nsecsElapsed()) / 1e6;
    std::printf("bench: same with quick filter: %.1f ms (%.2f us/message)\n", msf, msf * 1000.0 / count);

    // The third run turns off auto-scroll and the limit and clears the filter. totalRows then
    // reports every row the view kept.
    view.actAutoScroll->setChecked(false);
    view.actLimit->setChecked(false);
    view.edQuickFilter->clear();
    t.restart();
    for (int i = 0; i < count; ++i) {
        view.MessageSink(logMsg(KL_MESSAGE + i % 5, "Sim", text.arg(i)));
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double msu = double(t.nsecsElapsed()) / 1e6;
    std::printf("bench: unlimited, no auto-scroll (%zu rows kept): %.1f ms (%.2f us/message)\n",
                view.Model()->totalRows(), msu, msu * 1000.0 / count);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const int outAt = args.indexOf(QStringLiteral("--out"));
    // The search needs an index above 0 because index 0 is the program. Without a value after
    // --out, the current directory is used.
    gOut = outAt > 0 && outAt + 1 < args.size() ? args[outAt + 1] : QDir::currentPath();
    QDir().mkpath(gOut);
    const bool withServer = args.contains(QStringLiteral("--server"));
    const int msgAt = args.indexOf(QStringLiteral("--messages"));
    // The default is 20000. A count of 0 or a non-numeric value (toInt gives 0) skips the
    // benchmark.
    const int messages = msgAt > 0 && msgAt + 1 < args.size() ? args[msgAt + 1].toInt() : 20000;
    TDialogScript::SetUnattended(true);

    TMemoryPasswordStore keyring;
    SetPasswordStore(&keyring);
    // Holds the server list file; QTemporaryDir removes it when main returns.
    QTemporaryDir dir;
    bool ok = true;
    {
        TServerList servers(dir.filePath(QStringLiteral("Halvetra.conf")));
        auto add = [&](const char* name, const char* host, int port, bool ssl, int type, const char* user) {
            TServerEntry e;
            e.name = QString::fromUtf8(name);
            e.host = QString::fromLatin1(host);
            e.port = port;
            e.useSSL = ssl;
            e.type = type;
            e.username = QString::fromLatin1(user);
            // Only entries with a user name get a stored password.
            servers.AddServer(e, e.username.isEmpty() ? QString() : QStringLiteral("secret"));
        };
        add("Home", "192.168.1.20", 3777, false, stCustom, "admin");
        add("Holiday flat", "flat.connect.halvetra.example", 443, true, stConnect, "");
        add("This computer", "127.0.0.1", 3777, false, stLocal, "");
        add("Office", "office.example.lan", 82, true, stCustom, "max");
        TfrmConnectionManageServer manage(servers);
        ok &= save(manage, "manage_servers");
        TfrmConnectionAddServer addDlg;
        ok &= save(addDlg, "add_server");
        // The second screenshot shows the dialog after an address has been typed.
        addDlg.edAddress->setText(QStringLiteral("home.connect.halvetra.example"));
        ok &= save(addDlg, "add_server_relay");
        TfrmConnectionLogin login;
        login.setCredentials(QStringLiteral("admin"), QString());
        ok &= save(login, "login");
    }

    // Server and mirror outlive the if block; the mirror's callback holds a reference to view, so
    // it is detached before main ends.
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> mirror;
    TfrmViewMessage view;
    view.resize(900, 420);
    // The samples go in first, so the screenshot has rows with or without a server.
    feedSamples(view);
    if (withServer) {
        server = std::make_unique<DemoServerProcess>(
            QStringList{QStringLiteral("--demo"), QStringLiteral("--simulate")});
        if (!server->start()) {
            std::printf("demo server did not start: %s\n", qPrintable(server->errorString()));
            // Exits with 1 when the demo server cannot start.
            return 1;
        }
        InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
        mirror = std::make_unique<THVTSOAPProxy>();
        SetHVTProxy(mirror.get());
        // The callback is set before LoadAll, so change-stream messages are routed into the view.
        mirror->OnSnapshotChanges = [&view](const THVTMessage& m) { view.MessageSink(m); };
        mirror->LoadAll();
        CallRPC(QStringLiteral("HVT_LogMessage"), {"Doorbell", "Front door\r\nrang twice"});
        CallRPC(QStringLiteral("HVT_LogMessage"), {"Weather", std::string(320, '~') + " long forecast"});
        QTest::qWait(12000); // live traffic from the simulation (a log line every 10 s)
        std::printf("live rows: %d\n", view.Model()->rowCount());
    }
    view.List()->setCurrentIndex(view.Model()->index(3, TMessageLogModel::colSender));
    ok &= save(view, "message_view");
    view.edQuickFilter->setText(QStringLiteral("valve"));
    ok &= save(view, "message_view_quickfilter");
    // Stops the change reader and unsets the proxy before the benchmark and before the view is
    // destroyed.
    if (mirror) {
        mirror->StopChangesReader();
        SetHVTProxy(nullptr);
    }
    SetPasswordStore(nullptr);
    // The benchmark builds its own view; the screenshots above are unaffected.
    if (messages > 0)
        bench(messages);
    // The exit code reflects only whether every screenshot was saved.
    return ok ? 0 : 1;
}
