// Shows the add-instance dialog, the edit-instance view of a device behind a
// faulty gateway, the device search and the two choosers against a running
// server started with --demo, and saves a picture of each (run under Xvfb
// with ImageMagick's import, where open drop-down lists are on the picture
// too):
//
//   instance_screens HOST PORT OUTDIR
#include "config/edit_instance.h"
#include "config/manage_configurators.h"
#include "config/manage_forms.h"
#include "config/register.h"
#include "config/search_dialog.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "dialogs/add_instance.h"
#include "tests/support/screen_shots.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Output directory filled in by ConnectAndLoad and used by every capture.
QString gOut;

void settle(int ms = 400)
{
    hvt::screens::Settle(ms);
}

// Settling once after showing and once after prepare lets layout and any change prepare makes
// reach the screen before the capture; hiding afterwards keeps each picture to one window.
void shoot(QWidget& window, const char* name, const std::function<void()>& prepare = {})
{
    window.move(40, 40);
    window.show();
    settle();
    if (prepare)
        prepare();
    settle();
    hvt::screens::Capture(window, gOut, QLatin1String(name), {200, 200});
    window.hide();
}

// The first instance of a module whose parent has an error status.
THVTID deviceBehindFaultyParent(const THVTSOAPProxy& proxy)
{
    // Parent lookup uses ConnectionID; a status above HVT_INSTANCE_STATUS_INACTIVE counts as
    // faulty. With no such instance the first instance is used, and 0 when there are none.
    for (THVTID id : proxy.GetInstanceList()) {
        const THVTInstance* instance = proxy.GetInstance(id);
        const THVTInstance* parent = instance ? proxy.GetInstance(instance->ConnectionID) : nullptr;
        if (parent && parent->InstanceStatus > HVT_INSTANCE_STATUS_INACTIVE)
            return id;
    }
    return proxy.GetInstanceList().empty() ? 0 : proxy.GetInstanceList().front();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    THVTSOAPProxy proxy;
    // Exit code 2 when connecting or loading fails.
    if (!hvt::screens::ConnectAndLoad(argc, argv, "instance_screens", proxy, gOut))
        return 2;
    RegisterConfigViews();

    {
        TfrmAddInstance d;
        d.LoadCatalogue();
        // The filter text is typed inside prepare so that it shows on the first picture; then a
        // device is selected and the dialog moves on to the page of the second picture.
        shoot(d, "add-instance", [&] { d.edFilter->setText(QStringLiteral("demo")); });
        d.SelectDevice(QStringLiteral("Demo Dimmer"));
        d.Next();
        shoot(d, "add-instance-settings");
    }
    {
        TfrmAddInstance d;
        d.SetCompatibleGUID(QStringLiteral("{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}"));
        d.LoadCatalogue();
        shoot(d, "add-instance-compatible");
    }
    {
        TfrmEditInstance view;
        const THVTID id = deviceBehindFaultyParent(proxy);
        view.setWindowTitle(proxy.GetObject(id)->ObjectName);
        view.OpenObject(id);
        view.resize(760, 420);
        shoot(view, "edit-instance");
    }
    {
        TfrmSearchDialog d;
        const TInstanceIDs configurators =
            proxy.GetInstanceListByModuleID(QStringLiteral("{E9C3F7B1-4A6D-4E28-9F5B-0C8A2D6E3B71}"));
        // The configurator's own row uses the first instance of that module, or 0 when there is
        // none.
        const THVTID own = configurators.empty() ? 0 : configurators.front();
        d.Initialize(own, {});
        d.AddDevice(QStringLiteral("Hall motion sensor"), 0, {});
        d.AddDevice(QStringLiteral("Garage door contact"), 0, {});
        d.AddDevice(QStringLiteral("Demo configurator"), own, {});
        if (!proxy.GetInstanceList().empty())
            d.AddDevice(QStringLiteral("Known device"), deviceBehindFaultyParent(proxy), {});
        d.SearchProgress(QStringLiteral("4 devices found"));
        // The dialog lives on the stack, so it must not delete itself when it closes.
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        shoot(d, "search-dialog");
    }
    {
        TfrmManageForms d;
        d.Fill();
        shoot(d, "manage-forms");
    }
    {
        TfrmManageConfigurators d;
        // An empty module id puts no module filter on the rows.
        d.Fill(QString());
        shoot(d, "manage-configurators");
    }
    return 0;
}
