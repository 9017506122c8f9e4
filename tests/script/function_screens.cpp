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
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString gOut;

void settle(int ms = 400)
{
    hvt::screens::Settle(ms);
}

void shoot(QDialog& dialog, const char* name)
{
    dialog.move(40, 40);
    dialog.show();
    settle();
    hvt::screens::Capture(dialog, gOut, QLatin1StringView(name), {120, 120});
    dialog.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    if (!hvt::screens::ConnectAndLoad(argc, argv, "function_screens", proxy, gOut))
        return 2;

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
