/*
 * A dialog with one non-editable combo box and OK/Cancel buttons. The caller fills it through
 * SetItems and, after acceptance, reads SelectedItem or SelectedIndex. Its height is fixed to the
 * layout's hint, while its width can still change.
 */
#include "dialogs/item_selector.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmItemSelector::TfrmItemSelector(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmItemSelector"));
    setWindowTitle(tr("Item Selector"));
    cbItems = new QComboBox(this);
    cbItems->setObjectName(QStringLiteral("cbItems"));
    cbItems->setEditable(false);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbItems);
    layout->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, sizeHint().height());
    // Fixing the height to the hint leaves only the width resizable.
    setFixedHeight(sizeHint().height());
}

void TfrmItemSelector::SetItems(const QStringList& items, const QString& selected)
{
    cbItems->clear();
    cbItems->addItems(items);
    const int index = cbItems->findText(selected);
    // A missing selection falls back to the first item. An empty list gives -1, so SelectedIndex
    // returns -1 and SelectedItem returns empty text.
    cbItems->setCurrentIndex(index >= 0 ? index : (items.isEmpty() ? -1 : 0));
}

QString TfrmItemSelector::SelectedItem() const
{
    return cbItems->currentText();
}

int TfrmItemSelector::SelectedIndex() const
{
    return cbItems->currentIndex();
}
