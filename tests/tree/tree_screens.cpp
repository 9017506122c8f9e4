// Shows the location tree of a running server in its three modes and saves
// a picture of each (run under Xvfb or offscreen):
//
//   tree_screens HOST PORT OUTDIR [expand-depth]
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tree/view_locations.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

// Expects host, port and output directory, and returns 2 with a usage line if any is missing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tree_screens HOST PORT OUTDIR [expand-depth]\n");
        return 2;
    }
    // atoi yields 0 for text that is not a number, which leaves only the top level expanded.
    const int depth = argc > 4 ? std::atoi(argv[4]) : 2;
    InitializeRPC(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), false, 0, QString(), QString(),
                  QString());
    THVTSOAPProxy proxy;
    // The snapshot is fetched once. The pictures show the server's state at this moment and do not
    // follow later changes.
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    QDir().mkpath(QString::fromLocal8Bit(argv[3]));

    // names is indexed by the mode's enum value, so its order has to match tvLogical, tvPhysical
    // and tvList.
    const char* names[] = {"logical", "physical", "list"};
    for (TTreeView mode : {tvLogical, tvPhysical, tvList}) {
        TfrmViewLocations view;
        view.resize(1100, 720);
        view.SetTreeView(mode);
        view.show();
        view.tree()->expandToDepth(depth);
        QApplication::processEvents();
        // Runs the event loop for 300 ms so that layout and painting finish before the grab; the
        // single-shot quit ends exec.
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        app.exec();
        const QString file =
            QStringLiteral("%1/tree-%2.png").arg(QString::fromLocal8Bit(argv[3]), QLatin1String(names[mode]));
        view.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }
    // The proxy is unregistered before the local proxy goes out of scope.
    SetHVTProxy(nullptr);
    return 0;
}
