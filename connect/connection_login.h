// "Login required": user name, password and "Save password", opened when the
// server answers 401.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class TfrmConnectionLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectionLogin(QWidget* parent = nullptr);

    void setCredentials(const QString& username, const QString& password);
    QString username() const;
    QString password() const;
    bool savePassword() const;

    QLineEdit* edUsername;
    QLineEdit* edPassword;
    QCheckBox* chkSavePassword;

    // Shows the dialog modally with the attempted credentials; on OK writes
    // the entered ones back and returns true.
    static bool Execute(QWidget* parent, QString& username, QString& password, bool& savePassword);

protected:
    void showEvent(QShowEvent* event) override;
};
