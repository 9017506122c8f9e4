#include "tree/view_locations.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tree/image_preview.h"
#include "tree/object_references.h"
#include "tree/sort_objects.h"
#include "tree/tree_icons.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"
#include "viewkit/theme_icon.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

std::function<void(const QString&)>& openFileHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

bool isGroupedInstance(THVTID id)
{
    const THVTInstance* inst = HVTProxy()->GetInstance(id);
    if (!inst)
        return false;
    const THVTModuleType t = inst->ModuleInfo.ModuleType;
    return t == mtCore || t == mtIO || t == mtSplitter || t == mtConfigurator;
}

// The in-place name editor and the cell painting details the model cannot
// express (centred status picture, no value colour on the focused cell).
class TLocationDelegate : public QStyledItemDelegate
{
public:
    TLocationDelegate(TfrmViewLocations* view) : QStyledItemDelegate(view), fView(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        fView->model()->setEditingId(index.data(TLocationModel::IdRole).toInt());
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return;
        const int id = index.data(TLocationModel::IdRole).toInt();
        const QString name = edit->text();
        // The new name comes back as a message; nothing changes locally.
        Guarded([&] { HVT_SetName(id, name); }, fView);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
        fView->model()->setEditingId(-1);
        // Confirming or cancelling re-sorts the tree (the rename may have
        // arrived while the node was held in place).
        Guarded([&] { fView->model()->sortAll(); }, fView);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == TLocationModel::colStatus) {
            option->decorationAlignment = Qt::AlignCenter;
            option->decorationPosition = QStyleOptionViewItem::Top;
            option->features &= ~QStyleOptionViewItem::HasDisplay;
        } else if (index.column() == TLocationModel::colValue && fView->tree()->currentIndex() == index &&
                   fView->tree()->hasFocus()) {
            option->backgroundBrush = Qt::NoBrush;
            option->palette.setBrush(QPalette::Text, fView->palette().brush(QPalette::Text));
        }
    }

private:
    TfrmViewLocations* fView;
};

} // namespace

// =================================================================== tree

TLocationTree::TLocationTree(TfrmViewLocations* view) : QTreeView(view), fView(view)
{
    setObjectName(QStringLiteral("VTLocations"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setAutoExpandDelay(700);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TLocationTree::keyboardSearch(const QString& search)
{
    if (!search.isEmpty())
        fView->TypeAhead(search.back());
}

void TLocationTree::mousePressEvent(QMouseEvent* event)
{
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    QTreeView::mousePressEvent(event);
}

void TLocationTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    fView->fHitColumn = columnAt(event->position().toPoint().x());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    if (fView->fTreeMode == tmSelect)
        Guarded([&] { fView->pickSelected(); }, fView);
    else
        Guarded([&] { fView->OpenSelected(); }, fView);
}

void TLocationTree::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    TLocationNode* node = fView->model()->nodeFromIndex(index);
    if (!node)
        return;
    // The clicked row is selected first when it is not.
    if (!selectionModel()->isRowSelected(index.row(), index.parent()))
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu* menu = fView->contextMenuFor(node);
    menu->exec(event->globalPos());
    menu->deleteLater();
}

void TLocationTree::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState && fView->handleKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

void TLocationTree::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex current = currentIndex();
    if (!fView->model()->canDrag(fView->model()->nodeFromIndex(current)))
        return;
    QTreeView::startDrag(supportedActions);
}

void TLocationTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(TLocationModel::mimeType())) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void TLocationTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    if (!event->isAccepted())
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    bool ok = false;
    if (dropIndicatorPosition() == QAbstractItemView::OnItem && index.isValid()) {
        const std::vector<THVTID> ids = TLocationModel::idsFromMime(event->mimeData());
        Guarded([&] { ok = fView->CanDropOn(ids, fView->model()->nodeFromIndex(index)); }, fView);
    }
    if (ok) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLocationTree::dropEvent(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::vector<THVTID> ids = TLocationModel::idsFromMime(event->mimeData());
    TLocationNode* target = fView->model()->nodeFromIndex(index);
    // Nothing is removed from the model by the drag itself: the server's
    // messages move the nodes.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (target && dropIndicatorPosition() == QAbstractItemView::OnItem)
        Guarded(
            [&] {
                if (fView->CanDropOn(ids, target))
                    fView->DropObjects(ids, target);
            },
            fView);
}

// =================================================================== view

TfrmViewLocations::TfrmViewLocations(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewLocations"));
    setWindowTitle(tr("Location Tree"));
    setWindowIcon(HVTIcon(QStringLiteral("applications-other")));
    resize(700, 600);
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
    for (int visual = 0; visual < TLocationModel::ColumnCount; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    header->resizeSection(TLocationModel::colName, 320);
    header->resizeSection(TLocationModel::colID, 60);
    header->resizeSection(TLocationModel::colType, 110);
    header->resizeSection(TLocationModel::colValue, 130);
    header->resizeSection(TLocationModel::colUpdated, 170);
    header->resizeSection(TLocationModel::colStatus, 26);
    header->resizeSection(TLocationModel::colInfo, 160);
    header->setSectionResizeMode(TLocationModel::colStatus, QHeaderView::Fixed);
    VTLocations->setColumnHidden(TLocationModel::colInfo, true);
    connect(header, &QHeaderView::sectionClicked, this,
            GuardedSlot([this](int section) { HeaderClicked(section); }));

    connect(fModel, &TLocationModel::visibilityChanged, this, [this](const QModelIndex& index, bool hidden) {
        VTLocations->setRowHidden(index.row(), index.parent(), hidden);
    });
    connect(fModel, &TLocationModel::expandRequested, this,
            [this](const QModelIndex& index) { VTLocations->expand(index); });

    createActions();
    createToolBar();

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

void TfrmViewLocations::SetOpenFileHandler(std::function<void(const QString&)> handler)
{
    openFileHandler() = std::move(handler);
}

void TfrmViewLocations::createActions()
{
    actCreateObject = new QAction(HVTIcon(QStringLiteral("list-add")), tr("Add Object"), this);
    actCreateObject->setObjectName(QStringLiteral("actCreateObject"));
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
    connect(actQuickFilter, &QAction::triggered, this, GuardedSlot([this](bool) { ApplyFilters(); }));
}

void TfrmViewLocations::createToolBar()
{
    fToolBar = new QToolBar(this);
    fToolBar->setIconSize(QSize(16, 16));
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fToolBar->addAction(actCreateObject);
    fToolBar->addAction(actSearchID);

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
    const char* viewTexts[] = {QT_TRANSLATE_NOOP("TfrmViewLocations", "Logical Treeview"),
                               QT_TRANSLATE_NOOP("TfrmViewLocations", "Physical Treeview"),
                               QT_TRANSLATE_NOOP("TfrmViewLocations", "Listview")};
    for (int i = 0; i < 3; ++i) {
        QAction* a = viewMenu->addAction(tr(viewTexts[i]));
        a->setCheckable(true);
        a->setChecked(i == int(fTreeView));
        viewGroup->addAction(a);
        fViewActions[size_t(i)] = a;
        connect(a, &QAction::triggered, this, GuardedSlot([this, i](bool) {
                    SetTreeView(TTreeView(i));
                    ApplyFilters();
                }));
    }
    fViewMenuAction = addMenuButton(tr("View"), QStringLiteral("view-refresh"), viewMenu);

    auto* filterMenu = new QMenu(this);
    const char* filterTexts[] = {nullptr,
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Instances"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Variables"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Scripts"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Events"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Media"),
                                 QT_TRANSLATE_NOOP("TfrmViewLocations", "Links")};
    for (int kind = otInstance; kind <= otLink; ++kind) {
        QAction* a = filterMenu->addAction(ObjectKindIcon(kind), tr(filterTexts[kind]));
        a->setCheckable(true);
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
                actQuickFilter->setChecked(!text.isEmpty());
                ApplyFilters();
            }));
}

void TfrmViewLocations::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fBuilt)
        Guarded([this] { actBuildTree(); }, this);
    VTLocations->setFocus();
}

// ------------------------------------------------------------ interfaces

void TfrmViewLocations::MessageSink(const THVTMessage& Msg)
{
    if (!fBuilt)
        return;
    fModel->messageSink(Msg);
}

void TfrmViewLocations::SetTreeView(TTreeView TreeView)
{
    QHeaderView* header = VTLocations->header();
    fTreeSorting[size_t(fTreeView)] = {header->sortIndicatorSection(), header->sortIndicatorOrder()};
    fTreeView = TreeView;
    const auto [column, order] = fTreeSorting[size_t(fTreeView)];
    header->setSortIndicator(column, order);
    updateViewChecks();
    actBuildTree();
}

void TfrmViewLocations::updateViewChecks()
{
    for (int i = 0; i < 3; ++i)
        fViewActions[size_t(i)]->setChecked(i == int(fTreeView));
}

void TfrmViewLocations::actBuildTree()
{
    if (!HVTProxy())
        return;
    QHeaderView* header = VTLocations->header();
    if (fTreeView != tvList)
        header->setSortIndicator(0, header->sortIndicatorOrder());
    fModel->setSortOrder(header->sortIndicatorSection(), header->sortIndicatorOrder());
    const std::vector<THVTID> misplaced = fModel->build(fTreeView);
    fBuilt = true;
    VTLocations->setRootIsDecorated(fTreeView != tvList);
    if (TLocationNode* root = fModel->nodeOf(0); root && fTreeView != tvList)
        VTLocations->expand(fModel->indexOf(root));
    // Core, I/O, splitter and configurator instances belong at the root. A
    // failure is shown once; the tree stays usable.
    try {
        for (THVTID id : misplaced)
            HVT_SetParent(id, 0);
    } catch (const std::exception& e) {
        ShowException(e, this);
    }
}

void TfrmViewLocations::ConfigureTree(TTreeMode mode, TObjectTypes allowed, TVarTypes allowedVars)
{
    fTreeMode = mode;
    fAllowed = allowed;
    fAllowedVars = allowedVars;
    fModel->setSelectMode(mode == tmSelect, allowed, allowedVars);
    if (mode != tmSelect)
        return;
    VTLocations->setColumnHidden(TLocationModel::colType, true);
    VTLocations->setColumnHidden(TLocationModel::colValue, true);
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
    TLocationNode* node = fModel->nodeOf(id);
    if (!node)
        return;
    focusNode(node);
    VTLocations->expand(fModel->indexOf(node));
}

void TfrmViewLocations::focusNode(TLocationNode* node)
{
    const QModelIndex index = fModel->indexOf(node);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        VTLocations->expand(p);
    VTLocations->scrollTo(index);
    VTLocations->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
}

bool TfrmViewLocations::HandleEscape()
{
    if (VTLocations->isEditing())
        return true;
    if (fQuickFilterEdit->hasFocus()) {
        fQuickFilterEdit->clear();
        return true;
    }
    return false;
}

// --------------------------------------------------------------- selection

std::vector<TLocationNode*> TfrmViewLocations::selectedNodes() const
{
    std::vector<TLocationNode*> nodes;
    for (const QModelIndex& i : VTLocations->selectionModel()->selectedRows(0))
        if (TLocationNode* n = fModel->nodeFromIndex(i))
            nodes.push_back(n);
    return nodes;
}

void TfrmViewLocations::selectIds(const std::vector<THVTID>& ids)
{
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
    if (nodes.size() > 1 && raiseOnMany)
        fail(tr("Only one object may be selected for this function!"));
    return nodes.size() == 1 ? nodes.front() : nullptr;
}

THVTID TfrmViewLocations::firstSelectedID() const
{
    const auto nodes = selectedNodes();
    return nodes.empty() ? 0 : nodes.front()->id;
}

// ------------------------------------------------------------------ keys

bool TfrmViewLocations::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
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
            static const THVTObjectType kinds[] = {otCategory, otInstance, otVariable, otScript,
                                                   otEvent,    otMedia,    otLink};
            const THVTObjectType kind = kinds[key - Qt::Key_0];
            command = [this, kind] { AddObject(kind); };
        } else {
            switch (key) {
            case Qt::Key_C:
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
    if (!command)
        return false;
    Guarded(command, this);
    return true;
}

void TfrmViewLocations::TypeAhead(QChar c)
{
    if (!c.isLetterOrNumber())
        return;
    const QChar wanted = c.toLower();
    auto matches = [&](const TLocationNode* n) {
        if (VTLocations->isRowHidden(n->row, fModel->indexOf(n->parent)))
            return false;
        const QString text = fModel->cellText(n, TLocationModel::colName);
        return !text.isEmpty() && text.at(0).toLower() == wanted;
    };
    TLocationNode* current = fModel->nodeFromIndex(VTLocations->currentIndex());
    const auto& siblings = current ? current->parent->children : fModel->rootNode()->children;
    const int count = int(siblings.size());
    if (count == 0)
        return;
    // Without a current node the first node is tested first.
    const int start = current ? current->row + 1 : 0;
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
    kinds.insert(otCategory);
    for (int kind = otInstance; kind <= otLink; ++kind)
        if (fFilterActions[size_t(kind)]->isChecked())
            kinds.insert(THVTObjectType(kind));
    const QString text = actQuickFilter->isChecked() ? fQuickFilterEdit->text() : QString();
    fModel->setFilter(kinds, text);
    if (text.isEmpty())
        return;
    // Make the matches visible: open every shown branch, unless that would
    // unfold most of a big tree.
    std::vector<QModelIndex> open;
    std::vector<TLocationNode*> stack{fModel->rootNode()};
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
    if (section == oldColumn)
        order = oldOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicator(section, order);
    fModel->setSortOrder(section, order);
    fModel->sortAll();
}

// --------------------------------------------------------------- commands

void TfrmViewLocations::AddObject(THVTObjectType kind)
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    const auto nodes = selectedNodes();
    TLocationNode* first = nodes.empty() ? nullptr : nodes.front();
    const THVTID parent = first ? first->id : 0;
    switch (kind) {
    case otCategory:
        main->CreateAddCategoryView(parent);
        break;
    case otVariable:
        main->CreateAddVariableView(parent);
        break;
    case otScript:
        main->CreateAddScriptView(parent);
        break;
    case otMedia:
        main->CreateAddMediaView(parent, mtImage, false);
        break;
    case otLink:
        main->CreateAddLinkView(parent, 0);
        break;
    case otEvent:
        if (!first || first->isGroup() || !HVTProxy()->GetObject(first->id))
            fail(tr("Object cannot have an event"));
        main->CreateAddEventView(etTrigger, first->id, false);
        break;
    case otInstance: {
        QString filter;
        if (first) {
            switch (first->group) {
            case TNodeGroup::Core:
                filter = tr("(Core)");
                break;
            case TNodeGroup::IO:
                filter = tr("(I/O)");
                break;
            case TNodeGroup::Splitter:
                filter = tr("(Splitter)");
                break;
            case TNodeGroup::Configurator:
                filter = tr("(Configurator)");
                break;
            default:
                break;
            }
        }
        main->CreateAddInstanceView(filter.isEmpty() ? parent : 0, filter);
        break;
    }
    }
}

void TfrmViewLocations::OpenSelected()
{
    TLocationNode* node = singleSelected();
    if (!node)
        return;
    fSelected = node->id;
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
        VTLocations->setExpanded(index, !VTLocations->isExpanded(index));
        break;
    }
    case otInstance:
        main->CreateEditInstanceView(node->id);
        break;
    case otVariable:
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
        openMedia(node->id);
        break;
    }
}

void TfrmViewLocations::openMedia(THVTID id)
{
    const THVTMedia* record = HVTProxy()->GetMedia(id);
    if (!record)
        return;
    const THVTMedia media = *record; // the record may go while a box is open
    const THVTMedia* m = &media;
    switch (m->MediaType) {
    case mtStream:
    case mtChart:
        if (auto& edit = TMainExtensions::instance().EditMedia)
            edit(this, id);
        else
            MessageDlg(tr("This function is not available in this build."), TMsgDlgType::Information,
                       QMessageBox::Ok, this);
        return;
    case mtForm:
        if (m->MediaFile.contains(QStringLiteral(".bin"))) {
            MainInterface()->CreateEditDashboard(id);
            return;
        }
        break;
    case mtDocument: {
        QByteArray content;
        {
            TStatusGuard busy;
            content = QByteArray::fromBase64(
                RPCResultToText(CallRPC(QStringLiteral("HVT_GetMediaContent"), nlohmann::json::array({id})))
                    .toLatin1());
        }
        // A private file with a unique name (keeping the extension so the
        // desktop picks the right program); removed when the console ends.
        const QString suffix = QFileInfo(m->MediaFile).suffix();
        auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/halvetra-XXXXXX") +
                                            (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix),
                                        qApp);
        if (!file->open()) {
            const QString error = file->errorString();
            delete file;
            fail(error);
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file->write(content);
        file->close();
        const QString path = file->fileName();
        if (openFileHandler())
            openFileHandler()(path);
        else
            OpenURL(QUrl::fromLocalFile(path).toString());
        return;
    }
    case mtImage: {
        QImage image;
        {
            TStatusGuard busy;
            if (!m->IsAvailable)
                fail(tr("Cannot create preview if image file is not available!"));
            const QByteArray bytes = QByteArray::fromBase64(
                RPCResultToText(CallRPC(QStringLiteral("HVT_GetMediaContent"), nlohmann::json::array({id})))
                    .toLatin1());
            const QString ext = QFileInfo(m->MediaFile).suffix().toLower();
            const char* format = ext == QLatin1String("jpg")   ? "JPG"
                                 : ext == QLatin1String("gif") ? "GIF"
                                 : ext == QLatin1String("png") ? "PNG"
                                                               : "BMP";
            if (!image.loadFromData(bytes, format) && !image.loadFromData(bytes))
                fail(tr("The image could not be read."));
        }
        TfrmImagePreview preview(image, this);
        ExecModal(preview);
        return;
    }
    default:
        break;
    }
    MessageDlg(tr("Only images can be previewed"), TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmViewLocations::EditSelected()
{
    TLocationNode* node = singleSelected();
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
    if (fTreeMode == tmSelect || nodes.front()->isGroup())
        return;
    const QModelIndex index = fModel->indexOf(nodes.front(), TLocationModel::colName);
    VTLocations->setCurrentIndex(index);
    VTLocations->edit(index);
}

void TfrmViewLocations::collectSubtree(const TLocationNode* node, std::vector<THVTID>& out) const
{
    // Each child's own subtree before the child, in node order.
    for (const auto& c : node->children) {
        collectSubtree(c.get(), out);
        if (!c->isGroup())
            out.push_back(c->id);
    }
}

void TfrmViewLocations::deleteObject(THVTID id)
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    if (!o)
        return;
    switch (o->ObjectType) {
    case otCategory:
        HVT_DeleteCategory(id);
        break;
    case otInstance:
        HVT_DeleteInstance(id);
        break;
    case otVariable:
        HVT_DeleteVariable(id);
        break;
    case otScript:
        HVT_DeleteScript(id, false);
        break;
    case otEvent:
        HVT_DeleteEvent(id);
        break;
    case otMedia:
        HVT_DeleteMedia(id, false);
        break;
    case otLink:
        HVT_DeleteLink(id);
        break;
    }
}

void TfrmViewLocations::DeleteSelected(bool askSingle)
{
    // Everything about the selection is read before the first question: the
    // boxes run the event loop, and messages may change the tree meanwhile.
    const auto nodes = selectedNodes();
    if (nodes.empty()) {
        MessageDlg(tr("No object selected!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    std::vector<THVTID> ids;
    for (const TLocationNode* n : nodes)
        if (std::find(ids.begin(), ids.end(), n->id) == ids.end())
            ids.push_back(n->id);
    // Group nodes stand for the root as well.
    const bool root =
        std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) { return n->id == 0; });
    const bool statusVariable = std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) {
        const THVTObject* o = HVTProxy()->GetObject(n->id);
        return o && o->ObjectType == otVariable && o->ObjectIsReadOnly;
    });
    const bool children =
        std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) { return !n->children.empty(); });
    const size_t count = nodes.size();

    auto yes = [this](const QString& text) {
        return MessageDlg(text, TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                          QMessageBox::No) == QMessageBox::Yes;
    };
    if (count > 1) {
        if (!yes(tr("You have selected more than one object. Continue?")))
            return;
    } else if (askSingle && !yes(tr("Do you really want to delete this object?"))) {
        return;
    }
    if (root) {
        MessageDlg(tr("Cannot delete root!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    if (statusVariable && !yes(tr("Deleting status variables is not recommended. Those variables will be "
                                  "recreated on each Halvetra startup. Continue?")))
        return;
    if (children && !yes(tr("Selected objects have child objects, which will be deleted aswell. Continue?")))
        return;

    // The order is fixed before the first call: each subtree as shown now,
    // deepest first, the selected object last.
    std::vector<THVTID> order;
    for (THVTID id : ids) {
        const TLocationNode* n = fModel->nodeOf(id);
        if (!n || std::find(order.begin(), order.end(), id) != order.end())
            continue;
        collectSubtree(n, order);
        order.push_back(id);
    }
    VTLocations->selectionModel()->clearSelection();
    std::vector<THVTID> done;
    for (THVTID id : order) {
        if (std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        deleteObject(id);
    }
}

void TfrmViewLocations::MarkSelection(TTreeAction action)
{
    const auto nodes = selectedNodes();
    if ((action == taCut || action == taLink) && nodes.empty())
        return;
    fTreeActionIDs.clear();
    for (const TLocationNode* n : nodes)
        fTreeActionIDs.push_back(n->id);
    fTreeAction = action;
    for (THVTID id : fTreeActionIDs) {
        if (id == 0) {
            fTreeActionIDs.clear();
            fTreeAction = taNone;
            fail(tr("Cannot copy/cut/duplicate special categories"));
        }
        if (isGroupedInstance(id)) {
            fTreeActionIDs.clear();
            break;
        }
    }
    if (fTreeActionIDs.empty())
        fTreeAction = taNone;
}

bool TfrmViewLocations::objectBelow(THVTID id, THVTID ancestor) const
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    for (int guard = 0; o && o->ObjectID != 0 && guard < 65536; ++guard) {
        if (o->ParentID == ancestor)
            return true;
        o = HVTProxy()->GetObject(o->ParentID);
    }
    return false;
}

void TfrmViewLocations::duplicateInto(THVTID id, THVTID newParent)
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    if (!o)
        return;
    bool recursive = false;
    const bool plainChild = std::any_of(o->ChildrenIDs.begin(), o->ChildrenIDs.end(), [](THVTID c) {
        const THVTObject* child = HVTProxy()->GetObject(c);
        return child && child->ObjectIdent.isEmpty();
    });
    if (plainChild)
        recursive = MessageDlg(tr("Selected object has child objects. Do you want to duplicate recursively?"),
                               TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                               QMessageBox::No) == QMessageBox::Yes;
    CallRPC(QStringLiteral("UC_DuplicateObject"),
            nlohmann::json::array({CoreModuleIDs().UtilsControlID, id, newParent, recursive}));
}

void TfrmViewLocations::createLink(THVTID target, THVTID parent)
{
    const THVTObject* o = HVTProxy()->GetObject(target);
    const QString name = o ? o->ObjectName : QString();
    const int link = HVT_CreateLink();
    HVT_SetLinkTargetID(link, target);
    HVT_SetParent(link, parent);
    HVT_SetName(link, name);
}

void TfrmViewLocations::Paste()
{
    if (fTreeAction == taNone || fTreeActionIDs.empty())
        return;
    const auto nodes = selectedNodes();
    if (nodes.empty())
        return;
    const THVTID target = nodes.front()->id;
    const std::vector<THVTID> marks = fTreeActionIDs;
    switch (fTreeAction) {
    case taCopy: {
        TStatusGuard busy;
        for (THVTID id : marks) {
            THVTID parent = target;
            if (id == target)
                if (const THVTObject* o = HVTProxy()->GetObject(target))
                    parent = o->ParentID;
            duplicateInto(id, parent);
        }
        break;
    }
    case taCut: {
        if (const THVTObject* t = HVTProxy()->GetObject(target); t && t->ObjectType == otLink)
            return;
        for (THVTID id : marks) {
            if (id == target)
                fail(tr("Cannot assign self as a parent object"));
            if (objectBelow(target, id))
                fail(tr("Cannot assign a parent object to his child"));
        }
        std::vector<THVTID> moving;
        for (THVTID id : marks)
            if (std::none_of(marks.begin(), marks.end(),
                             [&](THVTID other) { return other != id && objectBelow(id, other); }))
                moving.push_back(id);
        TStatusGuard busy;
        for (THVTID id : moving)
            HVT_SetParent(id, target);
        break;
    }
    case taLink: {
        TStatusGuard busy;
        for (THVTID id : marks)
            createLink(id, target);
        break;
    }
    case taNone:
        break;
    }
}

void TfrmViewLocations::DuplicateSelected()
{
    // Ids, not nodes: the picker runs the event loop.
    std::vector<THVTID> ids;
    for (const TLocationNode* n : selectedNodes())
        ids.push_back(n->id);
    if (ids.empty() || !MainInterface())
        return;
    THVTID picked = fSelected;
    if (!MainInterface()->CreateSelectTree(TObjectTypes{}, TVarTypes{}, picked))
        return;
    fSelected = picked;
    for (THVTID id : ids)
        duplicateInto(id, picked);
}

void TfrmViewLocations::LinkSelected()
{
    // Ids, not nodes: the picker runs the event loop.
    std::vector<THVTID> ids;
    for (const TLocationNode* n : selectedNodes())
        ids.push_back(n->id);
    if (ids.empty() || !MainInterface())
        return;
    THVTID picked = fSelected;
    if (!MainInterface()->CreateSelectTree(TObjectTypes{}, TVarTypes{}, picked))
        return;
    fSelected = picked;
    for (THVTID id : ids)
        createLink(id, picked);
}

void TfrmViewLocations::CopyObjectIDs()
{
    QStringList lines;
    for (const TLocationNode* n : selectedNodes()) {
        QString path;
        try {
            path = HVTProxy()->GetLocation(n->id);
        } catch (const std::exception& e) {
            path = QString::fromUtf8(e.what());
        }
        path.remove(QStringLiteral("]*/"));
        lines << QString::number(n->id) + QLatin1Char(' ') + QStringLiteral("/*[") + path +
                     QStringLiteral("]*/");
    }
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral(",\r\n")));
}

void TfrmViewLocations::ExecuteSelected()
{
    TLocationNode* node = singleSelected();
    if (!node || node->isGroup())
        return;
    const THVTObject* o = HVTProxy()->GetObject(node->id);
    if (!o || !MainInterface())
        return;
    switch (o->ObjectType) {
    case otInstance:
        MainInterface()->CreateExecuteInstanceView(node->id);
        break;
    case otVariable:
        MainInterface()->CreateExecuteVariableView(node->id);
        break;
    case otScript: {
        QString output;
        {
            TStatusGuard busy;
            output = RPCResultToText(CallRPC(QStringLiteral("HVT_RunScriptWaitEx"),
                                             nlohmann::json::array({node->id, {{"SENDER", "Execute"}}})));
        }
        if (!output.trimmed().isEmpty()) {
            static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
            output.remove(tags);
            ShowMessage(output, this);
        }
        break;
    }
    case otLink:
        if (const THVTLink* l = HVTProxy()->GetLink(node->id))
            if (TLocationNode* target = fModel->nodeOf(l->TargetID))
                focusNode(target);
        break;
    default:
        break;
    }
}

void TfrmViewLocations::SortSelected()
{
    const auto nodes = selectedNodes();
    if (nodes.empty())
        return;
    std::vector<THVTID> siblings;
    for (const auto& c : nodes.front()->parent->children)
        if (!c->isGroup() && HVTProxy()->GetObject(c->id))
            siblings.push_back(c->id);
    TfrmSortObjects dialog(siblings, this);
    ExecModal(dialog);
}

void TfrmViewLocations::SearchID()
{
    QString value;
    const QString clip = QGuiApplication::clipboard()->text().trimmed();
    if (clip.size() > 4 && std::all_of(clip.begin(), clip.begin() + 5, [](QChar c) { return c.isDigit(); }))
        value = clip;
    for (;;) {
        if (!InputQuery(tr("Search..."), tr("ID:"), value, this))
            return;
        QString text = value.trimmed();
        if (text.size() > 5)
            text = text.left(5);
        bool ok = false;
        const int id = text.toInt(&ok);
        if (!ok) {
            MessageDlg(tr("'%1' is not a valid integer value").arg(text), TMsgDlgType::Warning,
                       QMessageBox::Ok, this);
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
            return;
        }
        focusNode(node);
        VTLocations->setFocus();
        return;
    }
}

void TfrmViewLocations::SearchReferences()
{
    TLocationNode* node = singleSelected();
    if (!node || node->isGroup())
        return;
    nlohmann::json result;
    {
        TStatusGuard busy;
        result = CallRPC(QStringLiteral("UC_FindReferences"),
                         nlohmann::json::array({CoreModuleIDs().UtilsControlID, node->id}));
    }
    std::vector<TObjectReference> refs;
    if (result.is_array())
        for (const auto& item : result) {
            if (!item.is_object())
                continue;
            TObjectReference r;
            r.ObjectID = THVTID(item.value("ObjectID", 0));
            r.LineNumber = item.value("LineNumber", 0);
            r.LineContent = QString::fromStdString(item.value("LineContent", std::string()));
            refs.push_back(r);
        }
    if (refs.empty()) {
        MessageDlg(tr("No references found!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    TfrmObjectReferences dialog(refs, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TLocationNode* target = fModel->nodeOf(dialog.SelectedID());
    if (!target)
        return;
    bool hidden = false;
    for (const TLocationNode* n = target; n && n != fModel->rootNode(); n = n->parent)
        hidden = hidden || !n->shown;
    if (hidden) {
        if (MessageDlg(
                tr("Your current quick filter hides the desired object. Do you want to disable the quick "
                   "filter to properly highlight the object?"),
                TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, this,
                QMessageBox::No) != QMessageBox::Yes)
            return;
        actQuickFilter->setChecked(false);
        ApplyFilters();
    }
    focusNode(target);
    VTLocations->setFocus();
}

// ------------------------------------------------------------ select mode

void TfrmViewLocations::pickSelected()
{
    const auto nodes = selectedNodes();
    if (nodes.size() > 1)
        fail(tr("Only one object may be selected for this function!"));
    TLocationNode* node = nodes.empty() ? nullptr : nodes.front();
    if (!node || node->isGroup() || !fModel->isAllowed(node->id)) {
        MessageDlg(tr("Selected object is not allowed!"), TMsgDlgType::Information, QMessageBox::Ok, this);
        return;
    }
    fSelected = node->id;
    Q_EMIT picked(node->id);
}

// ---------------------------------------------------------- drag and drop

bool TfrmViewLocations::CanDropOn(const std::vector<THVTID>& ids, const TLocationNode* target)
{
    if (ids.empty() || !target || fTreeMode != tmDefault || fTreeView == tvList)
        return false;
    const THVTObject* t = HVTProxy()->GetObject(target->id);
    if (!t || t->ObjectType == otLink)
        return false;
    for (THVTID id : ids) {
        const TLocationNode* dragged = fModel->nodeOf(id);
        if (dragged && (dragged == target || fModel->isBelow(target, dragged)))
            return false;
    }
    if (fTreeView == tvPhysical && target->id != 0) {
        const std::pair<int, int> key{ids.front(), target->id};
        if (key != fCompatKey) {
            fCompatKey = key;
            fCompatible = false;
            fCompatible = HVT_IsInstanceCompatible(ids.front(), target->id);
        }
        return fCompatible;
    }
    return true;
}

void TfrmViewLocations::DropObjects(const std::vector<THVTID>& ids, const TLocationNode* target)
{
    fCompatKey = {-1, -1};
    const THVTID targetID = target->id;
    if (fTreeView == tvLogical) {
        std::vector<THVTID> moving;
        for (THVTID id : ids)
            if (std::none_of(ids.begin(), ids.end(),
                             [&](THVTID other) { return other != id && objectBelow(id, other); }))
                moving.push_back(id);
        for (THVTID id : moving)
            HVT_SetParent(id, targetID);
    } else if (fTreeView == tvPhysical) {
        for (THVTID id : ids) {
            const THVTInstance* inst = HVTProxy()->GetInstance(id);
            if (!inst)
                continue;
            if (targetID == 0) {
                HVT_DisconnectInstance(id);
                continue;
            }
            if (inst->ConnectionID != 0)
                HVT_DisconnectInstance(id);
            HVT_ConnectInstance(id, targetID);
        }
    }
}

// ---------------------------------------------------------- context menu

QMenu* TfrmViewLocations::contextMenuFor(TLocationNode* node)
{
    auto* menu = new QMenu(this);
    const bool group = node && node->isGroup();
    TNodeGroup below = TNodeGroup::None;
    const bool belowGroup = node && fModel->isBelowGroup(node, &below);
    const THVTObject* o = node && !group ? HVTProxy()->GetObject(node->id) : nullptr;
    const int kind = o ? int(o->ObjectType) : -1;
    const bool plain = node && !group && !belowGroup;
    const bool select = fTreeMode == tmSelect;

    auto add = [&](QMenu* m, const QString& text, const char* icon, const QString& keys, bool enabled,
                   std::function<void()> f, bool inSelectMode = false) {
        QAction* a = m->addAction(HVTIcon(QLatin1String(icon)), text);
        if (!keys.isEmpty())
            a->setShortcut(QKeySequence(keys));
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(enabled && (!select || inSelectMode));
        connect(a, &QAction::triggered, this, GuardedSlot([f](bool) { f(); }));
        return a;
    };

    QMenu* addMenu = menu->addMenu(HVTIcon(QStringLiteral("list-add")), tr("Add Object"));
    const bool addPlain = plain;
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
    add(menu, tr("Duplicate Object"), "edit-copy", QString(),
        node && !group && below != TNodeGroup::Core && node->id != 0, [this] { DuplicateSelected(); });
    menu->addSeparator();
    // The menu asks the same first question as the Del key: one click must
    // not delete an object unasked.
    add(menu, tr("Delete Object"), "edit-delete", QStringLiteral("Del"), node && !group && node->id != 0,
        [this] { DeleteSelected(true); });
    return menu;
}
