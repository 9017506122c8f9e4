/*
 * Keeps an icon combo box and a name field in step. The combo holds "(None)", the built-in icons,
 * "Transparent" and "(Custom)". Picking a real entry writes its name into the field, and "(None)"
 * clears it. Typing selects the entry whose name matches regardless of case, with an empty field
 * selecting "(None)" and an unmatched name selecting "(Custom)". fSyncing stops each handler from
 * re-entering the other. The preview label shows only real list entries. "More?" hands the current
 * text to the skin-icon browser.
 */
#include "dialogs/icon_selector.h"

#include "dialogs/icon_select_ex.h"
#include "resources/object_icons.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Preview edge length in pixels; the label is 8 pixels larger to leave room for its frame.
constexpr int kPreview = 32;
}

TfrmIconSelector::TfrmIconSelector(const QString& icon, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmIconSelector"));
    setWindowTitle(tr("Icon Selector"));

    cbIcons = new QComboBox(this);
    cbIcons->setObjectName(QStringLiteral("cbIcons"));
    cbIcons->setMaxVisibleItems(16);
    // A scrolling list of that many rows rather than a popup over the whole
    // screen, as some styles show one.
    cbIcons->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    cbIcons->setIconSize(QSize(16, 16));
    // "(None)", the built-in names, "Transparent" once more, "(Custom)".
    cbIcons->addItem(tr("(None)"));
    // Each built-in entry carries its name both as display text and as item data.
    for (const QString& name : BuiltInObjectIconNames())
        cbIcons->addItem(ObjectIcon(name), name, name);
    cbIcons->addItem(ObjectIcon(QStringLiteral("Transparent")), QStringLiteral("Transparent"),
                     QStringLiteral("Transparent"));
    cbIcons->addItem(tr("(Custom)"));

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(kPreview + 8, kPreview + 8);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFrameShape(QFrame::StyledPanel);

    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    btnMore = new QPushButton(tr("More?"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(cbIcons, 1);
    top->addWidget(imgPreview);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(btnMore);
    auto* form = new QFormLayout;
    form->addRow(tr("Icon:"), top);
    form->addRow(tr("Name:"), nameRow);

    auto* buttons = new QDialogButtonBox(this);
    btnHelp = buttons->addButton(QDialogButtonBox::Help);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(cbIcons, &QComboBox::currentIndexChanged, this, [this](int index) { listChanged(index); });
    connect(edName, &QLineEdit::textChanged, this, [this](const QString& text) { textChanged(text); });
    connect(btnMore, &QPushButton::clicked, this, [this] { Guarded([this] { MoreIcons(); }, this); });
    connect(btnHelp, &QPushButton::clicked, this, [] { OpenURL(IconOverviewURL()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    edName->setText(icon);
    textChanged(icon); // the list follows the preset text even when it is empty
    resize(380, 160);
}

QString TfrmIconSelector::IconName() const
{
    return edName->text();
}

QString TfrmIconSelector::IconOverviewURL()
{
    // The help page path is appended to the vendor documentation base.
    return VendorDocumentationURL() + QStringLiteral("appendix/icons/");
}

void TfrmIconSelector::MoreIcons()
{
    // The browser is seeded with the current text; an accepted but empty choice leaves the text
    // untouched.
    TfrmIconSelectEx browser(edName->text(), this);
    if (ExecModal(browser) == QDialog::Accepted && !browser.IconName().isEmpty())
        edName->setText(browser.IconName());
}

void TfrmIconSelector::listChanged(int index)
{
    // Set while the other handler is updating, so a programmatic index change does not write back
    // into the text.
    if (fSyncing)
        return;
    // The last index is "(Custom)", which never overwrites the text the user typed.
    const int last = cbIcons->count() - 1;
    fSyncing = true;
    // Index 0 is "(None)" and empties the field; index -1 (no item) changes nothing.
    if (index == 0)
        edName->clear();
    else if (index > 0 && index < last)
        edName->setText(cbIcons->itemText(index));
    fSyncing = false;
    showPreview(index > 0 && index < last ? cbIcons->itemText(index) : QString());
}

void TfrmIconSelector::textChanged(const QString& text)
{
    if (fSyncing)
        return;
    // Falls back to "(Custom)" when no real entry matches.
    int match = cbIcons->count() - 1; // "(Custom)"
    if (text.isEmpty()) {
        match = 0;
    } else {
        // Skips "(None)" and "(Custom)"; the loop stops at the first case-insensitive match, so
        // the earliest of equal names wins.
        for (int i = 1; i < cbIcons->count() - 1; ++i)
            if (cbIcons->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                match = i;
                break;
            }
    }
    // Guarded so listChanged does not rewrite the text with the entry's spelling, e.g. typed
    // "folder" stays "folder" even if the entry reads "Folder".
    fSyncing = true;
    cbIcons->setCurrentIndex(match);
    fSyncing = false;
    showPreview(match > 0 && match < cbIcons->count() - 1 ? cbIcons->itemText(match) : QString());
}

void TfrmIconSelector::showPreview(const QString& name)
{
    if (name.isEmpty())
        imgPreview->clear();
    else
        imgPreview->setPixmap(ObjectIcon(name).pixmap(kPreview, kPreview));
}
