// IMainInterface: what any view may ask of the main window (open other views
// and dialogs). Views reach the main window only through it.
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_types.h"

#include <QString>

// Has only a virtual destructor and pure virtual operations, so a main window must override every
// operation to be instantiable, and views hold it only through MainInterface().
class IMainInterface
{
public:
    // Virtual so that deleting a main window through an IMainInterface pointer runs the derived
    // destructor.
    virtual ~IMainInterface() = default;
    virtual void CreateAddView() = 0;
    virtual void CreateAddModuleView() = 0;
    virtual void CreateAddExpertOptionsView() = 0;
    virtual void CreateAddObjectView() = 0;
    // The Add operations from here to CreateAddLinkView return a THVTID and take the parent or
    // script they work under, while the first four Add operations return nothing.
    virtual THVTID CreateAddCategoryView(THVTID ParentID) = 0;
    virtual THVTID CreateAddInstanceView(THVTID ParentID, const QString& CompatibleGUID) = 0;
    virtual THVTID CreateAddVariableView(THVTID ParentID) = 0;
    virtual THVTID CreateAddScriptView(THVTID ParentID) = 0;
    virtual THVTID CreateAddEventView(THVTEventType EventType, THVTID ScriptID, bool SkipPage) = 0;
    virtual THVTID CreateAddMediaView(THVTID ParentID, THVTMediaType MediaType, bool SkipPage) = 0;
    virtual THVTID CreateAddLinkView(THVTID ParentID, THVTID LinkObject) = 0;
    virtual void CreateEditObjectView(THVTID ObjectID) = 0;
    virtual void CreateEditInstanceView(THVTID InstanceID) = 0;
    // Takes a line and character position besides the id, like the line and ch parameters of the
    // EditScriptView extension.
    virtual void CreateEditScriptView(THVTID ScriptID, int LinePosition, int CharPosition) = 0;
    virtual void CreateEditEventView(THVTID EventID) = 0;
    virtual void CreateEditVariableView(THVTID VariableID) = 0;
    virtual void CreateEditLinkView(THVTID LinkID) = 0;
    virtual void CreateExecuteInstanceView(THVTID InstanceID) = 0;
    virtual void CreateExecuteVariableView(THVTID VariableID) = 0;
    virtual void CreateLocationView(TTreeView TreeView) = 0;
    virtual void CreateEventView(THVTID ObjectID) = 0;
    virtual void CreateStatusVariablesView(THVTID ObjectID) = 0;
    virtual void CreateDebugInstanceView(THVTID InstanceID) = 0;
    virtual THVTID CreateSelectForm() = 0;
    virtual THVTID CreateSelectConfigurator(const QString& GUID) = 0;
    // Reports success through the bool and passes the chosen id back through the reference ID.
    virtual bool CreateSelectTree(TObjectTypes Allowed, TVarTypes AllowedVars, THVTID& ID) = 0;
    virtual void CreateWebsite(const QString& URL) = 0;
    virtual void CreateAddDashboard() = 0;
    virtual void CreateEditDashboard(THVTID FormID) = 0;
};

// The program's main window (set by the application when it makes one).
IMainInterface* MainInterface();
// Replaces the pointer that MainInterface returns; passing nullptr makes it return null again.
void SetMainInterface(IMainInterface* main);
