// TfrmItemSelector: one drop-down list to choose from, with "OK" and
// "Cancel". The caller fills the list and reads the choice after "OK".
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class TfrmItemSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmItemSelector(QWidget* parent = nullptr);

    void SetItems(const QStringList& items, const QString& selected = QString());
    QString SelectedItem() const;
    int SelectedIndex() const;

    QComboBox* cbItems;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
