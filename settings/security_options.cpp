/*
 * Two dialogs for switching the server's data encryption on or off behind a security password.
 * TfrmSecurityOptions reads the server's mode bits once, when it is first shown, and mirrors them
 * into four check boxes. Its one button reads "Enable" when the mode is zero or below and
 * "Disable" otherwise. ChangeSecurity builds the mode from the checked boxes (or uses zero to turn
 * encryption off), asks for a password through a modal TfrmSecurityPassword and passes both to
 * HVT_SetSecurity. After enabling, the dialog closes and Terminate runs; after disabling, Refresh
 * reads the mode again.
 */
#include "settings/security_options.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/console_context.h"
#include "viewkit/dialog_header.h"
#include "viewkit/message_dlg.h"
#include "viewkit/status_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Bits of the server's security mode. Each check box maps to one bit, so the mode is their OR; for
// example, encrypted passwords plus hardware locking give 1 | 128 = 129.
enum TSecurityBit
{
    sbEncryptPasswords = 1,
    sbEncryptSettings = 2,
    sbEncryptScripts = 4,
    sbHardwareLocking = 128
};

} // namespace

// Builds the prompt. With confirm false, edRepeat stays null and Confirm checks only that the
// entry is not empty.
TfrmSecurityPassword::TfrmSecurityPassword(const QString& caption, bool confirm, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSecurityPassword"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Password"), edPassword);
    if (confirm) {
        edRepeat = new QLineEdit(this);
        edRepeat->setObjectName(QStringLiteral("edRepeat"));
        edRepeat->setEchoMode(QLineEdit::Password);
        form->addRow(tr("Repeat password"), edRepeat);
    }
    layout->addLayout(form);
    lblMismatch = new QLabel(this);
    SetStatusTextColour(lblMismatch, TStatusTone::Error);
    lblMismatch->hide();
    layout->addWidget(lblMismatch);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnOK->setDefault(true);
    layout->addWidget(buttons);
    // OK goes through Confirm instead of straight to accept, so an empty or mismatched entry keeps
    // the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, sizeHint().height());
}

QString TfrmSecurityPassword::Password() const
{
    return edPassword->text();
}

// Accepts only a non-empty password that, when a repeat field exists, equals it exactly. Otherwise
// it shows the reason in lblMismatch, clears the repeat field and selects the first entry for
// retyping. For example, "abc" and "abd" give the mismatch note and an empty repeat field.
void TfrmSecurityPassword::Confirm()
{
    QString problem;
    if (edPassword->text().isEmpty())
        problem = tr("Please enter a password.");
    else if (edRepeat && edRepeat->text() != edPassword->text())
        problem = tr("The two passwords do not match. Please type them again.");
    if (problem.isEmpty()) {
        accept();
        return;
    }
    lblMismatch->setText(problem);
    lblMismatch->show();
    if (edRepeat)
        edRepeat->clear();
    edPassword->selectAll();
    edPassword->setFocus();
}

TfrmSecurityOptions::TfrmSecurityOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSecurityOptions"));
    setWindowTitle(tr("Security Options"));
    // The default quits through a zero-delay timer, so the exit happens only after the click
    // handler and its message box have returned to the event loop.
    Terminate = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(CreateDialogHeader(tr("Security Options"),
                                         tr("Encrypt the server's data with a security password"), this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    chkEncryptPasswords = new QCheckBox(tr("Encrypt passwords"), this);
    chkEncryptSettings = new QCheckBox(tr("Encrypt settings"), this);
    chkEncryptScripts = new QCheckBox(tr("Encrypt scripts"), this);
    chkHardwareLocking = new QCheckBox(tr("Use hardware locking"), this);
    for (QCheckBox* box : {chkEncryptPasswords, chkEncryptSettings, chkEncryptScripts, chkHardwareLocking})
        body->addWidget(box);
    layout->addLayout(body);
    auto* buttons = new QDialogButtonBox(this);
    btnChange = buttons->addButton(tr("Enable"), QDialogButtonBox::AcceptRole);
    btnClose = buttons->addButton(QDialogButtonBox::Close);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(buttons);
    // ChangeSecurity runs inside Guarded with this dialog passed along; a failed server call
    // rethrown by ChangeSecurity ends up there.
    connect(btnChange, &QPushButton::clicked, this, [this] { Guarded([this] { ChangeSecurity(); }, this); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, sizeHint().height());
}

void TfrmSecurityOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The mode is read only on the first non-spontaneous show, that is, when the program shows the
    // dialog and not when the window system re-exposes it. fLoaded keeps later shows from querying
    // the server again.
    if (!fLoaded && !event->spontaneous()) {
        fLoaded = true;
        Guarded([this] { Refresh(); }, this);
    }
}

void TfrmSecurityOptions::Refresh()
{
    fLoaded = true;
    // fMode keeps the raw server value, and ChangeSecurity chooses between enabling and disabling
    // from it. A mode that was never read stays 0 and leads to the enable path.
    fMode = HVT_GetSecurityMode();
    chkEncryptPasswords->setChecked(fMode & sbEncryptPasswords);
    chkEncryptSettings->setChecked(fMode & sbEncryptSettings);
    chkEncryptScripts->setChecked(fMode & sbEncryptScripts);
    chkHardwareLocking->setChecked(fMode & sbHardwareLocking);
    // The two fixed bits are shown but are the server's to decide.
    chkEncryptPasswords->setEnabled(false);
    chkEncryptScripts->setEnabled(false);
    // Settings encryption and hardware locking can be chosen only while the mode is exactly 0;
    // once any bit is set, these boxes are frozen to the server's state.
    chkEncryptSettings->setEnabled(fMode == 0);
    chkHardwareLocking->setEnabled(fMode == 0);
    // A negative mode counts as off, both here and in ChangeSecurity, so it shows "Enable".
    btnChange->setText(fMode <= 0 ? tr("Enable") : tr("Disable"));
}

// Runs the prompt modally. The password is written only when the prompt is accepted, so it keeps
// its previous value when the user cancels.
bool TfrmSecurityOptions::askPassword(const QString& caption, bool confirm, QString& password)
{
    TfrmSecurityPassword dialog(caption, confirm, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    password = dialog.Password();
    return true;
}

// When fMode <= 0, enables: builds the mode from the boxes, asks for a new password twice, and
// calls the server with the changes reader paused. Otherwise, disables: asks once for the current
// password and sends mode 0.
void TfrmSecurityOptions::ChangeSecurity()
{
    QString password;
    if (fMode <= 0) {
        // Only the boxes' current states count; disabled boxes still contribute whatever Refresh
        // set them to.
        int mode = 0;
        if (chkEncryptPasswords->isChecked())
            mode |= sbEncryptPasswords;
        if (chkEncryptSettings->isChecked())
            mode |= sbEncryptSettings;
        if (chkEncryptScripts->isChecked())
            mode |= sbEncryptScripts;
        if (chkHardwareLocking->isChecked())
            mode |= sbHardwareLocking;
        if (!askPassword(tr("New password"), true, password))
            return;
        // The server's login changes with the call: the change reader must
        // not poll with the old credentials in between.
        THVTSOAPProxy* proxy = HVTProxy();
        // proxy may be null. The reader is stopped, and later restarted, only when a proxy exists
        // and its reader was running.
        const bool wasReading = proxy && proxy->ChangesReaderRunning();
        if (wasReading)
            proxy->StopChangesReader();
        try {
            HVT_SetSecurity(mode, password);
        } catch (...) {
            if (wasReading)
                proxy->StartChangesReader();
            throw;
        }
        // On success the reader is left stopped; the message tells the user the console is about
        // to end.
        MessageDlg(
            tr("Halvetra management console will now be closed.\r\nPlease use your security password for "
               "login instead of the remote access password!"),
            TMsgDlgType::Information, QMessageBox::Ok, this);
        accept();
        // Terminate may be empty, in which case the dialog only closes.
        if (Terminate)
            Terminate();
        return;
    }
    if (!askPassword(tr("Current password"), false, password))
        return;
    // After disabling, the console stays open, and Refresh reads the mode again so the boxes and
    // the button text follow the server's new state.
    HVT_SetSecurity(0, password);
    Refresh();
}
