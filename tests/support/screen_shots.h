// What the hand-run picture programs share: connecting to a running demo
// server with its snapshot loaded into a mirror, letting windows settle, and
// saving pictures of them.
#pragma once

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace hvt::screens {

// Runs the event loop for a while (a local loop: quitting the application's
// own loop would close the windows).
inline void Settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Saves <dir>/<name>.png and prints its path: the X server's picture of the
// screen's top-left corner, the widget and `margin` more (so that open
// drop-down lists show); under the offscreen platform the widget draws itself.
inline QString Capture(QWidget& widget, const QString& dir, const QString& name, QSize margin)
{
    const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
    const QString crop = QStringLiteral("%1x%2+0+0")
                             .arg(widget.width() + margin.width())
                             .arg(widget.height() + margin.height());
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral("-crop"), crop, file}) != 0)
        widget.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return file;
}

inline THVTID FirstOf(const std::vector<THVTID>& ids)
{
    return ids.empty() ? 0 : ids.front();
}

// The program's arguments HOST PORT OUTDIR: connects, loads the server's
// snapshot into `proxy` and makes it the process's mirror, creates the
// output folder. False (after printing the usage) when arguments are missing.
inline bool ConnectAndLoad(int argc, char** argv, const char* program, THVTSOAPProxy& proxy, QString& outDir)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s HOST PORT OUTDIR\n", program);
        return false;
    }
    InitializeRPC(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), false, 0, QString(), QString(),
                  QString());
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    outDir = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(outDir);
    return true;
}

} // namespace hvt::screens
