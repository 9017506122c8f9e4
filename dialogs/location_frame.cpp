/*
 * An embeddable form holds the settings shared by objects. The setters fill it, the getters read
 * it back, and ApplyCommonSettings sends them to the server for a given id. The location is kept
 * as an id in fLocation, and the read-only field only shows its text. Description line breaks are
 * turned into "\n" for the editor and restored on read by the convention SetDescription recorded.
 * The icon preview follows edIcon's text, and the Ident row stays hidden until SetIdent receives a
 * non-empty value.
 */
#include "dialogs/location_frame.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "dialogs/icon_selector.h"
#include "resources/object_icons.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The optional extra widget comes first, the field takes the stretch, and the button comes last;
// zero margins line the row up with plain form fields.
QWidget* row(QWidget* parent, QWidget* field, QWidget* button, QWidget* extra = nullptr)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (extra)
        layout->addWidget(extra);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return box;
}

} // namespace

TfrmLocationFrame::TfrmLocationFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmLocationFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    form->addRow(tr("Name:"), edName);

    edLocation = new QLineEdit(this);
    edLocation->setObjectName(QStringLiteral("edLocation"));
    edLocation->setReadOnly(true);
    btnSelectLocation = new QPushButton(tr("Select"), this);
    btnSelectLocation->setObjectName(QStringLiteral("btnSelectLocation"));
    btnSelectLocation->setAutoDefault(false);
    form->addRow(tr("Location:"), row(this, edLocation, btnSelectLocation));

    lblIdent = new QLabel(tr("Ident:"), this);
    edIdent = new QLineEdit(this);
    edIdent->setObjectName(QStringLiteral("edIdent"));
    edIdent->setReadOnly(true);
    form->addRow(lblIdent, edIdent);
    lblIdent->setVisible(false);
    edIdent->setVisible(false);

    mmDescription = new QPlainTextEdit(this);
    mmDescription->setObjectName(QStringLiteral("mmDescription"));
    mmDescription->setTabChangesFocus(true);
    // Room for five text lines plus 12 pixels for frame and margins.
    mmDescription->setFixedHeight(mmDescription->fontMetrics().lineSpacing() * 5 + 12);
    form->addRow(tr("Description:"), mmDescription);
    layout->addLayout(form);

    auto* visual = new QGroupBox(tr("Visual options"), this);
    auto* visualForm = new QFormLayout(visual);
    edIcon = new QLineEdit(visual);
    edIcon->setObjectName(QStringLiteral("edIcon"));
    auto* iconPreview = new QLabel(visual);
    iconPreview->setFixedSize(20, 20);
    iconPreview->setAlignment(Qt::AlignCenter);
    btnSelectIcon = new QPushButton(tr("Select"), visual);
    btnSelectIcon->setObjectName(QStringLiteral("btnSelectIcon"));
    btnSelectIcon->setAutoDefault(false);
    visualForm->addRow(tr("Icon:"), row(visual, edIcon, btnSelectIcon, iconPreview));
    chkVisible = new QCheckBox(tr("Show object"), visual);
    chkVisible->setObjectName(QStringLiteral("chkVisible"));
    chkVisible->setChecked(true);
    visualForm->addRow(tr("Visibility:"), chkVisible);
    chkEnabled = new QCheckBox(tr("Enable object"), visual);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    chkEnabled->setChecked(true);
    visualForm->addRow(tr("Usability:"), chkEnabled);
    layout->addWidget(visual);
    layout->addStretch(1);

    connect(edIcon, &QLineEdit::textChanged, iconPreview,
            [iconPreview](const QString& text) { iconPreview->setPixmap(ObjectIcon(text).pixmap(16, 16)); });
    connect(btnSelectLocation, &QPushButton::clicked, this,
            [this] { Guarded([this] { SelectLocation(); }, this); });
    connect(btnSelectIcon, &QPushButton::clicked, this, [this] { Guarded([this] { SelectIcon(); }, this); });
    // Runs SetLocation(0) so the location field shows text from the start, "None" when there is no
    // proxy.
    SetLocation(0);
}

void TfrmLocationFrame::SetLocation(THVTID id)
{
    fLocation = id;
    const THVTSOAPProxy* proxy = HVTProxy();
    // Without a proxy the text falls back to "None" for id 0 and to the bare number otherwise.
    edLocation->setText(proxy ? proxy->GetLocation(id) : (id == 0 ? tr("None") : QString::number(id)));
    edLocation->setCursorPosition(0);
}

void TfrmLocationFrame::SetName(const QString& name)
{
    edName->setText(name);
}

void TfrmLocationFrame::SetDescription(const QString& description)
{
    const bool lf = description.contains(QLatin1Char('\n'));
    const bool cr = description.contains(QLatin1Char('\r'));
    // Examples: "a\nb" gives LF, "a\rb" gives CR, "a\r\nb" gives CRLF; text with no breaks, or
    // with mixed breaks, also gives CRLF.
    fLineBreak = lf && !cr ? TLineBreak::LF : cr && !lf ? TLineBreak::CR : TLineBreak::CRLF;
    QString text = description;
    // "\r\n" must be replaced before lone "\r", or each pair would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmDescription->setPlainText(text);
}

void TfrmLocationFrame::SetIcon(const QString& icon)
{
    edIcon->setText(icon);
}

void TfrmLocationFrame::SetHidden(bool hidden)
{
    chkVisible->setChecked(!hidden);
}

void TfrmLocationFrame::SetDisabled(bool disabled)
{
    chkEnabled->setChecked(!disabled);
}

void TfrmLocationFrame::SetIdent(const QString& ident)
{
    edIdent->setText(ident);
    // Label and field are shown or hidden together.
    lblIdent->setVisible(!ident.isEmpty());
    edIdent->setVisible(!ident.isEmpty());
}

QString TfrmLocationFrame::Name() const
{
    return edName->text();
}

QString TfrmLocationFrame::Description() const
{
    QString text = mmDescription->toPlainText();
    switch (fLineBreak) {
    case TLineBreak::LF:
        break;
    case TLineBreak::CR:
        text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        break;
    case TLineBreak::CRLF:
        // Example: with CRLF, the editor text "a\nb" is returned as "a\r\nb".
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        break;
    }
    return text;
}

QString TfrmLocationFrame::Icon() const
{
    return edIcon->text();
}

bool TfrmLocationFrame::Hidden() const
{
    return !chkVisible->isChecked();
}

bool TfrmLocationFrame::Disabled() const
{
    return !chkEnabled->isChecked();
}

void TfrmLocationFrame::SelectLocation()
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    THVTID id = fLocation;
    // id goes in as the current parent and is applied only when the picker returns true; with no
    // main interface nothing changes.
    if (main->CreateSelectTree(TObjectTypes{}, TVarTypes{}, id))
        SetLocation(id);
}

void TfrmLocationFrame::SelectIcon()
{
    TfrmIconSelector selector(edIcon->text(), this);
    // An accepted result replaces the text even when the chosen name is empty.
    if (ExecModal(selector) == QDialog::Accepted)
        edIcon->setText(selector.IconName());
}

void ApplyCommonSettings(THVTID id, const TfrmLocationFrame& frame)
{
    // One server call per setting: the name first, then the parent, description, icon, hidden and
    // disabled flags.
    HVT_SetName(id, frame.Name());
    HVT_SetParent(id, frame.Location());
    HVT_SetInfo(id, frame.Description());
    HVT_SetIcon(id, frame.Icon());
    HVT_SetHidden(id, frame.Hidden());
    HVT_SetDisabled(id, frame.Disabled());
}
