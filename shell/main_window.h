// The console's main window: the docking area with every open view, the
// start-up and connection sequence, message distribution to the views, the
// lost-stream banner and the close query. Implements IMainInterface, through
// which views open other views and dialogs.
#pragma once

#include "shell/command_palette.h"
#include "viewkit/main_interface.h"
#include "viewkit/view_types.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMenuBar;
class QTimer;
class TfrmSOAPLoading;
class TMirrorResync;
class TStreamRecoveryBar;
class TConnectionStatusBar;
class TConnectionHeadStart;
class TViewContainer;
struct TServerConnection;

class TfrmMain : public QMainWindow, public IMainInterface
{
    Q_OBJECT
public:
    // arguments: the program's command line, the program path first.
    explicit TfrmMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The first-show sequence: choose the server, connect, load the mirror,
    // open the first views. Runs once; showing the window triggers it.
    void StartUp();
    // Connection steps already taken for the command line's server (see
    // TConnectionHeadStart); StartUp goes on from there.
    void SetHeadStart(std::unique_ptr<TConnectionHeadStart> headStart);
    bool Connected() const { return fConnected; }
    QString ServerTitle() const { return fServerTitle; }

    // Docking.
    TViewContainer* DockView(QWidget* view, bool floating = false);
    bool ActivateObjectView(THVTID id);
    TViewContainer* ActiveContainer() const;
    QList<TViewContainer*> Containers() const; // in docking order
    TViewContainer* ContainerOf(const QWidget* view) const;
    const QList<QPointer<QWidget>>& CreatedViews() const { return FCreatedViews; }
    // All open views docked as tabs of one group; the saved layout is
    // forgotten.
    void ResetLayout();

    // The layout in the per-user store: the open views of registered kinds
    // (by id, with the names of their docks) and the dock arrangement. Saved
    // when the window closes after a connection, restored in place of the
    // default views after the next one.
    void SaveLayout();
    // False when nothing restorable was saved.
    bool RestoreLayout();
    void ForgetLayout();

    // The mirror's message sink: every open view in opening order, then the
    // unregister and rename rules.
    void MessageSink(const THVTMessage& msg);

    // The lost change stream.
    void ShowSnapshotReaderDied();
    void SnapshotReaderDiedClicked();
    void Reconnect();
    // The recovery of a lost stream without a restart, its strip below the
    // banner, and the connection's status bar (all made after connecting).
    TMirrorResync* Resync() const { return fResync; }

    // One run of the once-a-second check for an empty docking area; true
    // when it opened the "Add View" dialog.
    bool CheckEmptyArea();
    // The Escape rules; true when the main window used the key.
    bool HandleEscape();
    // The close query ("Modified objects"); true when the window may close.
    bool CloseQuery();

    void CreateEditMediaView(THVTID MediaID);

    // The command palette (Ctrl+K) and what it reaches beyond IMainInterface.
    void ShowCommandPalette();
    TCommandPalette* CommandPalette() const { return fPalette; }
    // Brings the open view of a registered kind to the front, else opens one.
    void OpenView(const QString& kindId);
    // Brings an open view's container to the front and gives it the focus.
    void ActivateView(QWidget* view);

    // IMainInterface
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

    THVTID fLastSelectedID = 0;
    THVTID FArchiveControlID = 0;
    THVTID FUtilsControlID = 0;
    THVTID FSkinControlID = 0;
    THVTID FNotificationControlID = 0;

    QLabel* pSnapshotReaderDied;
    TStreamRecoveryBar* pStreamRecovery = nullptr;
    TConnectionStatusBar* sbConnection = nullptr;
    TfrmSOAPLoading* frmLoading;
    QTimer* tmrEmptyArea;
    QMenuBar* mnuMain;

signals:
    // The window closed for good (after the close query).
    void Finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool connectToServer();
    void afterConnect();
    void findCoreModules();
    // Restores the saved layout, else opens the welcome and message views;
    // true when it restored.
    bool openStartViews();
    // Makes the default start views ahead, while the mirror loads; none when
    // a saved layout will be restored instead (its views may read the
    // mirror when made).
    void prepareStartViews();
    void dropPreparedViews();
    TViewContainer* dockView(QWidget* view, bool floating, const QString& dockName);
    void placeContainer(TViewContainer* container);
    void activateContainer(TViewContainer* container);
    void noteActive(TViewContainer* container);
    void viewClosed(TViewContainer* container);
    void captionChanged(TViewContainer* container, const QString& caption);
    void updateTabBars();
    void scheduleTabBarUpdate();
    QString uniqueObjectName(QWidget* view) const;
    void notAvailable();
    // Opens and docks a view of a registered kind; nullptr when the kind is
    // not registered. treeView: the mode of a location tree, -1 for none.
    TViewContainer* openRegisteredView(const QString& id, const QString& dockName = QString(),
                                       int treeView = -1);
    // Docks a view made by a component for one object, with that object as
    // the container's help context.
    void dockObjectView(QWidget* view, THVTID id, bool floating);
    void detachFromMirror();
    void buildMenu();
    // Runs then once the widget's window is exposed (or after about a second).
    void whenExposed(QWidget* widget, std::function<void()> then, int attempt = 0);

    QStringList fArguments;
    std::unique_ptr<TConnectionHeadStart> fHeadStart;
    // Views made ahead by kind id, taken by openRegisteredView.
    QList<QPair<QString, QPointer<QWidget>>> fPreparedViews;
    QList<QPointer<QWidget>> FCreatedViews;
    QList<QPointer<TViewContainer>> fContainers;
    QList<QPointer<TViewContainer>> fActivation; // oldest first
    bool fStarted = false;
    bool fStartScheduled = false;
    bool fConnected = false;
    bool fAddViewOpen = false;
    bool fClosed = false;
    bool fTabBarUpdatePending = false;
    QString fServerTitle;
    TMirrorResync* fResync = nullptr;
    void attachRecovery();
    const QEvent* fEscapeEvent = nullptr;
    QPointer<QWidget> fEscapeReceiver;
    QPointer<TCommandPalette> fPalette;
};
