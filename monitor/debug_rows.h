// The rows of the instance debug view: one per debug message of the
// instance, bounded (the oldest go first) so that a chatty instance cannot
// fill the memory, with their text and hexadecimal forms.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSortFilterProxyModel>
#include <QString>

#include <deque>

struct TDebugRow
{
    qint64 Time = 0;
    QString Label;
    QByteArray Data;
    int Hint = 0; // 1: shown in hexadecimal unless the user chose otherwise
};

// "<CR><LF>" for control characters, Latin-1 above 127.
QString DebugTextForm(const QByteArray& data);
// "01 02 " (two upper-case digits and a blank per byte).
QString DebugHexForm(const QByteArray& data);

class TDebugRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn
    {
        colTime,
        colMessage,
        colData,
        colLength,
        colCount
    };
    explicit TDebugRowModel(int maxRows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Append(TDebugRow row);
    void Clear();
    const TDebugRow& Row(int row) const { return fRows[size_t(row)]; }
    int MaxRows() const { return fMaxRows; }
    // Qt::Checked: hexadecimal for every row; Unchecked: text for every
    // row; PartiallyChecked: as each row's hint says.
    void SetHexMode(Qt::CheckState mode);
    QString DataText(const TDebugRow& row) const;

private:
    std::deque<TDebugRow> fRows;
    int fMaxRows;
    Qt::CheckState fHexMode = Qt::PartiallyChecked;
};

// The quick filter: "*text*" against the lower-cased label, "|" and the
// bytes read as Latin-1, cut to 255 characters.
class TDebugFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetQuickFilter(bool on, const QString& text); // raises on a pattern over 253 characters
    static bool Passes(const TDebugRow& row, const QString& lowerText);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool fOn = false;
    QString fText;
};
