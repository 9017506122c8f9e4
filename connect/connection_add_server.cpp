/*
 * Builds the "Add server" dialog and moves a TServerEntry in and out of its fields. Typing in the
 * address or clicking the SSL box runs addressChanged, which locks port and type for relay
 * addresses and unlocks them once the address leaves the relay. setEntry fills the fields and then
 * reapplies the stored type, entry() reads them back, and accept cleans the address before
 * closing.
 */
#include "connect/connection_add_server.h"

#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmConnectionAddServer::TfrmConnectionAddServer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmConnectionAddServer"));
    setWindowTitle(tr("Add server"));

    edName = new QLineEdit(tr("My Server"), this);
    edName->setObjectName(QStringLiteral("edName"));
    edAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    sePort = new QSpinBox(this);
    sePort->setObjectName(QStringLiteral("sePort"));
    sePort->setRange(1, 65535);
    sePort->setValue(3777);
    sePort->setGroupSeparatorShown(false);
    edUsername = new QLineEdit(this);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    chkUseSSL = new QCheckBox(tr("Use SSL"), this);
    chkUseSSL->setObjectName(QStringLiteral("chkUseSSL"));
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The item positions are the type values: entry() stores the current index, and setEntry and
    // addressChanged select by index.
    cbType->addItems({tr("Custom"), tr("Local Server"), tr("Halvetra Connect")});

    auto* address = new QHBoxLayout;
    address->addWidget(edAddress, 1);
    address->addWidget(new QLabel(QStringLiteral(":"), this));
    address->addWidget(sePort);

    auto* form = new QFormLayout;
    form->addRow(tr("Name"), edName);
    form->addRow(tr("Address"), address);
    form->addRow(tr("Username"), edUsername);
    form->addRow(tr("Password"), edPassword);
    form->addRow(QString(), chkUseSSL);
    form->addRow(tr("Type"), cbType);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmConnectionAddServer::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmConnectionAddServer::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    connect(edAddress, &QLineEdit::textChanged, this, &TfrmConnectionAddServer::addressChanged);
    // clicked, not toggled, so only a user click reruns the rule; setChecked in setEntry emits
    // nothing here.
    connect(chkUseSSL, &QCheckBox::clicked, this, &TfrmConnectionAddServer::addressChanged);
}

void TfrmConnectionAddServer::addressChanged()
{
    if (IsRelayAddress(edAddress->text())) {
        // The relay service answers on the standard ports only.
        sePort->setValue(chkUseSSL->isChecked() ? 443 : 80);
        sePort->setEnabled(false);
        cbType->setCurrentIndex(stConnect);
        cbType->setEnabled(false);
    } else if (!sePort->isEnabled()) {
        sePort->setValue(82);
        sePort->setEnabled(true);
        cbType->setCurrentIndex(stCustom);
        cbType->setEnabled(true);
    }
}

void TfrmConnectionAddServer::setEntry(const TServerEntry& entry, const QString& password)
{
    edName->setText(entry.name);
    edAddress->setText(entry.host);
    sePort->setValue(entry.port);
    chkUseSSL->setChecked(entry.useSSL);
    edUsername->setText(entry.username);
    edPassword->setText(password);
    // setText already ran the rule through textChanged, but that was before the port and SSL state
    // were set, and setChecked emits no clicked. Running it again forces the relay port from the
    // final SSL state.
    addressChanged();
    const int type = entry.type.value_or(stCustom);
    // A missing type counts as custom; a stored index outside the list is ignored, keeping the
    // type the address rule left.
    if (type >= 0 && type < cbType->count())
        cbType->setCurrentIndex(type);
}

TServerEntry TfrmConnectionAddServer::entry() const
{
    TServerEntry e;
    e.name = edName->text();
    e.host = edAddress->text();
    e.port = sePort->value();
    e.useSSL = chkUseSSL->isChecked();
    e.username = edUsername->text();
    e.type = cbType->currentIndex();
    return e;
}

QString TfrmConnectionAddServer::password() const
{
    return edPassword->text();
}

QString TfrmConnectionAddServer::CleanAddress(const QString& address)
{
    QString a = address;
    a.remove(QStringLiteral("http://"));
    a.remove(QStringLiteral("https://"));
    const int slash = a.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        a.truncate(slash);
    return a;
}

void TfrmConnectionAddServer::accept()
{
    const QString cleaned = CleanAddress(edAddress->text().trimmed());
    if (cleaned.isEmpty()) {
        MessageDlg(tr("Please enter the server's address!"), TMsgDlgType::Warning, QMessageBox::Ok, this);
        edAddress->setFocus();
        return;
    }
    {
        // The cleaned text is what the user meant; port and type stay as shown.
        const QSignalBlocker block(edAddress);
        edAddress->setText(cleaned);
    }
    QDialog::accept();
}
