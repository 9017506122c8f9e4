// "Security Options": encryption of the server's stored data behind a
// security password. Enabling asks for the new password twice (a typo would
// lock the administrator out once the console has closed) and ends the
// console; disabling asks for the current one.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The masked password prompt. With confirm, the password is typed twice and
// OK is refused (with a note) until both agree.
class TfrmSecurityPassword : public QDialog
{
    Q_OBJECT
public:
    TfrmSecurityPassword(const QString& caption, bool confirm, QWidget* parent = nullptr);
    QString Password() const;
    // OK: accepted only when the two entries agree (and are not empty).
    void Confirm();

    QLineEdit* edPassword;
    QLineEdit* edRepeat = nullptr; // only when confirming
    QLabel* lblMismatch;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

class TfrmSecurityOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSecurityOptions(QWidget* parent = nullptr);

    // Reads the mode and sets the boxes and the button.
    void Refresh();
    // The "Enable"/"Disable" button.
    void ChangeSecurity();
    int Mode() const { return fMode; }

    // Ends the console after security was enabled (its login changes).
    // Replaceable for tests; the default quits the application.
    std::function<void()> Terminate;

    QCheckBox* chkEncryptPasswords;
    QCheckBox* chkEncryptSettings;
    QCheckBox* chkEncryptScripts;
    QCheckBox* chkHardwareLocking;
    QPushButton* btnChange;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Asks for a password; false when cancelled.
    bool askPassword(const QString& caption, bool confirm, QString& password);

    int fMode = 0;
    bool fLoaded = false;
};
