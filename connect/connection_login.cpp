/*
 * Builds the login dialog and runs it through Execute. Execute fills the server labels and the
 * attempted credentials and shows the dialog modally through ExecModal. Only when the dialog is
 * accepted does Execute write the edited user name, password and save choice back to the caller's
 * variables. showEvent adjusts the checkbox and focus from whatever was filled in before the
 * dialog appeared.
 */
#include "connect/connection_login.h"

#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConnectionLogin::TfrmConnectionLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmConnectionLogin"));
    setWindowTitle(tr("Login required"));

    // Plain text: names and addresses are the user's own or the server's.
    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setTextFormat(Qt::PlainText);
    lblServer->setWordWrap(true);
    QFont bold = lblServer->font();
    bold.setBold(true);
    lblServer->setFont(bold);
    lblAddress = new QLabel(this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setTextFormat(Qt::PlainText);
    // The address can be selected and copied but not edited.
    lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);

    edUsername = new QLineEdit(this);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    chkSavePassword = new QCheckBox(tr("Save password"), this);
    chkSavePassword->setObjectName(QStringLiteral("chkSavePassword"));

    auto* form = new QFormLayout;
    form->addRow(tr("Username"), edUsername);
    form->addRow(tr("Password"), edPassword);
    form->addRow(QString(), chkSavePassword);

    // Closing the window is the cancel.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblServer);
    layout->addWidget(lblAddress);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void TfrmConnectionLogin::setServer(const QString& name, const QString& address)
{
    lblServer->setText(tr("The server %1 asks for a user name and password.").arg(name));
    lblAddress->setText(tr("Address: %1").arg(address));
}

void TfrmConnectionLogin::setCredentials(const QString& username, const QString& password)
{
    edUsername->setText(username);
    edPassword->setText(password);
}

QString TfrmConnectionLogin::username() const
{
    return edUsername->text();
}

QString TfrmConnectionLogin::password() const
{
    return edPassword->text();
}

bool TfrmConnectionLogin::savePassword() const
{
    return chkSavePassword->isChecked();
}

void TfrmConnectionLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done in showEvent so it sees credentials set after construction: a prefilled password ticks
    // "Save password", while an empty one leaves the box as it was.
    if (!edPassword->text().isEmpty())
        chkSavePassword->setChecked(true);
    // With a known user name the cursor starts in the password field; otherwise focus is left to
    // Qt's usual choice.
    if (!edUsername->text().isEmpty())
        edPassword->setFocus();
}

bool TfrmConnectionLogin::Execute(QWidget* parent, const QString& serverName, const QString& serverAddress,
                                  QString& username, QString& password, bool& savePassword)
{
    // The dialog lives on the stack and is destroyed when Execute returns.
    TfrmConnectionLogin dialog(parent);
    dialog.setServer(serverName, serverAddress);
    dialog.setCredentials(username, password);
    const int result = ExecModal(dialog);
    // Any result other than Accepted, including closing the window, returns false and leaves all
    // three out-parameters untouched.
    if (result != QDialog::Accepted)
        return false;
    username = dialog.username();
    password = dialog.password();
    savePassword = dialog.savePassword();
    return true;
}
