/*
 * Location view: a widget holding the location model, its tree (VTLocations) and a toolbar for
 * tree mode, kind filters, visible columns and a quick filter. The tree is built on first show and
 * rebuilt on each mode change. Each mode keeps its own sort, and saveTreeState and
 * restoreTreeState carry expansion, selection and the current row across a rebuild. Keys and
 * context menu items become commands run through Guarded. ConfigureTree with tmSelect turns the
 * same widget into a picker that emits picked for one allowed object. The name column fits its
 * content after builds and expansions until the user resizes it by hand.
 */
#include "tree/view_locations.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "tree/location_delegate.h"
#include "tree/media_opener.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

} // namespace

// =================================================================== view

TfrmViewLocations::TfrmViewLocations(QWidget* parent) : QWidget(parent), TLocationCommands(*this)
{
    setObjectName(QStringLiteral("TfrmViewLocations"));
    setWindowTitle(tr("Location Tree"));
    setWindowIcon(HVTIcon(QStringLiteral("applications-other")));
    resize(700, 600);
    // Each of the three modes starts sorted by column 0, ascending.
    for (auto& s : fTreeSorting)
        s = {0, Qt::AscendingOrder};

    fModel = new TLocationModel(HVTProxy(), this);
    VTLocations = new TLocationTree(this);
    VTLocations->setModel(fModel);
    VTLocations->setItemDelegate(new TLocationDelegate(this));

    QHeaderView* header = VTLocations->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    // Display order: ObjectID, status, Location\Object, Type, Value, Updated, Info.
    const int order[] = {TLocationModel::colID,   TLocationModel::colStatus, TLocationModel::colName,
                         TLocationModel::colType, TLocationModel::colValue,  TLocationModel::colUpdated,
                         TLocationModel::colInfo};
    // Each pass moves logical column order[visual] into slot visual. visualIndex is read again on
    // every pass because earlier moves shift the other columns. Example: colID ends in slot 0
    // whatever its model number.
    for (int visual = 0; visual < TLocationModel::ColumnCount; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    header->resizeSection(TLocationModel::colName, kNameColumnMin);
    header->resizeSection(TLocationModel::colID, 60);
    header->resizeSection(TLocationModel::colType, 110);
    header->resizeSection(TLocationModel::colValue, 130);
    header->resizeSection(TLocationModel::colUpdated, 170);
    header->resizeSection(TLocationModel::colStatus, 26);
    header->resizeSection(TLocationModel::colInfo, 160);
    // The status column stays at 26 pixels.
    header->setSectionResizeMode(TLocationModel::colStatus, QHeaderView::Fixed);
    // Info starts hidden. This must come before createToolBar, which reads the hidden state when
    // it ticks the Columns menu.
    VTLocations->setColumnHidden(TLocationModel::colInfo, true);
    connect(header, &QHeaderView::sectionClicked, this,
            GuardedSlot([this](int section) { HeaderClicked(section); }));
    // fFittingName separates the view's own resizes from a drag by the user. After the first drag
    // the name column is never fitted again, since nothing here resets the flag.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (section == TLocationModel::colName && !fFittingName)
            fNameSizedByUser = true;
    });
    connect(VTLocations, &QTreeView::expanded, this, [this] { scheduleFitNameColumn(); });

    // The model decides which rows a filter hides, and the tree does the hiding one row at a time.
    connect(fModel, &TLocationModel::visibilityChanged, this, [this](const QModelIndex& index, bool hidden) {
        VTLocations->setRowHidden(index.row(), index.parent(), hidden);
    });
    connect(fModel, &TLocationModel::expandRequested, this,
            [this](const QModelIndex& index) { VTLocations->expand(index); });

    // Actions come first because the toolbar adds them. updateModeTexts runs after the toolbar
    // because it renames the View button the toolbar creates.
    createActions();
    createToolBar();
    updateModeTexts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fToolBar);
    layout->addWidget(VTLocations);
    setFocusProxy(VTLocations);
}

TfrmViewLocations::~TfrmViewLocations()
{
    // The tree goes before its model (an open editor still talks to both).
    delete VTLocations;
}

void TfrmViewLocations::createActions()
{
    actCreateObject = new QAction(HVTIcon(QStringLiteral("list-add")), tr("Add Object"), this);
    actCreateObject->setObjectName(QStringLiteral("actCreateObject"));
    // Without a main interface the action does nothing.
    connect(actCreateObject, &QAction::triggered, this, GuardedSlot([this](bool) {
                if (MainInterface())
                    MainInterface()->CreateAddObjectView();
            }));

    actSearchID = new QAction(HVTIcon(QStringLiteral("edit-find")), tr("Search ID"), this);
    actSearchID->setObjectName(QStringLiteral("actSearchID"));
    connect(actSearchID, &QAction::triggered, this, GuardedSlot([this](bool) { SearchID(); }));

    actQuickFilter = new QAction(HVTIcon(QStringLiteral("system-search")), tr("Quick Filter"), this);
    actQuickFilter->setObjectName(QStringLiteral("actQuickFilter"));
    actQuickFilter->setCheckable(true);
    // triggered fires only on user toggles, not on the setChecked calls made by the line edit
    // below. The line edit applies the filters itself.
    connect(actQuickFilter, &QAction::triggered, this, GuardedSlot([this](bool) { ApplyFilters(); }));
}

void TfrmViewLocations::createToolBar()
{
    fToolBar = new QToolBar(this);
    fToolBar->setIconSize(QSize(16, 16));
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fToolBar->addAction(actCreateObject);
    fToolBar->addAction(actSearchID);

    // Returns the toolbar action that carries the button, so ConfigureTree can hide the button in
    // select mode.
    auto addMenuButton = [this](const QString& text, const QString& icon, QMenu* menu) {
        auto* button = new QToolButton(fToolBar);
        button->setText(text);
        button->setIcon(HVTIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        return fToolBar->addWidget(button);
    };

    auto* viewMenu = new QMenu(this);
    auto* viewGroup = new QActionGroup(this);
    // The three modes by their TTreeView ordinal, 0 to 2. The action group keeps exactly one
    // checked.
    for (int i = 0; i < 3; ++i) {
        QAction* a = viewMenu->addAction(TreeViewName(TTreeView(i)));
        a->setCheckable(true);
        a->setChecked(i == int(fTreeView));
        viewGroup->addAction(a);
        fViewActions[size_t(i)] = a;
        // The new mode rebuilds the tree, and the filters are then applied to the new nodes.
        connect(a, &QAction::triggered, this, GuardedSlot([this, i](bool) {
                    SetTreeView(TTreeView(i));
                    ApplyFilters();
                }));
    }
    fViewMenuAction = addMenuButton(tr("View"), QStringLiteral("view-refresh"), viewMenu);
    fViewButton = qobject_cast<QToolButton*>(fToolBar->widgetForAction(fViewMenuAction));

    auto* filterMenu = new QMenu(this);
    // Indexed by object kind, like fFilterActions. The texts are marked for translation here and
    // translated by tr where they are used.
    const char* filterTexts[] = {nullptr,
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Instances"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Variables"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Scripts"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Events"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Media"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Links")};
    for (int kind = otInstance; kind <= otLink; ++kind) {
        // No picture: a ticked item with a picture shows a sunken picture
        // instead of a check mark in most styles.
        QAction* a = filterMenu->addAction(tr(filterTexts[kind]));
        a->setCheckable(true);
        // Every kind starts shown.
        a->setChecked(true);
        fFilterActions[size_t(kind)] = a;
        connect(a, &QAction::triggered, this, GuardedSlot([this](bool) { ApplyFilters(); }));
    }
    fFiltersMenuAction = addMenuButton(tr("Filters"), QStringLiteral("edit-find"), filterMenu);

    auto* columnMenu = new QMenu(this);
    for (int c = 0; c < TLocationModel::ColumnCount; ++c) {
        QAction* a = columnMenu->addAction(fModel->columnHeader(c));
        a->setObjectName(QStringLiteral("TColumnMenuItem%1").arg(c));
        a->setCheckable(true);
        a->setChecked(!VTLocations->isColumnHidden(c));
        fColumnActions[size_t(c)] = a;
        // Uses toggled rather than triggered, so setChecked called from code, as in ConfigureTree,
        // also hides or shows the column.
        connect(a, &QAction::toggled, this, [this, c](bool on) { VTLocations->setColumnHidden(c, !on); });
    }
    fColumnsMenuAction = addMenuButton(tr("Columns"), QStringLiteral("document-properties"), columnMenu);

    fToolBar->addAction(actQuickFilter);
    fQuickFilterEdit = new QLineEdit(fToolBar);
    fQuickFilterEdit->setObjectName(QStringLiteral("edQuickFilter"));
    fQuickFilterEdit->setPlaceholderText(tr("Quick Filter"));
    fQuickFilterEdit->setClearButtonEnabled(true);
    fQuickFilterEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fToolBar->addWidget(fQuickFilterEdit);
    connect(fQuickFilterEdit, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& text) {
                // Non-empty text ticks the quick filter. Clearing the text unticks it, and
                // ApplyFilters then drops the text filter.
                actQuickFilter->setChecked(!text.isEmpty());
                ApplyFilters();
            }));
}

void TfrmViewLocations::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The build happens on the first show. If no proxy exists yet, fBuilt stays false and the next
    // show tries again.
    if (!fBuilt)
        Guarded([this] { actBuildTree(); }, this);
    // A row chosen before the window had its size is brought into view
    // again now that it has.
    if (const QModelIndex current = VTLocations->currentIndex(); current.isValid())
        VTLocations->scrollTo(current);
    scheduleFitNameColumn();
    VTLocations->setFocus();
}

void TfrmViewLocations::scheduleFitNameColumn()
{
    // A request made while one is pending, or after the user has sized the column, is dropped.
    // Many expansions in one pass of the event loop therefore lead to a single fit.
    if (fFitPending || fNameSizedByUser)
        return;
    fFitPending = true;
    // After the tree has laid out the rows that were just opened.
    QTimer::singleShot(0, this, [this] {
        fFitPending = false;
        fitNameColumn();
    });
}

void TfrmViewLocations::fitNameColumn()
{
    if (fNameSizedByUser || VTLocations->isColumnHidden(TLocationModel::colName))
        return;
    // The hint looks at a bounded number of rows around the visible ones.
    const int hint = VTLocations->sizeHintForColumn(TLocationModel::colName);
    if (hint <= 0)
        return;
    // Example: a hint of 150 asks for 158 pixels, which is then held between kNameColumnMin and
    // kNameColumnMax.
    const int width = std::clamp(hint + 8, int(kNameColumnMin), int(kNameColumnMax));
    // When the width is already right, no resize is made, so no sectionResized signal fires.
    if (width == VTLocations->header()->sectionSize(TLocationModel::colName))
        return;
    // The flag is raised while resizeSection emits sectionResized, so the constructor's handler
    // does not take this resize for the user's.
    fFittingName = true;
    VTLocations->header()->resizeSection(TLocationModel::colName, width);
    fFittingName = false;
}

// ------------------------------------------------------------ interfaces

void TfrmViewLocations::MessageSink(const THVTMessage&)
{
    // The model follows the mirror's typed change events by itself, from the
    // first build on.
}

void TfrmViewLocations::SetTreeView(TTreeView TreeView)
{
    QHeaderView* header = VTLocations->header();
    // The sort of the outgoing mode is stored under that mode before fTreeView changes.
    fTreeSorting[size_t(fTreeView)] = {header->sortIndicatorSection(), header->sortIndicatorOrder()};
    // Before the first build there is nothing to save, so an empty state is restored.
    const TTreeState state = fBuilt ? saveTreeState() : TTreeState();
    fTreeView = TreeView;
    const auto [column, order] = fTreeSorting[size_t(fTreeView)];
    header->setSortIndicator(column, order);
    updateViewChecks();
    // The build must come before the restore, because restoreTreeState looks nodes up in the new
    // model.
    actBuildTree();
    restoreTreeState(state);
    scheduleFitNameColumn();
}

TfrmViewLocations::TTreeState TfrmViewLocations::saveTreeState() const
{
    TTreeState state;
    // Group rows are left out of the selection and the current row.
    for (const TLocationNode* n : selectedNodes())
        if (!n->isGroup())
            state.selected.push_back(n->id);
    if (const TLocationNode* current = fModel->nodeFromIndex(VTLocations->currentIndex());
        current && !current->isGroup())
        state.current = current->id;
    // The walk descends only into expanded nodes, so expansion inside a collapsed branch is not
    // recorded. Groups are stored by their group value and objects by id, so both can be found
    // again in a tree built in another mode.
    std::vector<const TLocationNode*> stack{fModel->rootNode()};
    while (!stack.empty()) {
        const TLocationNode* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->children) {
            if (c->children.empty() || !VTLocations->isExpanded(fModel->indexOf(c.get())))
                continue;
            if (c->isGroup())
                state.expandedGroups.push_back(c->group);
            else
                state.expanded.push_back(c->id);
            stack.push_back(c.get());
        }
    }
    return state;
}

void TfrmViewLocations::restoreTreeState(const TTreeState& state)
{
    // Groups are opened first, then objects. Entries with no node in the new tree are skipped.
    for (TNodeGroup g : state.expandedGroups)
        if (TLocationNode* n = fModel->groupNode(g))
            VTLocations->expand(fModel->indexOf(n));
    for (THVTID id : state.expanded)
        if (TLocationNode* n = fModel->nodeOf(id); n && !n->children.empty())
            VTLocations->expand(fModel->indexOf(n));
    QItemSelection selection;
    for (THVTID id : state.selected)
        if (TLocationNode* n = fModel->nodeOf(id)) {
            const QModelIndex i = fModel->indexOf(n);
            selection.select(i, i);
        }
    QItemSelectionModel* sm = VTLocations->selectionModel();
    // A negative current means no current row was stored.
    if (state.current >= 0)
        if (TLocationNode* n = fModel->nodeOf(THVTID(state.current))) {
            const QModelIndex index = fModel->indexOf(n);
            // NoUpdate makes the row current without touching the selection, which is set as a
            // whole at the end.
            sm->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            // The current row stays in sight: its branch opens in the new mode.
            for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
                VTLocations->expand(p);
            VTLocations->scrollTo(index);
        }
    // ClearAndSelect replaces whatever the build left selected, and Rows selects whole rows.
    sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmViewLocations::updateViewChecks()
{
    for (int i = 0; i < 3; ++i)
        fViewActions[size_t(i)]->setChecked(i == int(fTreeView));
    updateModeTexts();
}

QString TfrmViewLocations::TreeViewName(TTreeView mode)
{
    // Any value other than logical or physical is named as the list view.
    switch (mode) {
    case tvLogical:
        return tr("Logical Treeview");
    case tvPhysical:
        return tr("Physical Treeview");
    case tvList:
        break;
    }
    return tr("Listview");
}

void TfrmViewLocations::updateModeTexts()
{
    // Two trees in different modes share their caption; the mode tells
    // them apart.
    const QString mode = TreeViewName(fTreeView);
    // Example: the title "Location Tree" in logical mode gives the tooltip "Location Tree (Logical
    // Treeview)" and the button text "View: Logical Treeview".
    setToolTip(tr("%1 (%2)").arg(windowTitle(), mode));
    // Null until createToolBar has run.
    if (fViewButton)
        fViewButton->setText(tr("View: %1").arg(mode));
}

bool TfrmViewLocations::event(QEvent* event)
{
    // The tooltip names the view for its tab; hovering inside the view
    // shows only the tooltips of what is under the mouse.
    if (event->type() == QEvent::ToolTip) {
        event->accept();
        return true;
    }
    // The base class runs first, so on a title change windowTitle already holds the new text.
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowTitleChange)
        updateModeTexts();
    return result;
}

void TfrmViewLocations::actBuildTree()
{
    // Without a proxy nothing is built and fBuilt stays false.
    if (!HVTProxy())
        return;
    QHeaderView* header = VTLocations->header();
    // Tree modes sort by column 0 and keep only the order. The list mode keeps the header's
    // column.
    if (fTreeView != tvList)
        header->setSortIndicator(0, header->sortIndicatorOrder());
    fModel->setSortOrder(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // build returns the objects that belong at the root but are not there.
    const std::vector<THVTID> misplaced = fModel->build(fTreeView);
    fBuilt = true;
    scheduleFitNameColumn();
    VTLocations->setRootIsDecorated(fTreeView != tvList);
    // Node 0 is the root. Tree modes open it so its children show at once.
    if (TLocationNode* root = fModel->nodeOf(0); root && fTreeView != tvList)
        VTLocations->expand(fModel->indexOf(root));
    // Core, I/O, splitter and configurator instances belong at the root. A
    // failure is shown once; the tree stays usable.
    try {
        // The loop stops at the first failed move, and the remaining objects are tried again on a
        // later build.
        for (THVTID id : misplaced)
            HVT_SetParent(id, 0);
    } catch (const std::exception& e) {
        ShowException(e, this);
    }
}

void TfrmViewLocations::ConfigureTree(TTreeMode mode, TObjectTypes allowed, TVarTypes allowedVars)
{
    // Only tmSelect changes the interface. Any other mode only passes the select flag, switched
    // off, to the model.
    fTreeMode = mode;
    fAllowed = allowed;
    fAllowedVars = allowedVars;
    fModel->setSelectMode(mode == tmSelect, allowed, allowedVars);
    if (mode != tmSelect)
        return;
    VTLocations->setColumnHidden(TLocationModel::colType, true);
    VTLocations->setColumnHidden(TLocationModel::colValue, true);
    // Unticking the items fires toggled, which hides the same columns again, so menu and tree
    // agree.
    fColumnActions[TLocationModel::colType]->setChecked(false);
    fColumnActions[TLocationModel::colValue]->setChecked(false);
    actCreateObject->setVisible(false);
    fViewMenuAction->setVisible(false);
    fFiltersMenuAction->setVisible(false);
    fColumnsMenuAction->setVisible(false);
    VTLocations->setDragEnabled(false);
    VTLocations->setAcceptDrops(false);
    VTLocations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VTLocations->setSelectionMode(QAbstractItemView::SingleSelection);
    // The toolbar goes to the bottom.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->removeWidget(fToolBar);
    layout->addWidget(fToolBar);
    resize(500, 550);
}

void TfrmViewLocations::SetCurrentSelected(THVTID id)
{
    // An unknown id is ignored.
    TLocationNode* node = fModel->nodeOf(id);
    if (!node)
        return;
    focusNode(node);
    // Unlike focusNode alone, this also opens the node itself, so its children show.
    VTLocations->expand(fModel->indexOf(node));
}

void TfrmViewLocations::focusNode(TLocationNode* node)
{
    const QModelIndex index = fModel->indexOf(node);
    // Closed ancestors are opened first, because scrollTo cannot bring a row inside a closed
    // branch into view.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        VTLocations->expand(p);
    VTLocations->scrollTo(index);
    // Clears the old selection and makes this row both current and the only row selected.
    VTLocations->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
}

bool TfrmViewLocations::RevealObject(THVTID ID)
{
    TLocationNode* node = fModel->nodeOf(ID);
    if (!node)
        return false;
    // Checks every row on the path up to the root. Example: a variable under a filtered-out
    // instance returns false, and the selection stays as it was.
    for (TLocationNode* n = node; n && n->parent; n = n->parent)
        if (VTLocations->isRowHidden(n->row, fModel->indexOf(n->parent)))
            return false;
    focusNode(node);
    VTLocations->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TfrmViewLocations::HandleEscape()
{
    // An open editor handles Escape itself. Returning true tells the caller the key is taken.
    if (VTLocations->isEditing())
        return true;
    if (fQuickFilterEdit->hasFocus()) {
        // Clearing fires textChanged, which unticks the quick filter and reapplies the filters.
        fQuickFilterEdit->clear();
        return true;
    }
    // false lets the caller handle Escape its own way.
    return false;
}

// --------------------------------------------------------------- selection

std::vector<TLocationNode*> TfrmViewLocations::selectedNodes() const
{
    std::vector<TLocationNode*> nodes;
    // selectedRows(0) gives one index per fully selected row. Indexes without a node are skipped.
    for (const QModelIndex& i : VTLocations->selectionModel()->selectedRows(0))
        if (TLocationNode* n = fModel->nodeFromIndex(i))
            nodes.push_back(n);
    return nodes;
}

void TfrmViewLocations::selectIds(const std::vector<THVTID>& ids)
{
    // Ids with no node are skipped. The first one found replaces the selection, later ones add to
    // it, and the last one found becomes current. If none is found, the selection stays empty.
    VTLocations->selectionModel()->clearSelection();
    bool first = true;
    for (THVTID id : ids) {
        TLocationNode* n = fModel->nodeOf(id);
        if (!n)
            continue;
        const QModelIndex index = fModel->indexOf(n);
        VTLocations->selectionModel()->setCurrentIndex(
            index, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows);
        first = false;
    }
}

TLocationNode* TfrmViewLocations::singleSelected(bool raiseOnMany) const
{
    const auto nodes = selectedNodes();
    // Raises only when asked to. Otherwise several selected rows give nullptr, just as none does.
    if (nodes.size() > 1 && raiseOnMany)
        Fail(tr("Only one object may be selected for this function!"));
    return nodes.size() == 1 ? nodes.front() : nullptr;
}

// ------------------------------------------------------------------ keys

bool TfrmViewLocations::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    // Only Ctrl, Alt and Shift count, so a keypad flag does not block a match. In normal mode,
    // Shift with any key matches nothing below.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // In select mode, Enter without Ctrl picks and Ctrl+F searches. Every other key returns false,
    // leaving the tree's own handling to run.
    if (fTreeMode == tmSelect) {
        if (enter && !(mods & Qt::ControlModifier)) {
            Guarded([this] { pickSelected(); }, this);
            return true;
        }
        if (key == Qt::Key_F && mods == Qt::ControlModifier) {
            Guarded([this] { SearchID(); }, this);
            return true;
        }
        return false;
    }
    std::function<void()> command;
    if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Delete)
            command = [this] { DeleteSelected(true); };
        else if (enter)
            command = [this] { OpenSelected(); };
    } else if (mods == Qt::ControlModifier) {
        if (enter)
            command = [this] { EditSelected(); };
        else if (key >= Qt::Key_0 && key <= Qt::Key_6) {
            // The range check above keeps the index within 0..6. Example: Ctrl+3 gives kinds[3],
            // which is otScript.
            static const THVTObjectType kinds[] = {otCategory, otInstance, otVariable, otScript,
                                                   otEvent,    otMedia,    otLink};
            const THVTObjectType kind = kinds[key - Qt::Key_0];
            command = [this, kind] { AddObject(kind); };
        } else {
            switch (key) {
            case Qt::Key_C:
                // Ctrl+C copies the ids and also marks the selection for a later paste as a copy.
                command = [this] {
                    CopyObjectIDs();
                    MarkSelection(taCopy);
                };
                break;
            case Qt::Key_X:
                command = [this] { MarkSelection(taCut); };
                break;
            case Qt::Key_L:
                command = [this] { MarkSelection(taLink); };
                break;
            case Qt::Key_V:
                command = [this] { Paste(); };
                break;
            case Qt::Key_E:
                command = [this] { ExecuteSelected(); };
                break;
            case Qt::Key_F:
                command = [this] { SearchID(); };
                break;
            case Qt::Key_R:
                command = [this] { RenameSelected(); };
                break;
            default:
                break;
            }
        }
    } else if (mods == Qt::AltModifier && key == Qt::Key_R) {
        command = [this] { SearchReferences(); };
    }
    // With no command, false lets the tree's own key handling run.
    if (!command)
        return false;
    // The key counts as handled even when the command fails inside Guarded.
    Guarded(command, this);
    return true;
}

void TfrmViewLocations::TypeAhead(QChar c)
{
    // Only letters and digits start a search.
    if (!c.isLetterOrNumber())
        return;
    const QChar wanted = c.toLower();
    auto matches = [&](const TLocationNode* n) {
        // Rows hidden by filters are skipped. The match compares the first character of the name
        // cell, ignoring case.
        if (VTLocations->isRowHidden(n->row, fModel->indexOf(n->parent)))
            return false;
        const QString text = fModel->cellText(n, TLocationModel::colName);
        return !text.isEmpty() && text.at(0).toLower() == wanted;
    };
    TLocationNode* current = fModel->nodeFromIndex(VTLocations->currentIndex());
    // The search runs among the current node's siblings, or the top level when there is no current
    // node.
    const auto& siblings = current ? current->parent->children : fModel->rootNode()->children;
    const int count = int(siblings.size());
    if (count == 0)
        return;
    // Without a current node the first node is tested first.
    const int start = current ? current->row + 1 : 0;
    // Example: with 5 siblings and the current node at row 3, rows 4, 0, 1, 2 and 3 are tried in
    // that order. Pressing the same letter again steps through the matches and wraps around.
    for (int i = 0; i < count; ++i) {
        TLocationNode* n = siblings[size_t((start + i) % count)].get();
        if (matches(n)) {
            focusNode(n);
            return;
        }
    }
}

// ---------------------------------------------------------------- filters

void TfrmViewLocations::ApplyFilters()
{
    TObjectTypes kinds;
    // Categories are kept whatever the menu says; the menu has no item for them.
    kinds.insert(otCategory);
    for (int kind = otInstance; kind <= otLink; ++kind)
        if (fFilterActions[size_t(kind)]->isChecked())
            kinds.insert(THVTObjectType(kind));
    // The text counts only while the quick filter is ticked.
    const QString text = actQuickFilter->isChecked() ? fQuickFilterEdit->text() : QString();
    fModel->setFilter(kinds, text);
    // Without text, expansion is left as it is.
    if (text.isEmpty())
        return;
    // Make the matches visible: open every shown branch, unless that would
    // unfold most of a big tree.
    std::vector<QModelIndex> open;
    std::vector<TLocationNode*> stack{fModel->rootNode()};
    // Collecting stops once more than 5000 branches are gathered, and then none is opened.
    // Example: 4000 shown branches are all opened, while 6000 leave the tree as it was.
    while (!stack.empty() && open.size() <= 5000) {
        TLocationNode* n = stack.back();
        stack.pop_back();
        for (auto& c : n->children)
            if (c->shown && !c->children.empty()) {
                open.push_back(fModel->indexOf(c.get()));
                stack.push_back(c.get());
            }
    }
    if (open.size() <= 5000)
        for (const QModelIndex& i : open)
            VTLocations->expand(i);
}

void TfrmViewLocations::HeaderClicked(int section)
{
    QHeaderView* header = VTLocations->header();
    // The model holds the sort in effect. The indicator is set back to it whenever the click is
    // refused.
    const int oldColumn = fModel->sortColumn();
    const Qt::SortOrder oldOrder = fModel->sortOrder();
    if (fTreeView != tvList) {
        header->setSortIndicator(oldColumn, oldOrder);
        MessageDlg(tr("Sorting is only possible in ListView Mode"), TMsgDlgType::Information, QMessageBox::Ok,
                   this);
        return;
    }
    if (section < 0 || section >= TLocationModel::ColumnCount) {
        header->setSortIndicator(oldColumn, oldOrder);
        MessageDlg(tr("You cannot sort by this column"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // Example: clicking Value while the list is sorted by Value ascending sorts it descending.
    // Clicking another column starts ascending.
    if (section == oldColumn)
        order = oldOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicator(section, order);
    fModel->setSortOrder(section, order);
    fModel->sortAll();
}

// --------------------------------------------------------------- commands

void TfrmViewLocations::OpenSelected()
{
    TLocationNode* node = singleSelected();
    if (!node)
        return;
    // Stored even for a group row, before the group check below.
    fSelected = node->id;
    // In select mode, opening means picking.
    if (fTreeMode == tmSelect) {
        pickSelected();
        return;
    }
    if (node->isGroup())
        return;
    const THVTObject* o = HVTProxy()->GetObject(node->id);
    IMainInterface* main = MainInterface();
    if (!o || !main)
        return;
    switch (o->ObjectType) {
    case otCategory: {
        const QModelIndex index = fModel->indexOf(node);
        // A category opens or closes instead of getting an editor.
        VTLocations->setExpanded(index, !VTLocations->isExpanded(index));
        break;
    }
    case otInstance:
        main->CreateEditInstanceView(node->id);
        break;
    case otVariable:
        // fHitColumn holds the column of the last hit. A hit on the Value cell opens the
        // variable's execute view instead of its editor.
        if (fHitColumn == TLocationModel::colValue)
            main->CreateExecuteVariableView(node->id);
        else
            main->CreateEditVariableView(node->id);
        break;
    case otScript:
        main->CreateEditScriptView(node->id, -1, -1);
        break;
    case otEvent:
        main->CreateEditEventView(node->id);
        break;
    case otLink:
        main->CreateEditLinkView(node->id);
        break;
    case otMedia:
        TMediaOpener::Open(node->id, this);
        break;
    }
}

void TfrmViewLocations::EditSelected()
{
    TLocationNode* node = singleSelected();
    // No selection, a group row or no main interface ends the call without a message.
    if (!node || node->isGroup() || !MainInterface())
        return;
    MainInterface()->CreateEditObjectView(node->id);
}

void TfrmViewLocations::RenameSelected()
{
    const auto nodes = selectedNodes();
    if (nodes.empty()) {
        MessageDlg(tr("No object selected!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    if (nodes.size() > 1) {
        MessageDlg(tr("You can only rename one object at once!"), TMsgDlgType::Information, QMessageBox::Ok,
                   this);
        return;
    }
    // In select mode and on groups the checks above still show their messages, but no edit starts.
    if (fTreeMode == tmSelect || nodes.front()->isGroup())
        return;
    // The name cell is the one edited; the item delegate takes over from here.
    const QModelIndex index = fModel->indexOf(nodes.front(), TLocationModel::colName);
    VTLocations->setCurrentIndex(index);
    VTLocations->edit(index);
}

void TfrmViewLocations::SearchID()
{
    QString value;
    const QString clip = QGuiApplication::clipboard()->text().trimmed();
    // Clipboard text is offered only when it starts with at least five digits. Example: "12345
    // Lamp" is offered whole, and the cut below reads it as 12345.
    if (clip.size() > 4 && std::all_of(clip.begin(), clip.begin() + 5, [](QChar c) { return c.isDigit(); }))
        value = clip;
    for (;;) {
        if (!InputQuery(tr("Search..."), tr("ID:"), value, this))
            return;
        QString text = value.trimmed();
        // Only the first five characters count, so "123456" reads as 12345.
        if (text.size() > 5)
            text = text.left(5);
        bool ok = false;
        const int id = text.toInt(&ok);
        if (!ok) {
            MessageDlg(tr("'%1' is not a valid integer value").arg(text), TMsgDlgType::Warning,
                       QMessageBox::Ok, this);
            // The dialog comes back with the rejected text still in it.
            continue;
        }
        if (id < 0 || id > 65535) {
            MessageDlg(tr("ID is out of range. Allowed Range is 0 to 60000"), TMsgDlgType::Warning,
                       QMessageBox::Ok, this);
            continue;
        }
        TLocationNode* node = fModel->nodeOf(THVTID(id));
        if (!node) {
            MessageDlg(tr("Object could not be found!"), TMsgDlgType::Information, QMessageBox::Ok, this);
            // A missing object ends the search, while a bad entry asks again.
            return;
        }
        // A node the filters hide cannot be shown selected: say why.
        if (!RevealFiltered(node))
            return;
        focusNode(node);
        VTLocations->setFocus();
        return;
    }
}

// ------------------------------------------------------------ select mode

void TfrmViewLocations::pickSelected()
{
    const auto nodes = selectedNodes();
    // More than one selected row raises. No row, a group row or an object the picker does not
    // allow gives a message and no pick.
    if (nodes.size() > 1)
        Fail(tr("Only one object may be selected for this function!"));
    TLocationNode* node = nodes.empty() ? nullptr : nodes.front();
    if (!node || node->isGroup() || !fModel->isAllowed(node->id)) {
        MessageDlg(tr("Selected object is not allowed!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    fSelected = node->id;
    // The signal carries the id, and the dialog holding the view takes it from there.
    Q_EMIT picked(node->id);
}

// ------------------------------------------------------- commands (shared)

void TfrmViewLocations::SetOpenFileHandler(std::function<void(const QString&)> handler)
{
    // Forwards to TMediaOpener, which keeps one handler for every view.
    TMediaOpener::SetOpenFileHandler(std::move(handler));
}

// ---------------------------------------------------------- context menu

QMenu* TfrmViewLocations::contextMenuFor(TLocationNode* node)
{
    auto* menu = new QMenu(this);
    // node is null for a click on empty space, and then every item, the Add menu included, is
    // disabled.
    const bool group = node && node->isGroup();
    TNodeGroup below = TNodeGroup::None;
    // below starts as None and is filled in by isBelowGroup.
    const bool belowGroup = node && fModel->isBelowGroup(node, &below);
    const THVTObject* o = node && !group ? HVTProxy()->GetObject(node->id) : nullptr;
    const int kind = o ? int(o->ObjectType) : -1;
    // plain means a real object row that is not under a group; most Add items need it.
    const bool plain = node && !group && !belowGroup;
    const bool select = fTreeMode == tmSelect;

    auto add = [&](QMenu* m, const QString& text, const char* icon, const QString& keys, bool enabled,
                   std::function<void()> f, bool inSelectMode = false) {
        QAction* a = m->addAction(HVTIcon(QLatin1String(icon)), text);
        if (!keys.isEmpty())
            a->setShortcut(QKeySequence(keys));
        // WidgetShortcut makes the keys appear in the menu. The tree's own keys come from
        // handleKey.
        a->setShortcutContext(Qt::WidgetShortcut);
        // In select mode only items added with inSelectMode stay enabled. Of those below, that is
        // Copy ObjectID alone.
        a->setEnabled(enabled && (!select || inSelectMode));
        connect(a, &QAction::triggered, this, GuardedSlot([f](bool) { f(); }));
        return a;
    };

    QMenu* addMenu = menu->addMenu(HVTIcon(QStringLiteral("list-add")), tr("Add Object"));
    const bool addPlain = plain;
    // On the Media group row, Add Media is the only item that can be enabled. Add Link is refused
    // on a link.
    const QAction* items[] = {
        add(addMenu, tr("Add Category"), "folder", QStringLiteral("Ctrl+0"), addPlain,
            [this] { AddObject(otCategory); }),
        add(addMenu, tr("Add Instance"), "applications-system", QStringLiteral("Ctrl+1"),
            node && !belowGroup && !(group && node->group == TNodeGroup::Media),
            [this] { AddObject(otInstance); }),
        add(addMenu, tr("Add Variable"), "text-x-generic", QStringLiteral("Ctrl+2"), addPlain,
            [this] { AddObject(otVariable); }),
        add(addMenu, tr("Add Script"), "text-x-script", QStringLiteral("Ctrl+3"), addPlain,
            [this] { AddObject(otScript); }),
        add(addMenu, tr("Add Event"), "weather-storm", QStringLiteral("Ctrl+4"), addPlain,
            [this] { AddObject(otEvent); }),
        add(addMenu, tr("Add Media"), "image-x-generic", QStringLiteral("Ctrl+5"),
            addPlain || (group && node->group == TNodeGroup::Media), [this] { AddObject(otMedia); }),
        add(addMenu, tr("Add Link"), "emblem-symbolic-link", QStringLiteral("Ctrl+6"),
            addPlain && kind != otLink, [this] { AddObject(otLink); }),
    };
    // The submenu itself is disabled when none of its items is enabled.
    addMenu->menuAction()->setEnabled(
        std::any_of(std::begin(items), std::end(items), [](const QAction* a) { return a->isEnabled(); }));
    menu->addSeparator();
    QAction* open = add(menu, tr("Open Object"), "document-open", QStringLiteral("Return"),
                        node && !group && kind != otCategory, [this] { OpenSelected(); });
    menu->setDefaultAction(open);
    add(menu, tr("Rename Object"), "document-properties", QStringLiteral("Ctrl+R"), node && !group,
        [this] { RenameSelected(); });
    add(menu, tr("Edit Object"), "document-properties", QStringLiteral("Ctrl+Return"), node && !group,
        [this] { EditSelected(); });
    add(menu, tr("Sort Object"), "view-refresh", QString(), node && !group && node->id != 0,
        [this] { SortSelected(); });

    QAction* separator = menu->addSeparator();
    const bool executable = kind == otInstance || kind == otVariable || kind == otScript || kind == otLink;
    // The label follows the kind: a script reads "Execute script", a link "Jump to source object".
    QString executeText = tr("Execute Object");
    if (kind == otInstance)
        executeText = tr("Test commands");
    else if (kind == otVariable)
        executeText = tr("Modify variable");
    else if (kind == otScript)
        executeText = tr("Execute script");
    else if (kind == otLink)
        executeText = tr("Jump to source object");
    QAction* execute = add(menu, executeText, "media-playback-start", QStringLiteral("Ctrl+E"), executable,
                           [this] { ExecuteSelected(); });
    // Execute and Search references are hidden, not just disabled, when they do not apply, and
    // their separator is hidden with them.
    execute->setVisible(executable);
    const bool referable = o && kind != otCategory;
    QAction* references = add(menu, tr("Search references"), "system-search", QStringLiteral("Alt+R"),
                              referable, [this] { SearchReferences(); });
    references->setVisible(referable);
    separator->setVisible(executable || referable);

    menu->addSeparator();
    add(
        menu, tr("Copy ObjectID"), "edit-copy", QStringLiteral("Ctrl+C"), node && !group,
        [this] { CopyObjectIDs(); }, true);
    menu->addSeparator();
    add(menu, tr("Link Object"), "emblem-symbolic-link", QString(), node && !group && kind != otLink,
        [this] { LinkSelected(); });
    // Duplicating is disabled for id 0 and for anything below the Core group.
    add(menu, tr("Duplicate Object"), "edit-copy", QString(),
        node && !group && below != TNodeGroup::Core && node->id != 0, [this] { DuplicateSelected(); });
    menu->addSeparator();
    // The menu asks the same first question as the Del key: one click must
    // not delete an object unasked.
    add(menu, tr("Delete Object"), "edit-delete", QStringLiteral("Del"), node && !group && node->id != 0,
        [this] { DeleteSelected(true); });
    // The caller shows the menu. It is parented to the view, so it is freed with the view at the
    // latest.
    return menu;
}
