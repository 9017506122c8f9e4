// TfrmEditInstance: the docked configuration view of one instance. It shows
// whether the instance has unapplied changes and applies or discards them,
// shows and changes the instance's parent (gateway), warns about a parent
// that is inactive or faulty, and hosts the configuration page of the
// instance's module: its registered page, else the generic form page.
#pragma once

#include "config/property_page.h"
#include "viewkit/view_interfaces.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;

// A parent of the chain with its last known status.
struct TInstanceStatus
{
    THVTID InstanceID = 0;
    int Status = 0;
};

class TfrmEditInstance : public QWidget,
                         public IPropertyPageHost,
                         public IObjectWindow,
                         public ISavableWindow,
                         public IEscapeHandler
{
    Q_OBJECT

public:
    explicit TfrmEditInstance(QWidget* parent = nullptr);
    // Leaving the view discards the changes that were not applied.
    ~TfrmEditInstance() override;

    // IObjectWindow. OpenObject raises when a server call fails; for an
    // instance the mirror does not hold yet the view stays empty until the
    // instance's IM_CONNECT arrives.
    void OpenObject(THVTID ID) override;
    THVTID GetObjectID() override { return fInstanceID; }
    THVTObjectType GetObjectType() override { return otInstance; }
    // IWindow and IPropertyPageHost.
    void MessageSink(const THVTMessage& Msg) override;
    // ISavableWindow: modified while the page holds changes; saving applies.
    bool IsModified() override;
    void SaveChanges() override;
    // Escape while the page searches stops the search and keeps the view.
    bool HandleEscape() override;

    // "Apply": the page writes what it writes at apply time, the server
    // commits the staged changes, and a generic page is rebuilt when its
    // form or parent configuration changed. Raises on failure.
    void Apply();
    // "Discard": the server drops the staged changes, the page forgets them.
    void Discard();
    // "Copy InstanceID": the id and the location as a PHP comment.
    void CopyInstanceID();
    QString InstanceIDText() const;
    // A choice in the parent list (by index): asks, then connects or
    // disconnects at once.
    void ChooseParent(int index);
    // The create button beside the parent list: a new compatible instance
    // becomes the parent; the old parent goes when nothing else uses it.
    void CreateParent();
    void ConfigureGateway();
    void ChangeGateway();
    // The warning line's link: the configuration of the parent it names.
    void OpenWarningInstance();

    TPropertyPageFrame* PropertyPage() const { return fPropertyPage; }
    bool DelayedStart() const { return fDelayedStart; }
    bool HasParentArea() const;
    THVTID CurrentErrorInstanceID() const { return fCurrentErrorInstanceID; }
    const std::vector<TInstanceStatus>& ParentStatus() const { return fParentStatus; }
    // The parent list's ids, "None" (0) first.
    QList<THVTID> ParentIDs() const;
    // The centred notice shown instead of a page (empty when a page shows).
    QString NoPageNotice() const;

    QToolBar* tbMain;
    QAction* actApply;
    QAction* actDiscard;
    QAction* actCopyInstanceID;
    QAction* actGatewaySeparator;
    QAction* actConfigureGateway;
    QAction* actChangeGateway;
    QAction* actEvents;
    QAction* actStatusVariables;
    QAction* actDebug;
    QLabel* imgChangeState;
    QLabel* lblChangeState;
    QWidget* pParent;
    QComboBox* cbParent;
    QToolButton* btnConfigureParent;
    QToolButton* btnCreateParent;
    QWidget* pWarning;
    QLabel* imgWarning;
    QLabel* lblWarning;
    QScrollArea* sbPage;
    QPushButton* btnApply;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setChangeState(bool changed);
    void showNotice(const QString& text);
    void fillParentList();
    void computeParentChain();
    void refreshWarning();
    bool isCompatibleModule(const QString& moduleID) const;
    THVTID currentParent() const;
    // The configuration the first child of this instance asks of it ("{}"
    // when there is no child or on any error).
    QString parentConfiguration() const;

    THVTID fInstanceID = 0;
    TPropertyPageFrame* fPropertyPage = nullptr;
    QLabel* fNotice = nullptr;
    THVTID fCurrentErrorInstanceID = 0;
    QStringList fCompatibleModules;
    std::vector<TInstanceStatus> fParentStatus;
    bool fDelayedStart = false;
    bool fOpened = false;
    // The instance is gone from the server: nothing left to discard.
    bool fUnregistered = false;
    QString fConfigurationForm;
    QString fConfigurationDefaults;
};

// The main window's edit-instance operation: waits (briefly, keeping the
// window alive) for the instance to reach the mirror with its name, makes
// the view and opens the instance in it. The main window docks it. Raises,
// without a view left behind, when opening fails.
QWidget* CreateEditInstanceWindow(THVTID id);
