// "Login required": which server asks (its name and address), user name,
// password and "Save password", opened when the server answers 401.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmConnectionLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectionLogin(QWidget* parent = nullptr);

    // name: the stored entry's name, or the host when there is none;
    // address: where the console connects ("https://host:port").
    void setServer(const QString& name, const QString& address);
    void setCredentials(const QString& username, const QString& password);
    QString username() const;
    QString password() const;
    bool savePassword() const;

    QLabel* lblServer;
    QLabel* lblAddress;
    QLineEdit* edUsername;
    QLineEdit* edPassword;
    QCheckBox* chkSavePassword;

    // Shows the dialog modally for that server with the attempted
    // credentials; on OK writes the entered ones back and returns true.
    static bool Execute(QWidget* parent, const QString& serverName, const QString& serverAddress,
                        QString& username, QString& password, bool& savePassword);

protected:
    void showEvent(QShowEvent* event) override;
};
