// TRecordingMain: an IMainInterface for tests of views. It records every
// call with its arguments; operations that return something return what the
// test set with SetResult (0 or false otherwise).
#pragma once

#include "viewkit/main_interface.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

struct TMainCall
{
    QString Operation; // "CreateEditInstanceView"
    QVariantList Arguments;
    // The operation and its arguments separated by blanks:
    // "CreateEditScriptView 12 -1 -1". Sets are written as their bits.
    QString Text() const;
};

class TRecordingMain : public IMainInterface
{
public:
    std::vector<TMainCall> Calls;
    // The calls as text, in order.
    QStringList Texts() const;
    void Clear() { Calls.clear(); }

    // The result of an operation that returns one: an id, or the picker's
    // true or false.
    void SetResult(const QString& operation, const QVariant& result) { fResults[operation] = result; }
    // The object picker, when a test needs it to pick (ID is in and out);
    // without it CreateSelectTree returns its result and leaves ID alone.
    std::function<bool(TObjectTypes, TVarTypes, THVTID&)> SelectTree;

    void CreateAddView() override;
    void CreateAddModuleView() override;
    void CreateAddExpertOptionsView() override;
    void CreateAddObjectView() override;
    THVTID CreateAddCategoryView(THVTID ParentID) override;
    THVTID CreateAddInstanceView(THVTID ParentID, const QString& CompatibleGUID) override;
    THVTID CreateAddVariableView(THVTID ParentID) override;
    THVTID CreateAddScriptView(THVTID ParentID) override;
    THVTID CreateAddEventView(THVTEventType EventType, THVTID ScriptID, bool SkipPage) override;
    THVTID CreateAddMediaView(THVTID ParentID, THVTMediaType MediaType, bool SkipPage) override;
    THVTID CreateAddLinkView(THVTID ParentID, THVTID LinkObject) override;
    void CreateEditObjectView(THVTID ObjectID) override;
    void CreateEditInstanceView(THVTID InstanceID) override;
    void CreateEditScriptView(THVTID ScriptID, int LinePosition, int CharPosition) override;
    void CreateEditEventView(THVTID EventID) override;
    void CreateEditVariableView(THVTID VariableID) override;
    void CreateEditLinkView(THVTID LinkID) override;
    void CreateExecuteInstanceView(THVTID InstanceID) override;
    void CreateExecuteVariableView(THVTID VariableID) override;
    void CreateLocationView(TTreeView TreeView) override;
    void CreateEventView(THVTID ObjectID) override;
    void CreateStatusVariablesView(THVTID ObjectID) override;
    void CreateDebugInstanceView(THVTID InstanceID) override;
    THVTID CreateSelectForm() override;
    THVTID CreateSelectConfigurator(const QString& GUID) override;
    bool CreateSelectTree(TObjectTypes Allowed, TVarTypes AllowedVars, THVTID& ID) override;
    void CreateWebsite(const QString& URL) override;
    void CreateAddDashboard() override;
    void CreateEditDashboard(THVTID FormID) override;

private:
    // Records the call; returns the result set for the operation.
    QVariant record(const char* operation, QVariantList arguments = {});
    THVTID id(const char* operation, QVariantList arguments);

    QHash<QString, QVariant> fResults;
};
