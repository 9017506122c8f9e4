// "Add server": name, address, port, credentials, SSL and type of one stored
// server. Addresses under the relay domain fix port and type.
#pragma once

#include "connect/server_list.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TfrmConnectionAddServer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectionAddServer(QWidget* parent = nullptr);

    // Fills the fields; the type is set last so it survives the address rule.
    void setEntry(const TServerEntry& entry, const QString& password);
    // The entry as typed (address cleaned on OK), type = the list position.
    TServerEntry entry() const;
    QString password() const;

    QLineEdit* edName;
    QLineEdit* edAddress;
    QSpinBox* sePort;
    QLineEdit* edUsername;
    QLineEdit* edPassword;
    QCheckBox* chkUseSSL;
    QComboBox* cbType;

    // "http://" and "https://" removed everywhere, then cut at the first "/".
    static QString CleanAddress(const QString& address);

public slots:
    void accept() override;

private:
    void addressChanged();
};
