// Pictures of the command palette over a console connected to a running
// demo server, with a location tree open (run by hand, under Xvfb):
//
//   palette_screens HOST PORT OUTDIR
#include "core/hvt_soap_proxy.h"
#include "dialogs/register.h"
#include "shell/command_palette.h"
#include "shell/hand_off.h"
#include "shell/main_window.h"
#include "shell/view_welcome.h"
#include "tests/support/screen_shots.h"
#include "tree/register.h"
#include "viewkit/console_context.h"
#include "viewkit/platform.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

// Exits with 2 on too few arguments, with 1 when the console fails to connect, and with 0 once all
// pictures are written.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: palette_screens HOST PORT OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(outDir);
    // A picture program registers nothing with the desktop.
    SetStartDetachedHandler([](const QString&, const QStringList&, const QString&) { return true; });
    RegisterShellViews();
    RegisterTreeViews();
    RegisterObjectDialogs();
    THVTSOAPProxy proxy;
    // The proxy is declared outside the window's block so it outlives the window; the global
    // pointer to it is cleared at the end, before the proxy is destroyed.
    SetHVTProxy(&proxy);
    InstallMirrorHandOff(proxy);
    {
        // The first entry takes the program name's place, so the options that follow it are the
        // server address as "/HOST:PORT" and "/record".
        const QStringList arguments{
            QStringLiteral("halvetra-console"),
            QStringLiteral("/%1:%2").arg(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])),
            QStringLiteral("/record")};
        TfrmMain w(arguments);
        w.show();
        hvt::screens::Settle(300);
        w.StartUp();
        // StartUp makes the connection attempt, so a failed connection ends the run before any
        // picture is taken.
        if (!w.Connected()) {
            std::fprintf(stderr, "not connected\n");
            return 1;
        }
        w.CreateLocationView(tvLogical);
        hvt::screens::Settle(600);
        QAction* open = w.findChild<QAction*>(QStringLiteral("actCommandPalette"));
        // Each pair is a picture's file name and the text typed; the empty text leaves the full
        // command list.
        const std::pair<const char*, const char*> shots[] = {
            {"palette_commands", ""}, {"palette_temp", "temp"}, {"palette_kitchen_light", "kitchen li"}};
        for (const auto& [name, text] : shots) {
            open->trigger();
            TCommandPalette* p = w.CommandPalette();
            QTest::keyClicks(p->SearchEdit(), QString::fromUtf8(text));
            hvt::screens::Settle(500);
            hvt::screens::Capture(w, outDir, QString::fromLatin1(name), QSize(0, 0));
            // Escape closes the palette, so the next trigger opens it again with an empty field.
            QTest::keyClick(p->SearchEdit(), Qt::Key_Escape);
        }
        w.close();
    }
    // The hand-off is closed before the change reader is stopped, so a reader waiting on the main
    // thread is released without its work running.
    CloseMirrorHandOff();
    if (proxy.ChangesReaderRunning())
        proxy.StopChangesReader();
    SetHVTProxy(nullptr);
    return 0;
}
