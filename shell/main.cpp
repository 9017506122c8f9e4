// halvetra-console: the Halvetra Management Console.
//
// The program starts in two parts. This launcher links only the core and
// Qt's base library, so it runs about 20 ms sooner than a program that also
// links the widget and graphics libraries; it begins the connection (the
// stored server, the version test, the snapshot load on a worker) and then
// loads the window part, whose libraries load while the snapshot does.
#include "core/hvt_soap_proxy.h"
#include "shell/head_start.h"
#include "shell/startup_clock.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

using TRunConsole = int (*)(int, char**, TEarlyStart*);

// The window part, in the program's library folder (where a build tree puts
// it too).
QString windowPartPath(const QString& programPath)
{
    const QFileInfo path(QFileInfo(programPath).absolutePath() +
                         QStringLiteral("/../" HVT_MODULE_DIR "/halvetra-console-ui.so"));
    return path.isFile() ? path.canonicalFilePath() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    StartProgramClock();
    StartupMark("entry");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    TEarlyStart early;
    early.Proxy = std::make_unique<THVTSOAPProxy>();
    try {
        early.HeadStart = EarlyHeadStart(arguments, *early.Proxy);
    } catch (...) {
        // The window part begins the connection again and reports what fails.
        early.HeadStart.reset();
    }
    if (early.HeadStart)
        StartupMark("head-start");

    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString path = windowPartPath(program);
    void* module =
        path.isEmpty() ? nullptr : dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_GLOBAL);
    auto run = module ? reinterpret_cast<TRunConsole>(dlsym(module, "HvtRunConsole")) : nullptr;
    if (!run) {
        const char* error = path.isEmpty() ? nullptr : dlerror();
        std::fprintf(stderr, "halvetra-console: the window part halvetra-console-ui.so %s\n",
                     error ? error : "was not found in the program's library folder");
        return 1;
    }
    return run(argc, argv, &early);
}
