/*
 * Registers the three maintenance pages with the property page handler. Each is added under its
 * name with a factory that builds the page for an owner widget and an instance id.
 */
#include "config/pages/maintenance_pages.h"

#include "config/pages/archive_control.h"
#include "config/pages/module_control.h"
#include "config/pages/skin_control.h"
#include "config/property_page.h"

void RegisterMaintenancePages()
{
    auto& pages = TPropertyPageHandler::instance();
    // The cast makes each factory lambda return the base page pointer, so all three have the same
    // return type.
    pages.AddPropertyPage({QStringLiteral("Archive Control"), [](QWidget* owner, THVTID id) {
                               return static_cast<TPropertyPageFrame*>(new TfrmPArchiveControl(owner, id));
                           }});
    pages.AddPropertyPage({QStringLiteral("Module Control"), [](QWidget* owner, THVTID id) {
                               return static_cast<TPropertyPageFrame*>(new TfrmPModuleControl(owner, id));
                           }});
    pages.AddPropertyPage({QStringLiteral("Skin Control"), [](QWidget* owner, THVTID id) {
                               return static_cast<TPropertyPageFrame*>(new TfrmPSkinControl(owner, id));
                           }});
}
