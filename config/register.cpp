#include "config/register.h"

#include "config/edit_instance.h"
#include "config/manage_configurators.h"
#include "config/manage_forms.h"
#include "config/pages/maintenance_pages.h"
#include "config/property_page.h"
#include "config/search_dialog.h"
#include "viewkit/main_extensions.h"

// gateways and executing instances
#include "config/change_gateway.h"
#include "config/execute_instance.h"
#include "viewkit/message_dlg.h"

#include <QApplication>

#include "config/config_form.h"
#include "config/pages/event_control.h"
#include "config/pages/web_hook_control.h"
#include "config/pages/web_oauth_control.h"

void RegisterConfigViews()
{
    // Module pages and the main window's operations are added here as they
    // are built; the registry itself exists from the first call.
    TPropertyPageHandler& pages = TPropertyPageHandler::instance();

    // The edit-instance view, the device search and the two choosers.
    TMainExtensions& ext = TMainExtensions::instance();
    ext.EditInstanceView = [](THVTID id) { return CreateEditInstanceWindow(id); };
    ext.SelectForm = [](QWidget* parent) { return SelectForm(parent).ToMainResult(); };
    ext.SelectConfigurator = [](QWidget* parent, const QString& guid) {
        return SelectConfigurator(parent, guid).ToMainResult();
    };
    pages.SearchDialog = [](QWidget* owner, THVTID instanceID, TOnSearchSelected onSelected) -> QWidget* {
        auto* dialog = new TfrmSearchDialog(owner);
        dialog->Initialize(instanceID, std::move(onSelected));
        return dialog;
    };

    // Gateways and executing instances: both modal dialogs.
    ext.ChangeGateway = [](QWidget* parent, THVTID id) {
        Guarded([&] { ShowChangeGateway(parent, id); }, parent);
    };
    ext.ExecuteInstanceView = [](THVTID id) -> QWidget* {
        QWidget* parent = QApplication::activeWindow();
        Guarded([&] { ShowExecuteInstance(parent, id); }, parent);
        return nullptr; // nothing to dock
    };

    // Maintenance pages: archive control, module control, skin control.
    RegisterMaintenancePages();
    // The generic form, and the simple module pages by module name.
    {
        RegisterConfigForm();
        pages.AddPropertyPage({QStringLiteral("WebOAuth Control"), [](QWidget* owner, THVTID id) {
                                   return new TfrmPWebOAuthControl(owner, id);
                               }});
        pages.AddPropertyPage({QStringLiteral("Event Control"),
                               [](QWidget* owner, THVTID id) { return new TfrmPEventControl(owner, id); }});
        pages.AddPropertyPage({QStringLiteral("WebHook Control"),
                               [](QWidget* owner, THVTID id) { return new TfrmPWebHookControl(owner, id); }});
    }
}
