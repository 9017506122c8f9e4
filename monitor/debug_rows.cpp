/*
 * Holds the instance debug messages as a bounded table and shows each one's bytes as text or
 * hexadecimal. TDebugRowModel keeps rows in a deque and drops the oldest before appending past
 * fMaxRows. Its data column follows a three-state hex mode, and SetHexMode refreshes only that
 * column. TDebugFilter sits on top as a proxy, matching the quick-filter text as a wildcard
 * against each row's label and bytes.
 */
#include "monitor/debug_rows.h"

#include "core/hvt_soap_proxy.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Names for bytes 0 to 31, indexed directly by the byte value.
const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

} // namespace

QString DebugTextForm(const QByteArray& data)
{
    QString out;
    out.reserve(data.size());
    for (char c : data) {
        const auto b = static_cast<unsigned char>(c);
        // "\r\nA" becomes "<CR><LF>A". Byte 127 becomes "<DEL>", and every other byte becomes the
        // character of the same code, which reads the bytes as Latin-1.
        if (b < 32)
            out += QLatin1Char('<') + QLatin1String(kControlNames[b]) + QLatin1Char('>');
        else if (b == 127)
            out += QStringLiteral("<DEL>");
        else
            out += QChar(char16_t(b));
    }
    return out;
}

QString DebugHexForm(const QByteArray& data)
{
    QString out;
    // Each byte takes exactly three characters: {0x01, 0xAB} gives "01 AB ", with the trailing
    // blank kept.
    out.reserve(data.size() * 3);
    static const char digits[] = "0123456789ABCDEF";
    for (char c : data) {
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
        out += QLatin1Char(' ');
    }
    return out;
}

// fMaxRows is at least 1, so Append always has room after dropping.
TDebugRowModel::TDebugRowModel(int maxRows, QObject* parent)
    : QAbstractTableModel(parent), fMaxRows(std::max(1, maxRows))
{
}

int TDebugRowModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(fRows.size());
}

int TDebugRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QString TDebugRowModel::DataText(const TDebugRow& row) const
{
    // PartiallyChecked defers to each row's hint, so only rows with Hint 1 show hexadecimal.
    const bool hex = fHexMode == Qt::Checked || (fHexMode == Qt::PartiallyChecked && row.Hint == 1);
    return hex ? DebugHexForm(row.Data) : DebugTextForm(row.Data);
}

QVariant TDebugRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(fRows.size()) || role != Qt::DisplayRole)
        return QVariant();
    const TDebugRow& row = fRows[size_t(index.row())];
    switch (index.column()) {
    case colTime:
        // Only the time of day is shown, in the locale's long format; the date is left out.
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(row.Time).time(), QLocale::LongFormat);
    case colMessage:
        return row.Label;
    case colData:
        return DataText(row);
    case colLength:
        return QString::number(row.Data.size());
    default:
        return QVariant();
    }
}

QVariant TDebugRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case colTime:
        return tr("Time");
    case colMessage:
        return tr("Message");
    case colData:
        return tr("Data");
    case colLength:
        return tr("Length");
    default:
        return QVariant();
    }
}

void TDebugRowModel::Append(TDebugRow row)
{
    if (int(fRows.size()) >= fMaxRows) {
        // With fMaxRows 3 and 3 rows, drop is 1. Row 0 is removed and the new row then goes in at
        // position 2, so the count never exceeds the maximum.
        const int drop = int(fRows.size()) - fMaxRows + 1;
        beginRemoveRows(QModelIndex(), 0, drop - 1);
        fRows.erase(fRows.begin(), fRows.begin() + drop);
        endRemoveRows();
    }
    const int at = int(fRows.size());
    beginInsertRows(QModelIndex(), at, at);
    fRows.push_back(std::move(row));
    endInsertRows();
}

void TDebugRowModel::Clear()
{
    beginResetModel();
    fRows.clear();
    endResetModel();
}

void TDebugRowModel::SetHexMode(Qt::CheckState mode)
{
    fHexMode = mode;
    // Only the data column depends on the mode, so only it is reported as changed; with no rows
    // there is no valid range to report.
    if (!fRows.empty())
        emit dataChanged(index(0, colData), index(int(fRows.size()) - 1, colData));
}

bool TDebugFilter::Passes(const TDebugRow& row, const QString& lowerText)
{
    // The label is lower-cased but the bytes are not, so the data part only matches lower-case
    // filter text. A "|" separates the two parts.
    QString subject = row.Label.toLower() + QLatin1Char('|') + QString::fromLatin1(row.Data);
    // The text is cut to 255 characters before matching.
    subject.truncate(255);
    return MatchesWildcard(subject, QLatin1Char('*') + lowerText + QLatin1Char('*'));
}

void TDebugFilter::SetQuickFilter(bool on, const QString& text)
{
    const QString lower = text.toLower();
    // Checked before the view changes, so that a pattern that is too long
    // leaves the previous filter in place.
    if (on)
        MatchesWildcard(QString(), QLatin1Char('*') + lower + QLatin1Char('*'));
    // These are reached only if the check above did not raise.
    fOn = on;
    fText = lower;
    invalidateFilter();
}

bool TDebugFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (!fOn)
        return true;
    const auto* model = static_cast<const TDebugRowModel*>(sourceModel());
    try {
        return Passes(model->Row(sourceRow), fText);
    } catch (const std::exception&) {
        return true;
    }
}
