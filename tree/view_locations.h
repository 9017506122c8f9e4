// The location tree view: the server's objects in logical, physical or list
// form with filters and columns, kept current by the mirror's change events
// (through its model), with the toolbar, keys and context menu that reach
// every command on objects (TLocationCommands, whose operations are the
// view's own). In select mode it is the object picker.
#pragma once

#include "tree/location_commands.h"
#include "tree/location_model.h"
#include "tree/location_tree.h"
#include "viewkit/view_interfaces.h"
#include "viewkit/view_types.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

class TfrmViewLocations : public QWidget,
                          public ILocationView,
                          public IEscapeHandler,
                          public IObjectRevealer,
                          public TLocationCommands
{
    Q_OBJECT

public:
    explicit TfrmViewLocations(QWidget* parent = nullptr);
    ~TfrmViewLocations() override;

    // ILocationView
    void MessageSink(const THVTMessage& Msg) override;
    TTreeView GetTreeView() override { return fTreeView; }
    void SetTreeView(TTreeView TreeView) override;
    // IEscapeHandler
    bool HandleEscape() override;
    // IObjectRevealer: false while a filter hides the row.
    bool RevealObject(THVTID ID) override;

    void ConfigureTree(TTreeMode mode, TObjectTypes allowed, TVarTypes allowedVars);
    void SetCurrentSelected(THVTID id);
    THVTID Selected() const { return fSelected; }

    // Commands (also reached from keys, the toolbar and the context menu);
    // those on objects come from TLocationCommands.
    void actBuildTree();
    void OpenSelected();
    void EditSelected();
    void RenameSelected();
    void SearchID();
    void ApplyFilters();
    void HeaderClicked(int section);

    // The name column's limits when it fits its content.
    static constexpr int kNameColumnMin = 220;
    static constexpr int kNameColumnMax = 600;

    // State for tests and the picker.
    TLocationModel* model() const { return fModel; }
    TLocationTree* tree() const { return VTLocations; }
    std::vector<TLocationNode*> selectedNodes() const;
    void selectIds(const std::vector<THVTID>& ids);
    void setHitColumn(int column) { fHitColumn = column; }
    QLineEdit* quickFilterEdit() const { return fQuickFilterEdit; }
    QAction* quickFilterAction() const { return actQuickFilter; }
    QAction* filterAction(THVTObjectType kind) const { return fFilterActions[size_t(kind)]; }
    QAction* columnAction(int column) const { return fColumnActions[size_t(column)]; }
    QToolBar* toolBar() const { return fToolBar; }
    // Builds the context menu for a node with its enabled and shown items.
    QMenu* contextMenuFor(TLocationNode* node);
    // Select mode: picks the selected row (Enter, double click, OK).
    void pickFromSelection() { pickSelected(); }
    // Moves the type-ahead to the next sibling starting with `c`.
    void TypeAhead(QChar c);

    // The name of a mode as the "View" menu says it.
    static QString TreeViewName(TTreeView mode);

    // How documents are handed to the desktop (tests replace it).
    static void SetOpenFileHandler(std::function<void(const QString& path)> handler);

Q_SIGNALS:
    // Select mode: Enter or double click picked an allowed object.
    void picked(THVTID id);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TLocationTree;
    friend class TLocationCommands;
    void createActions();
    void createToolBar();
    bool handleKey(QKeyEvent* event);
    void pickSelected();
    TLocationNode* singleSelected(bool raiseOnMany = true) const;
    void focusNode(TLocationNode* node);
    // Lets the name column fit its content within limits, until the user
    // sizes it by hand.
    void fitNameColumn();
    void scheduleFitNameColumn();
    // What a mode switch keeps: the selection, the current row and the
    // expanded nodes, by id (group nodes by their group).
    struct TTreeState
    {
        std::vector<THVTID> selected;
        int current = -1;
        std::vector<THVTID> expanded;
        std::vector<TNodeGroup> expandedGroups;
    };
    TTreeState saveTreeState() const;
    void restoreTreeState(const TTreeState& state);
    void updateViewChecks();
    // What the view is (caption and mode) in its tooltip, which its tab
    // shows, and in the "View" button.
    void updateModeTexts();

    TLocationModel* fModel;
    TLocationTree* VTLocations;
    QToolBar* fToolBar;
    QLineEdit* fQuickFilterEdit;
    QAction* actCreateObject = nullptr;
    QAction* actSearchID = nullptr;
    QAction* actQuickFilter = nullptr;
    QAction* fViewMenuAction = nullptr;
    QToolButton* fViewButton = nullptr;
    QAction* fFiltersMenuAction = nullptr;
    QAction* fColumnsMenuAction = nullptr;
    std::array<QAction*, 3> fViewActions{};
    std::array<QAction*, HVT_OBJECTTYPE_COUNT> fFilterActions{};
    std::array<QAction*, TLocationModel::ColumnCount> fColumnActions{};

    TTreeMode fTreeMode = tmDefault;
    TTreeView fTreeView = tvLogical;
    std::array<std::pair<int, Qt::SortOrder>, 3> fTreeSorting{};
    THVTID fSelected = 0;
    TObjectTypes fAllowed;
    TVarTypes fAllowedVars;
    int fHitColumn = -1;
    bool fBuilt = false;
    bool fFittingName = false;
    bool fNameSizedByUser = false;
    bool fFitPending = false;
};
