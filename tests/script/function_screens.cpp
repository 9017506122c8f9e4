// Shows the function dialogs (change gateway, execute instance, add code)
// against a running server started with --demo and saves a picture of each
// (under Xvfb with ImageMagick's import; offscreen the dialog draws itself):
//
//   function_screens HOST PORT OUTDIR
#include "config/change_gateway.h"
#include "config/execute_instance.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "script/add_code.h"
#include "script/function_parameters.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString gOut;

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QDialog& dialog, const char* name)
{
    dialog.move(40, 40);
    dialog.show();
    settle();
    const QString file = QStringLiteral("%1/%2.png").arg(gOut, QLatin1StringView(name));
    const QString crop = QStringLiteral("%1x%2+0+0").arg(dialog.width() + 120).arg(dialog.height() + 120);
    if (QGuiApplication::platformName() == QLatin1StringView("offscreen") ||
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral("-crop"), crop, file}) != 0)
        dialog.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    dialog.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: function_screens HOST PORT OUTDIR\n");
        return 2;
    }
    InitializeRPC(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), false, 0, QString(), QString(),
                  QString());
    THVTSOAPProxy proxy;
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    gOut = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(gOut);

    // A device with a gateway, a thermostat (enumeration and float) and a
    // splitter, as the demo home has them.
    THVTID device = 0, thermostat = 0, splitter = 0;
    for (THVTID id : proxy.GetInstanceList()) {
        const THVTInstance* i = proxy.GetInstance(id);
        if (!device && i->ModuleInfo.ModuleType == mtDevice && i->ConnectionID != 0)
            device = id;
        if (!thermostat && i->ModuleInfo.ModuleName == QStringLiteral("Demo Thermostat"))
            thermostat = id;
        if (!splitter && i->ModuleInfo.ModuleType == mtSplitter)
            splitter = id;
    }
    try {
        if (device) {
            TfrmChangeGateway d;
            d.OpenObject(device);
            shoot(d, "change-gateway");
        }
        if (splitter) {
            TfrmChangeGateway d;
            d.OpenObject(splitter);
            shoot(d, "change-interface");
        }
        if (thermostat) {
            TfrmViewExecuteInstance d;
            d.SetDevice(thermostat);
            shoot(d, "execute-none");
            d.cbFunction->setCurrentText(QStringLiteral("DTH_SetMode"));
            d.SetCodeVisible(true);
            shoot(d, "execute-enum-code");
            d.cbFunction->setCurrentText(QStringLiteral("DTH_SetSetpoint"));
            shoot(d, "execute-float-code");
        }
        {
            TfrmAddCommand d;
            shoot(d, "add-code-device");
            if (thermostat) {
                d.SetDevice(thermostat);
                d.cbFunction->setCurrentText(QStringLiteral("DTH_SetSetpoint"));
                qobject_cast<QLineEdit*>(d.pParameters->Control(1))->setText(QStringLiteral("21.5"));
                shoot(d, "add-code-function");
                d.Next();
                shoot(d, "add-code-result");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
