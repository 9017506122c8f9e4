// TfrmIconSelector: an icon name chosen from the built-in set, typed freely
// or taken from the server's skins ("More?"). The list and the text field
// follow each other.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmIconSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIconSelector(const QString& icon = QString(), QWidget* parent = nullptr);

    QString IconName() const;
    // Where the help button leads.
    static QString IconOverviewURL();
    // "More?": the skin-icon browser with the current text; its choice
    // replaces the text.
    void MoreIcons();

    QComboBox* cbIcons;
    QLabel* imgPreview;
    QLineEdit* edName;
    QPushButton* btnMore;
    QPushButton* btnHelp;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void listChanged(int index);
    void textChanged(const QString& text);
    void showPreview(const QString& name);

    bool fSyncing = false;
};
