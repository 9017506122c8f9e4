#include "tree/location_delegate.h"

#include "core/rpc_calls.h"
#include "tree/view_locations.h"
#include "viewkit/message_dlg.h"

#include <QLineEdit>

TLocationDelegate::TLocationDelegate(TfrmViewLocations* view) : QStyledItemDelegate(view), fView(view) {}

QWidget* TLocationDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    fView->model()->setEditingId(index.data(TLocationModel::IdRole).toInt());
    return QStyledItemDelegate::createEditor(parent, option, index);
}

namespace {
// The name the editor started with, kept on the editor.
const char* const kStartName = "hvtStartName";
} // namespace

void TLocationDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Filled once: a rename arriving from the server while the user types
    // must not replace the text, nor the name the edit is compared with.
    if (editor->property(kStartName).isValid())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        editor->setProperty(kStartName, edit->text());
}

void TLocationDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QString name = edit->text();
    // An edit that ends without a change (a slow second click, a click
    // elsewhere) sends nothing: writing the old name back could undo a
    // rename someone else made meanwhile.
    if (name == editor->property(kStartName).toString())
        return;
    const int id = index.data(TLocationModel::IdRole).toInt();
    // The new name comes back as a message; nothing changes locally.
    Guarded([&] { HVT_SetName(id, name); }, fView);
}

void TLocationDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::destroyEditor(editor, index);
    fView->model()->setEditingId(-1);
    // Confirming or cancelling re-sorts the tree (the rename may have
    // arrived while the node was held in place).
    Guarded([&] { fView->model()->sortAll(); }, fView);
}

void TLocationDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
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
