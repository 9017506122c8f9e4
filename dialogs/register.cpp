/*
 * Fills the shell's extension table with lambdas that forward to the object, media and instance
 * dialog operations, so the shell reaches them through the table, then lets the event and variable
 * dialogs register their own entries.
 */
#include "dialogs/register.h"

#include "dialogs/add_instance.h"
#include "dialogs/event_dialogs.h"
#include "dialogs/media_dialogs.h"
#include "dialogs/object_dialogs.h"
#include "dialogs/variable_dialogs.h"
#include "viewkit/main_extensions.h"

void RegisterObjectDialogs()
{
    TMainExtensions& ext = TMainExtensions::instance();
    ext.AddObject = [](QWidget* parent) { AddObject(parent); };
    ext.AddCategory = [](QWidget* parent, THVTID parentID) { return AddCategory(parent, parentID); };
    ext.AddScript = [](QWidget* parent, THVTID parentID) { return AddScript(parent, parentID); };
    ext.AddLink = [](QWidget* parent, THVTID parentID, THVTID linkObject) {
        return AddLink(parent, parentID, linkObject);
    };
    ext.EditObject = [](QWidget* parent, THVTID id) { EditObject(parent, id); };
    ext.EditLink = [](QWidget* parent, THVTID id) { EditLink(parent, id); };
    // The fourth argument arrives as skipPage and is passed on as AddMedia's fixedType.
    ext.AddMedia = [](QWidget* parent, THVTID parentID, THVTMediaType type, bool skipPage) {
        return AddMedia(parent, parentID, type, skipPage);
    };
    ext.EditMedia = [](QWidget* parent, THVTID id) { EditMedia(parent, id); };
    ext.AddDashboard = [](QWidget* parent) { AddDashboard(parent); };
    ext.EditDashboard = [](QWidget* parent, THVTID id) { EditDashboard(parent, id); };
    ext.AddInstance = [](QWidget* parent, THVTID parentID, const QString& compatibleGUID) {
        return AddInstance(parent, parentID, compatibleGUID);
    };
    RegisterEventDialogs();
    // RegisterVariableDialogs also adds the profile editor view.
    RegisterVariableDialogs();
}
