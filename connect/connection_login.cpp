#include "connect/connection_login.h"

#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConnectionLogin::TfrmConnectionLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmConnectionLogin"));
    setWindowTitle(tr("Login required"));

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
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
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
    if (!edPassword->text().isEmpty())
        chkSavePassword->setChecked(true);
    if (!edUsername->text().isEmpty())
        edPassword->setFocus();
}

bool TfrmConnectionLogin::Execute(QWidget* parent, QString& username, QString& password, bool& savePassword)
{
    TfrmConnectionLogin dialog(parent);
    dialog.setCredentials(username, password);
    const int result = ExecModal(dialog);
    if (result != QDialog::Accepted)
        return false;
    username = dialog.username();
    password = dialog.password();
    savePassword = dialog.savePassword();
    return true;
}
