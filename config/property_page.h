// The contract between the edit-instance view and the configuration pages it
// hosts: the page base class, and the process-wide registry that maps module
// names to hand-made pages. A module without a registered page is configured
// through the generic form page, which the registry also makes.
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_interfaces.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// One configuration property of a device found by a search.
struct TPropertyAndValue
{
    QString Property_;
    QVariant Value;
};
using TPropertiesAndValues = QList<TPropertyAndValue>;
using TOnSearchSelected = std::function<void(const TPropertiesAndValues&)>;

// What a page needs of the device-search dialog (the dialog lives with the
// edit-instance view).
class ISearchDialog
{
public:
    virtual ~ISearchDialog() = default;
    virtual void AddDevice(const QString& device, THVTID instanceID, const TPropertiesAndValues& values) = 0;
    virtual void SearchProgress(const QString& text) = 0;
    virtual void SearchComplete() = 0;
};

// The view that hosts pages: a page announces its unsaved state to it with a
// locally made IM_CHANGESETTINGS message through MessageSink. Not derived
// from IWindow: the view is also an IObjectWindow, and two IWindow bases
// would make the main window's cast to IWindow ambiguous (it would find
// none). The view's one MessageSink serves both.
class IPropertyPageHost
{
public:
    virtual ~IPropertyPageHost() = default;
    virtual void MessageSink(const THVTMessage& Msg) = 0;
};

// Base of every configuration page: an embeddable widget for one instance.
// Pages are made through the registry, which calls UpdateGUI once the page is
// fully constructed.
class TPropertyPageFrame : public QWidget
{
    Q_OBJECT
public:
    TPropertyPageFrame(QWidget* owner, THVTID instanceID);
    ~TPropertyPageFrame() override;

    THVTID InstanceID() const { return fInstanceID; }
    bool HasChanges() const { return fHasChanges; }
    bool IsSearching() const { return fSearchDialog != nullptr; }

    virtual void ShowSearchDialog(bool visible);
    virtual void SearchSelected(const TPropertiesAndValues& values);
    virtual void MessageSink(const THVTMessage& msg);
    // (Re)loads the page's controls from the server.
    virtual void UpdateGUI() = 0;
    // Pages that write their whole configuration in one step at apply time
    // override this; the base only forgets the unsaved state.
    virtual void Apply();
    // True for pages whose Apply writes to the server, so that the view runs
    // it before committing the staged changes.
    virtual bool WritesOnApply() const { return false; }

    // Called by pages after every user edit.
    void NotifyChanged();
    // Raise when the instance does not support searching.
    void StartSearching();
    void StopSearching();
    void Reset() { fHasChanges = false; }

protected:
    THVTID fInstanceID = 0;
    bool fHasChanges = false;
    QPointer<QWidget> fSearchDialog;

private:
    void onSearchDialogClosed();
    ISearchDialog* searchDialog() const;
};

// The page built from the form description the server supplies for a module.
class TGenericConfigPage : public TPropertyPageFrame
{
    Q_OBJECT
public:
    using TPropertyPageFrame::TPropertyPageFrame;
    // Rebuilds the page's controls from a new form description and parent
    // configuration (call UpdateGUI afterwards to load the values).
    virtual void UpdateForm(const QString& form, const QString& defaults) = 0;
    bool WritesOnApply() const override { return true; }
};

using TFrameFactory = std::function<TPropertyPageFrame*(QWidget* owner, THVTID instanceID)>;

// Registry entry: a module name (as the server's module information gives it)
// and how to make its page.
struct TPropertyPage
{
    QString ModuleName;
    TFrameFactory Create;
};

class TPropertyPageHandler
{
public:
    static TPropertyPageHandler& instance();

    void AddPropertyPage(TPropertyPage entry);
    // Case-insensitive; the first entry with a matching name wins; null for
    // unknown names.
    const TPropertyPage* GetPropertPage(const QString& moduleName) const;

    // Makes the page of `entry` for an instance and loads it (UpdateGUI).
    TPropertyPageFrame* CreatePage(const TPropertyPage& entry, QWidget* owner, THVTID instanceID) const;
    // Makes the generic form page and loads it; null while no form page is
    // registered in this build.
    TGenericConfigPage* CreateGenericPage(QWidget* owner, THVTID instanceID, const QString& form,
                                          const QString& defaults) const;

    // Set by the component that provides them.
    std::function<TGenericConfigPage*(QWidget* owner, THVTID instanceID, const QString& form,
                                      const QString& defaults)>
        GenericPage;
    // Makes the device-search dialog (a QWidget that implements ISearchDialog)
    // for a page: owner, instance, what to call when the user picks a device.
    std::function<QWidget*(QWidget* owner, THVTID instanceID, TOnSearchSelected onSelected)> SearchDialog;

private:
    std::vector<TPropertyPage> fEntries;
};
