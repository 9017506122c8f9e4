#include "dialogs/register.h"

#include "dialogs/object_dialogs.h"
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
}
