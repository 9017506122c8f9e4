/*
 * Builds the Expert Options dialog from a fixed table of server option names, with one spin box or
 * check box per entry, and moves their values between these controls and the server. The
 * constructor turns the table into rows in table order. The first non-spontaneous show reads every
 * row through LoadOptions, and OK writes every row through SaveOptions without closing the dialog.
 */
#include "settings/expert_options.h"

#include "core/rpc_calls.h"
#include "viewkit/busy.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// One table entry: the option's server name, its untranslated caption, and whether it is a switch
// shown as a check box (true) or a number shown as a spin box (false).
struct TOptionSpec
{
    const char* Option;
    const char* Caption;
    bool Check;
};

// The order is the order of reading and writing.
const TOptionSpec kOptions[] = {
    {"BackupCount", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Backup Count:"), false},
    {"LogfileCount", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Logfile Count:"), false},
    {"SaveInterval", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Save Interval:"), false},
    {"ThreadCount", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Thread Count:"), false},
    {"ThreadQueueLimit", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Thread Queue Limit:"), false},
    {"MessageRingBufferSize", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Message Ring Buffer Size:"), false},
    {"ArchiveRecordLimit", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Archive Record Limit"), false},
    {"LogfileVerbose", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Logfile Verbose:"), true},
    {"VariableWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Variable Watch:"), true},
    {"ScriptWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Script Watch:"), true},
    {"MessageQueueWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "MessageQueue Watch:"), true},
    {"SettingsWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Settings Watch:"), true},
    {"ConnectWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Connect Watch:"), true},
    {"DiscoveryWatch", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Discovery Watch:"), true},
    {"CompatibilityRequired", QT_TRANSLATE_NOOP("TfrmExpertOptions", "Compatibility Functions:"), true},
};

} // namespace

TfrmExpertOptions::TfrmExpertOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmExpertOptions"));
    setWindowTitle(tr("Expert Options"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(
        CreateDialogHeader(tr("Expert Options"), tr("Kernel limits and diagnostic switches"), this));

    auto* form = new QFormLayout;
    form->setContentsMargins(10, 4, 10, 4);
    // Each entry yields one TOptionRow with exactly one of Number and Check set, so the null
    // pointer tells which kind the row is.
    for (const TOptionSpec& spec : kOptions) {
        TOptionRow row;
        row.Option = QLatin1String(spec.Option);
        if (spec.Check) {
            row.Check = new QCheckBox(this);
            row.Check->setObjectName(QStringLiteral("chk") + row.Option);
            form->addRow(tr(spec.Caption), row.Check);
        } else {
            // The server decides which values it accepts; the field only
            // keeps to what the wire's integer can carry.
            row.Number = new QSpinBox(this);
            row.Number->setObjectName(QStringLiteral("ed") + row.Option);
            // The spin box clamps a loaded value to 0 through the int maximum, so a negative value
            // read from the server is shown as 0 and later written as 0.
            row.Number->setRange(0, std::numeric_limits<int>::max());
            row.Number->setValue(0);
            form->addRow(tr(spec.Caption), row.Number);
        }
        fRows.push_back(row);
    }
    layout->addLayout(form);

    auto* hint = new QLabel(tr("Usually these options do not need to be changed."), this);
    hint->setContentsMargins(10, 4, 10, 0);
    layout->addWidget(hint);
    lblDocumentation =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(VendorDocumentationURL() + QStringLiteral("reference/expert-options/"),
                            tr("See Documentation")),
                   this);
    lblDocumentation->setContentsMargins(10, 0, 10, 4);
    lblDocumentation->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Activating the link passes the URL to OpenURLOrTell.
    connect(lblDocumentation, &QLabel::linkActivated, this, [](const QString& url) { OpenURLOrTell(url); });
    layout->addWidget(lblDocumentation);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(buttons);
    // OK saves and stays open (a restart of the server applies the options).
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The confirmation appears only when Guarded returns true for the save; the dialog stays
        // open either way.
        if (Guarded([this] { SaveOptions(); }, this))
            MessageDlg(tr("Saved. Please restart Halvetra to apply all changes!"), TMsgDlgType::Information,
                       QMessageBox::Ok, this);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmExpertOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // so only the first show the application requests loads. fLoaded is set before loading, so a
    // load that fails is not retried on a later show.
    if (!fLoaded && !event->spontaneous()) {
        fLoaded = true;
        Guarded([this] { LoadOptions(); }, this);
    }
}

void TfrmExpertOptions::LoadOptions()
{
    // Set here too, so calling LoadOptions directly before the dialog is shown keeps showEvent
    // from loading a second time.
    fLoaded = true;
    TStatusGuard busy;
    for (TOptionRow& row : fRows) {
        // One server call per option, in table order. Any nonzero value checks a box, so both 1
        // and -1 read as on.
        const int value = HVT_GetOption(row.Option);
        if (row.Check)
            row.Check->setChecked(value != 0);
        else
            row.Number->setValue(value);
    }
}

void TfrmExpertOptions::SaveOptions()
{
    TStatusGuard busy;
    for (const TOptionRow& row : fRows)
        HVT_SetOption(row.Option, row.Check ? (row.Check->isChecked() ? -1 : 0) : row.Number->value());
}

QSpinBox* TfrmExpertOptions::NumberFor(const QString& option) const
{
    // Linear search by server name. Returns null for an unknown name, and also for a switch, whose
    // row has no spin box.
    for (const TOptionRow& row : fRows)
        if (row.Option == option)
            return row.Number;
    return nullptr;
}

QCheckBox* TfrmExpertOptions::CheckFor(const QString& option) const
{
    // Returns null for a numeric option, whose row has no check box.
    for (const TOptionRow& row : fRows)
        if (row.Option == option)
            return row.Check;
    return nullptr;
}
