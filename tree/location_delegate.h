// The location tree's item delegate: the in-place name editor (which holds
// the edited node in place and sends a changed name to the server) and the cell
// painting details the model cannot express (centred status picture, no value
// colour on the focused cell).
#pragma once

#include <QStyledItemDelegate>

class TfrmViewLocations;

class TLocationDelegate : public QStyledItemDelegate
{
public:
    explicit TLocationDelegate(TfrmViewLocations* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TfrmViewLocations* fView;
};
