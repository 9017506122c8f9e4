/*
 * Shows the server's log messages as rows in a tree view backed by TMessageLogModel, with a
 * toolbar for pausing, clearing, a row limit, auto-scroll, kind filters and a wildcard quick
 * filter, plus a row menu whose keys are handled by an event filter. A message enters through
 * MessageSink and is dropped unless it is a logged kind, logging is on and its kind's filter is
 * checked. While the proxy reports a batch in progress, messages wait in fPending and go in
 * together when the batch ends. Both paths end in addRows, which appends, schedules one scroll and
 * trims to the limit.
 */
#include "monitor/view_message.h"

#include "core/hvt_soap_proxy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"
#include "viewkit/theme_icon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Uses the theme icon of that name, with a bundled resource under :/monitor/icons/ as the
// fallback.
QIcon monitorIcon(const char* themeName, const char* fallback)
{
    return ThemeIcon(QString::fromLatin1(themeName),
                     QStringLiteral(":/monitor/icons/") + QString::fromLatin1(fallback));
}

// Kind colours everywhere except where the list shows its focus: the focused
// cell keeps the list's background, the focused row the list's text colour.
class TMessageDelegate : public QStyledItemDelegate
{
public:
    explicit TMessageDelegate(QTreeView* view) : QStyledItemDelegate(view), fView(view) {}

protected:
    // Only the row holding the current index changes. Its text goes back to the list's own colour,
    // and in its current cell the background brush is emptied so the list's background shows.
    // Every other row keeps the colours the model gives it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex current = fView->currentIndex();
        if (!current.isValid() || current.row() != index.row())
            return;
        option->palette.setColor(QPalette::Text, fView->palette().color(QPalette::Text));
        if (current.column() == index.column())
            option->backgroundBrush = QBrush();
    }

private:
    QTreeView* fView;
};

// The four kinds that make up the "Status Messages" filter. Both kindWanted and filterTriggered
// use this set.
bool isStatusKind(int kind)
{
    return kind == KL_SUCCESS || kind == KL_NOTIFY || kind == KL_WARNING || kind == KL_ERROR;
}

} // namespace

TfrmViewMessage::TfrmViewMessage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewMessage"));
    setWindowTitle(tr("Message View"));
    setWindowIcon(monitorIcon("utilities-terminal", "utilities_terminal.svg"));

    fModel = new TMessageLogModel(this);
    vtMessages = new QTreeView(this);
    vtMessages->setObjectName(QStringLiteral("vtMessages"));
    vtMessages->setModel(fModel);
    vtMessages->setItemDelegate(new TMessageDelegate(vtMessages));
    vtMessages->setRootIsDecorated(false);
    vtMessages->setItemsExpandable(false);
    vtMessages->setUniformRowHeights(false); // multi-line messages are taller
    vtMessages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    vtMessages->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = vtMessages->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    const QFontMetrics fm(font());
    // The date column is as wide as the text of a sample time plus "MMM" as slack, so it follows
    // the font and the date format. The sender column gets sixteen widths of 'M'.
    header->resizeSection(TMessageLogModel::colDateTime,
                          fm.horizontalAdvance(LogDateTimeText(1700000000) + QStringLiteral("MMM")));
    header->resizeSection(TMessageLogModel::colSender, fm.horizontalAdvance(QLatin1Char('M')) * 16);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbMain->setIconSize(QSize(16, 16));
    actStart = tbMain->addAction(monitorIcon("media-playback-start", "start.svg"), tr("Start"));
    actStop = tbMain->addAction(monitorIcon("media-playback-stop", "stop.svg"), tr("Stop"));
    actClear = tbMain->addAction(monitorIcon("edit-clear", "clear.svg"), tr("Clear"));
    tbMain->addSeparator();
    actLimit = tbMain->addAction(monitorIcon("view-limit", "limit.svg"), tr("Limit Messages"));
    actLimit->setCheckable(true);
    actLimit->setChecked(true);
    actAutoScroll = tbMain->addAction(monitorIcon("go-bottom", "autoscroll.svg"), tr("AutoScroll"));
    actAutoScroll->setCheckable(true);
    actAutoScroll->setChecked(true);

    auto* filters = new QMenu(this);
    actFilterStatus = filters->addAction(tr("Status Messages"));
    actFilterCustom = filters->addAction(tr("Custom Messages"));
    actFilterVerbose = filters->addAction(tr("Verbose Messages"));
    // Each filter action passes itself to filterTriggered, so one handler can tell which kind was
    // switched.
    for (QAction* a : {actFilterStatus, actFilterCustom, actFilterVerbose}) {
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this,
                [this, a](bool checked) { Guarded([&] { filterTriggered(a, checked); }, this); });
    }
    btnFilters = new QToolButton(tbMain);
    btnFilters->setObjectName(QStringLiteral("btnFilters"));
    btnFilters->setText(tr("Filters"));
    btnFilters->setIcon(monitorIcon("view-filter", "filter.svg"));
    btnFilters->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnFilters->setPopupMode(QToolButton::InstantPopup);
    btnFilters->setMenu(filters);
    tbMain->addWidget(btnFilters);
    tbMain->addSeparator();
    actQuickFilter = tbMain->addAction(monitorIcon("edit-find", "quickfilter.svg"), tr("Quick Filter"));
    actQuickFilter->setCheckable(true);
    edQuickFilter = new QLineEdit(tbMain);
    edQuickFilter->setObjectName(QStringLiteral("edQuickFilter"));
    edQuickFilter->setClearButtonEnabled(true);
    // "*" + text + "*" must stay within the matcher's 255 characters.
    edQuickFilter->setMaxLength(253);
    edQuickFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tbMain->addWidget(edQuickFilter);

    pmRow = new QMenu(this);
    actOpen = pmRow->addAction(tr("Open"));
    actOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actExpand = pmRow->addAction(tr("Expand"));
    actExpand->setShortcut(QKeySequence(Qt::Key_Space));
    actExpand->setCheckable(true);
    pmRow->addSeparator();
    actCopy = pmRow->addAction(monitorIcon("edit-copy", "copy.svg"), tr("Copy"));
    actCopy->setShortcut(QKeySequence::Copy);
    // The keys are handled by the list itself (eventFilter), so they act only
    // while it has the focus; the menu just shows them.
    for (QAction* a : {actOpen, actExpand, actCopy})
        a->setShortcutContext(Qt::WidgetShortcut);
    vtMessages->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(vtMessages, 1);

    // A single-shot timer with zero interval fires after control returns to the event loop. All
    // rows appended before that share one scrollToBottom.
    fScrollTimer = new QTimer(this);
    fScrollTimer->setSingleShot(true);
    fScrollTimer->setInterval(0);
    connect(fScrollTimer, &QTimer::timeout, vtMessages, &QTreeView::scrollToBottom);

    connect(actStart, &QAction::triggered, this, [this] { setLogging(true); });
    connect(actStop, &QAction::triggered, this, [this] { setLogging(false); });
    connect(actClear, &QAction::triggered, this, [this] { fModel->clear(); });
    connect(actLimit, &QAction::triggered, this,
            [this](bool checked) { Guarded([&] { limitTriggered(checked); }, this); });
    connect(actAutoScroll, &QAction::triggered, this,
            [this](bool checked) { Guarded([&] { autoScrollTriggered(checked); }, this); });
    connect(actQuickFilter, &QAction::triggered, this,
            [this] { Guarded([&] { applyQuickFilter(); }, this); });
    connect(edQuickFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { Guarded([&] { quickFilterTextChanged(text); }, this); });
    connect(actOpen, &QAction::triggered, this, [this] { Guarded([&] { OpenRow(); }, this); });
    connect(actExpand, &QAction::triggered, this, [this] { Guarded([&] { ExpandRow(); }, this); });
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([&] { CopyRows(); }, this); });
    connect(vtMessages, &QTreeView::doubleClicked, this, [this] { Guarded([&] { OpenRow(); }, this); });
    connect(vtMessages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Guarded([&] { showRowMenu(pos); }, this); });
    // Keyboard use needs the states too, not only the context menu.
    connect(vtMessages->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateRowActions(); });
    connect(fModel, &QAbstractItemModel::modelReset, this, [this] { UpdateRowActions(); });

    // Starts with logging on, so Start is disabled and Stop enabled.
    setLogging(true);
    UpdateRowActions();
    resize(720, 300);

    // Registering as a change listener is what delivers batchBegun and batchEnded. The destructor
    // removes the same proxy.
    fProxy = HVTProxy();
    if (fProxy)
        fProxy->AddChangeListener(this);
}

TfrmViewMessage::~TfrmViewMessage()
{
    if (fProxy)
        fProxy->RemoveChangeListener(this);
}

void TfrmViewMessage::batchBegun()
{
    fInBatch = true;
}

void TfrmViewMessage::batchEnded()
{
    // The flag is cleared before the queue is shown, so any message after this point goes straight
    // to addRows.
    fInBatch = false;
    Guarded([&] { showPending(); }, this);
}

void TfrmViewMessage::showPending()
{
    // The queue is moved out and then cleared, because a moved-from vector is not guaranteed to be
    // empty.
    std::vector<THVTMessage> pending = std::move(fPending);
    fPending.clear();
    if (pending.empty())
        return;
    // Rows the limit would delete right after their arrival are never made.
    size_t first = 0;
    // Example: the limit is 1000 and 1500 messages are waiting, so first is 500 and only the last
    // 1000 become rows. The trim in addRows still removes older rows already in the model.
    if (actLimit->isChecked() && pending.size() > static_cast<size_t>(fLimit))
        first = pending.size() - static_cast<size_t>(fLimit);
    std::vector<TLogRow> rows;
    rows.reserve(pending.size() - first);
    for (size_t i = first; i < pending.size(); ++i)
        rows.push_back(TLogRow::fromMessage(pending[i]));
    addRows(std::move(rows));
}

void TfrmViewMessage::addRows(std::vector<TLogRow> rows)
{
    // One row goes through append, where a negative index counts as not shown. Several rows go
    // through appendRows, which returns how many were shown. Nothing is scrolled if none became
    // visible.
    const int shown = rows.size() == 1 ? (fModel->append(std::move(rows.front())) >= 0 ? 1 : 0)
                                       : fModel->appendRows(std::move(rows));
    if (shown > 0 && actAutoScroll->isChecked() && !fScrollTimer->isActive())
        fScrollTimer->start(); // one scroll per burst of messages
    if (actLimit->isChecked())
        fModel->trimTo(static_cast<size_t>(fLimit));
}

bool TfrmViewMessage::kindWanted(int kind) const
{
    // A kind outside the verbose, custom and four status kinds is never wanted.
    if (kind == KL_MESSAGE)
        return actFilterVerbose->isChecked();
    if (kind == KL_CUSTOM)
        return actFilterCustom->isChecked();
    return isStatusKind(kind) && actFilterStatus->isChecked();
}

void TfrmViewMessage::MessageSink(const THVTMessage& Msg)
{
    // The checks run in a fixed order: a logged kind, logging switched on, then the kind filter. A
    // message dropped here is not kept anywhere, so resuming does not bring it back.
    if (!IsLoggedKind(Msg.Message) || !fLogging || !kindWanted(Msg.Message))
        return;
    if (fInBatch) {
        // The message is copied, because it is only turned into a row when the batch ends.
        fPending.push_back(Msg);
        return;
    }
    std::vector<TLogRow> row;
    row.push_back(TLogRow::fromMessage(Msg));
    addRows(std::move(row));
}

void TfrmViewMessage::setLogging(bool on)
{
    fLogging = on;
    actStart->setEnabled(!on);
    actStop->setEnabled(on);
}

void TfrmViewMessage::limitTriggered(bool checked)
{
    // Unchecking just switches the limit off. Rows already present stay.
    if (!checked)
        return;
    QString value = QString::number(fLimit);
    // The prompt starts with the current limit. Cancelling unchecks the action, so the limit is
    // off.
    if (!InputQuery(tr("Count"), tr("Count"), value, this)) {
        actLimit->setChecked(false);
        return;
    }
    bool ok = false;
    const int limit = value.trimmed().toInt(&ok);
    // On invalid or negative input the action stays checked and fLimit keeps its old value. Zero
    // is accepted, and trimTo(0) then empties the list.
    if (!ok)
        throw std::runtime_error(tr("'%1' is not a valid integer value").arg(value).toStdString());
    if (limit < 0)
        throw std::runtime_error(tr("The count must be zero or more.").toStdString());
    fLimit = limit;
    fModel->trimTo(static_cast<size_t>(fLimit));
    // Re-checks auto-scroll, the counterpart of autoScrollTriggered, which turns the limit off.
    actAutoScroll->setChecked(true);
}

void TfrmViewMessage::autoScrollTriggered(bool checked)
{
    // Turning auto-scroll back on has no side effect.
    if (checked)
        return;
    actLimit->setChecked(false);
    MessageDlg(
        tr("Disabling autoscroll automatically disables the record limitation. Please reenable it soon "
           "to avoid unwanted memory consumption."),
        TMsgDlgType::Information, QMessageBox::Ok, this);
}

void TfrmViewMessage::filterTriggered(QAction* item, bool checked)
{
    if (checked)
        return; // new messages of these kinds come in again; old ones stay gone
    // Unchecking removes the existing rows of that kind. The last branch covers actFilterStatus
    // and removes all four status kinds.
    if (item == actFilterVerbose)
        fModel->removeKinds([](int k) { return k == KL_MESSAGE; });
    else if (item == actFilterCustom)
        fModel->removeKinds([](int k) { return k == KL_CUSTOM; });
    else
        fModel->removeKinds(isStatusKind);
}

void TfrmViewMessage::quickFilterTextChanged(const QString& text)
{
    // Typing text switches the quick filter on, and clearing the text switches it off, which also
    // drops the model filter.
    actQuickFilter->setChecked(!text.isEmpty());
    applyQuickFilter();
}

void TfrmViewMessage::applyQuickFilter()
{
    if (!actQuickFilter->isChecked()) {
        fModel->setFilter({});
        return;
    }
    // Both the typed text and the row text are lowercased, so matching ignores case. Example:
    // "Err" becomes "*err*" and matches sender "Kernel" with message "Error 5", because
    // "kernel|error 5" contains "err". Only the first 255 characters of the joined text are
    // searched.
    const QString pattern = QLatin1Char('*') + edQuickFilter->text().toLower() + QLatin1Char('*');
    fModel->setFilter([pattern](const TLogRow& row) {
        return MatchesWildcard((row.Sender + QLatin1Char('|') + row.Message).left(255).toLower(), pattern);
    });
}

int TfrmViewMessage::currentRow() const
{
    // Returns -1 when there is no current index, or when the current row was deselected (for
    // example by Ctrl+click). Row commands then do nothing.
    const QModelIndex current = vtMessages->currentIndex();
    if (!current.isValid() || !vtMessages->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void TfrmViewMessage::UpdateRowActions()
{
    const int row = currentRow();
    bool canOpen = false, isLong = false, expanded = false;
    if (row >= 0) {
        const TLogRow& r = fModel->row(row);
        // Open is enabled only for a non-zero sender that the proxy knows as an instance,
        // variable, script or event, the four types OpenRow can open.
        if (r.SenderID != 0 && HVTProxy()) {
            THVTSOAPProxy* proxy = HVTProxy();
            canOpen = proxy->GetInstance(r.SenderID) || proxy->GetVariable(r.SenderID) ||
                      proxy->GetScript(r.SenderID) || proxy->GetEvent(r.SenderID);
        }
        isLong = r.isLong();
        // Expand is checked only for a long row that is not collapsed.
        expanded = isLong && !r.Collapsed;
    }
    actOpen->setEnabled(canOpen);
    actExpand->setEnabled(isLong);
    actExpand->setChecked(expanded);
    actCopy->setEnabled(row >= 0);
}

void TfrmViewMessage::showRowMenu(const QPoint& pos)
{
    const QModelIndex index = vtMessages->indexAt(pos);
    if (index.isValid()) {
        QItemSelectionModel* sel = vtMessages->selectionModel();
        // Right-clicking an unselected row selects that row alone. Right-clicking a row already
        // selected keeps a multi-row selection and only moves the current index. On empty space
        // the selection is left unchanged.
        const auto flags = sel->isRowSelected(index.row(), QModelIndex())
                               ? QItemSelectionModel::NoUpdate
                               : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        sel->setCurrentIndex(index, flags);
    }
    // The states are refreshed before the popup, because the click may have changed the current
    // row.
    UpdateRowActions();
    pmRow->popup(vtMessages->viewport()->mapToGlobal(pos));
}

bool TfrmViewMessage::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is handled as well as KeyPress, so these keys can be claimed before any
    // window-wide shortcut sees them.
    if (watched != vtMessages ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* command = nullptr;
    // Copy matches the platform's copy sequence with its own modifiers. Return, Enter and Space
    // count only with no modifier or the keypad modifier, which keypad Enter carries.
    if (key->matches(QKeySequence::Copy))
        command = actCopy;
    else if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            command = actOpen;
        else if (key->key() == Qt::Key_Space)
            command = actExpand;
    }
    if (!command)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // ours, not a window-wide shortcut's
        return true;
    }
    // Like a double click, the key runs the command even where the menu
    // would show it disabled (Open then says when the object is gone).
    Guarded(
        [&] {
            if (command == actOpen)
                OpenRow();
            else if (command == actExpand)
                ExpandRow();
            else
                CopyRows();
        },
        this);
    // The key is consumed, so the tree's own handling of Space or Return does not run as well.
    return true;
}

void TfrmViewMessage::OpenRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // A sender ID of 0 means the row has no object to open.
    const THVTID id = fModel->row(row).SenderID;
    if (id == 0)
        return;
    THVTSOAPProxy* proxy = HVTProxy();
    const THVTObject* object = proxy ? proxy->GetObject(id) : nullptr;
    if (!object) {
        MessageDlg(tr("Object #%1 is not available anymore!").arg(id), TMsgDlgType::Information,
                   QMessageBox::Ok, this);
        return;
    }
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    // Each object type opens its own view, and scripts open with both extra arguments 0. Any other
    // type does nothing.
    switch (object->ObjectType) {
    case otInstance:
        main->CreateEditInstanceView(id);
        break;
    case otVariable:
        main->CreateExecuteVariableView(id);
        break;
    case otScript:
        main->CreateEditScriptView(id, 0, 0);
        break;
    case otEvent:
        main->CreateEditEventView(id);
        break;
    default:
        break;
    }
}

void TfrmViewMessage::ExpandRow()
{
    const int row = currentRow();
    if (row < 0 || !fModel->row(row).isLong())
        return;
    // Refreshed afterwards so the Expand check mark follows the toggle.
    fModel->toggleCollapsed(row);
    UpdateRowActions();
}

void TfrmViewMessage::CopyRows()
{
    // selectedRows returns indexes in selection order. They are sorted by row number so the
    // clipboard follows the order of the list.
    QModelIndexList rows = vtMessages->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : rows) {
        const TLogRow& r = fModel->row(index.row());
        lines << r.DateTime + QStringLiteral(" | ") + r.Sender + QStringLiteral(" | ") + r.Message;
    }
    // Lines are "time | sender | text", joined by newlines with none after the last one.
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}
