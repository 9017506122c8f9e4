/*
 * Turns kernel log messages into display rows and keeps them in a table model with an optional row
 * filter. Each stored row has a sequence number, fFirstSeq plus its position in fRows. While a
 * filter is set, fVisible lists the sequence numbers of the shown rows in order, and storageIndex
 * maps view rows back through it. Visibility is decided once, on arrival or when setFilter runs.
 * trimTo and clear advance fFirstSeq so the stored numbers keep pointing at the same rows, while
 * removeKinds renumbers from zero.
 */
#include "monitor/message_log_model.h"

#include "core/hvt_records.h"
#include "viewkit/status_colours.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

QString dataText(const THVTMessage& msg, int i)
{
    // A missing element gives an empty string instead of raising.
    return i < msg.Data.size() ? msg.Data.at(i).toString() : QString();
}

} // namespace

bool IsLoggedKind(int kind)
{
    switch (kind) {
    case KL_MESSAGE:
    case KL_SUCCESS:
    case KL_NOTIFY:
    case KL_WARNING:
    case KL_ERROR:
    case KL_CUSTOM:
        return true;
    default:
        return false;
    }
}

QColor KindBackground(int kind)
{
    switch (kind) {
    case KL_SUCCESS:
        return StatusBackground(TStatusTone::Good);
    case KL_NOTIFY:
        return StatusBackground(TStatusTone::Info);
    case KL_WARNING:
        return StatusBackground(TStatusTone::Warning);
    case KL_ERROR:
        return StatusBackground(TStatusTone::Error);
    case KL_CUSTOM:
        return StatusBackground(TStatusTone::Neutral);
    default:
        // Kinds not listed, such as KL_MESSAGE, use the palette's plain base colour.
        return CurrentPalette().color(QPalette::Base);
    }
}

QColor KindText(int kind)
{
    // The text colour is derived from the background, so each kind's text stays readable on its
    // tint.
    return TextOnTint(KindBackground(kind));
}

QString TrimControl(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    // Strips characters up to and including the blank from both ends: "\r\n hello\t" gives
    // "hello". All-blank text gives an empty string.
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString LogTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype hourEnd = -1, minuteBegin = -1, minuteEnd = -1;
    bool quoted = false, seconds = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
            hourEnd = i + 1;
        } else if (c == QLatin1Char('m') && minuteBegin < 0) {
            minuteBegin = i;
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('m'))
                ++i;
            minuteEnd = i + 1;
        } else if (c == QLatin1Char('s')) {
            seconds = true;
        }
    }
    // A short format that already has seconds is used as it stands.
    if (seconds)
        return format;
    // "h:mm AP" gives hourEnd 1, minutes 2 to 4 and separator ":", so it becomes "h:mm:ss AP". A
    // separator containing letters, digits or quotes is not reused, and the code falls back to the
    // long format.
    if (minuteBegin >= 0 && hourEnd >= 0 && hourEnd <= minuteBegin) {
        const QString separator = format.mid(hourEnd, minuteBegin - hourEnd);
        if (std::none_of(separator.begin(), separator.end(),
                         [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('\''); }))
            return format.left(minuteEnd) + separator + QStringLiteral("ss") + format.mid(minuteEnd);
    }
    // The long format without its time-zone field.
    QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    quoted = false;
    for (const QChar c : std::as_const(longFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Unquoted 't', the time-zone field, is dropped, so "HH:mm:ss t" trims to "HH:mm:ss".
        // Quoted text keeps its t.
        if (quoted || c != QLatin1Char('t'))
            withoutZone += c;
    }
    withoutZone = withoutZone.trimmed();
    // If nothing is left, a fixed 24-hour format with seconds is used.
    return withoutZone.isEmpty() ? QStringLiteral("HH:mm:ss") : withoutZone;
}

QString LogDateTimeText(qint64 unixTime)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(unixTime).toLocalTime();
    const QLocale locale;
    return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(dt.time(), LogTimeFormat(locale));
}

QString TLogRow::displayMessage() const
{
    // Collapsed rows show their first kCollapseLength characters followed by "...".
    if (Collapsed)
        return Message.left(kCollapseLength) + QStringLiteral("...");
    return Message;
}

TLogRow TLogRow::fromMessage(const THVTMessage& msg)
{
    TLogRow row;
    // The time is element [2] of a log message's data.
    row.DateTime = LogDateTimeText(msg.Data.size() > 2 ? msg.Data.at(2).toLongLong() : 0);
    row.Kind = msg.Message;
    row.Sender = dataText(msg, 0);
    row.SenderID = msg.SenderID;
    row.Message = TrimControl(dataText(msg, 1));
    // Only text longer than kCollapseLength starts out collapsed.
    row.Collapsed = row.Message.size() > kCollapseLength;
    return row;
}

TMessageLogModel::TMessageLogModel(QObject* parent) : QAbstractTableModel(parent) {}

int TMessageLogModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(fFilter ? fVisible.size() : fRows.size());
}

int TMessageLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

size_t TMessageLogModel::storageIndex(int viewRow) const
{
    if (!fFilter)
        return static_cast<size_t>(viewRow);
    // With fFirstSeq 10 and fVisible {12, 15}, view row 1 maps to fRows index 15 - 10 = 5.
    return static_cast<size_t>(fVisible.at(static_cast<size_t>(viewRow)) - fFirstSeq);
}

const TLogRow& TMessageLogModel::row(int viewRow) const
{
    return fRows.at(storageIndex(viewRow));
}

QVariant TMessageLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TLogRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colDateTime:
            return r.DateTime;
        case colSender:
            return r.Sender;
        // Any column other than date/time and sender is treated as the message.
        default: {
            // Both CR and LF start a new line in the list.
            QString text = r.displayMessage();
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return text;
        }
        }
    case Qt::BackgroundRole:
        return KindBackground(r.Kind);
    case Qt::ForegroundRole:
        return KindText(r.Kind);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant TMessageLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colDateTime:
        return tr("Date/Time");
    case colSender:
        return tr("Sender");
    case colMessage:
        return tr("Message");
    default:
        return {};
    }
}

int TMessageLogModel::append(TLogRow r)
{
    // A hidden row is still stored, so a later setFilter can show it. In that case no view signal
    // is sent and -1 is returned; otherwise the new view row is returned.
    const bool visible = !fFilter || fFilter(r);
    // The sequence number is taken before the push, which makes it the index the row is about to
    // get plus fFirstSeq.
    const quint64 seq = fFirstSeq + fRows.size();
    if (!visible) {
        fRows.push_back(std::move(r));
        return -1;
    }
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    fRows.push_back(std::move(r));
    if (fFilter)
        fVisible.push_back(seq);
    endInsertRows();
    return at;
}

int TMessageLogModel::appendRows(std::vector<TLogRow> rows)
{
    // The filter decides first: when it raises, nothing has changed yet.
    std::vector<bool> visible(rows.size(), true);
    size_t shown = rows.size();
    if (fFilter) {
        shown = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            visible[i] = fFilter(rows[i]);
            shown += visible[i] ? 1 : 0;
        }
    }
    // All shown rows are announced as one block at the end of the view; hidden rows are stored
    // without a signal.
    const int at = rowCount();
    if (shown > 0)
        beginInsertRows(QModelIndex(), at, at + static_cast<int>(shown) - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (fFilter && visible[i])
            fVisible.push_back(fFirstSeq + fRows.size());
        fRows.push_back(std::move(rows[i]));
    }
    if (shown > 0)
        endInsertRows();
    return static_cast<int>(shown);
}

void TMessageLogModel::trimTo(size_t limit)
{
    if (fRows.size() <= limit)
        return;
    const size_t drop = fRows.size() - limit;
    const quint64 newFirst = fFirstSeq + drop;
    size_t visibleDrop = drop;
    if (fFilter) {
        visibleDrop = 0;
        // fVisible is in ascending order, so the shown rows being dropped are its leading entries
        // with numbers below the new first one.
        while (visibleDrop < fVisible.size() && fVisible[visibleDrop] < newFirst)
            ++visibleDrop;
    }
    // Dropping only hidden rows changes fRows without any view signal.
    if (visibleDrop > 0)
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(visibleDrop) - 1);
    fRows.erase(fRows.begin(), fRows.begin() + static_cast<std::ptrdiff_t>(drop));
    fFirstSeq = newFirst;
    if (fFilter)
        fVisible.erase(fVisible.begin(), fVisible.begin() + static_cast<std::ptrdiff_t>(visibleDrop));
    if (visibleDrop > 0)
        endRemoveRows();
}

void TMessageLogModel::clear()
{
    beginResetModel();
    // Advancing instead of resetting keeps sequence numbers rising across a clear.
    fFirstSeq += fRows.size();
    fRows.clear();
    fVisible.clear();
    endResetModel();
}

void TMessageLogModel::removeKinds(const std::function<bool(int)>& match)
{
    // Visibility was decided on arrival; keep it without asking the filter.
    std::vector<bool> wasVisible;
    if (fFilter) {
        // Marks, by fRows index, which rows the filter showed.
        wasVisible.assign(fRows.size(), false);
        for (quint64 seq : fVisible)
            wasVisible[seq - fFirstSeq] = true;
    }
    std::deque<TLogRow> kept;
    std::deque<quint64> visible;
    for (size_t i = 0; i < fRows.size(); ++i) {
        if (match(fRows[i].Kind))
            continue;
        if (fFilter && wasVisible[i])
            visible.push_back(kept.size());
        kept.push_back(std::move(fRows[i]));
    }
    beginResetModel();
    fRows = std::move(kept);
    fFirstSeq = 0;
    fVisible = std::move(visible);
    endResetModel();
}

void TMessageLogModel::setFilter(TFilter filter)
{
    std::deque<quint64> visible;
    // The new filter is run over all stored rows before the reset begins, so a filter that raises
    // leaves the model as it was.
    if (filter)
        for (size_t i = 0; i < fRows.size(); ++i)
            if (filter(fRows[i]))
                visible.push_back(fFirstSeq + i);
    beginResetModel();
    fFilter = std::move(filter);
    fVisible = std::move(visible);
    endResetModel();
}

void TMessageLogModel::toggleCollapsed(int viewRow)
{
    TLogRow& r = fRows.at(storageIndex(viewRow));
    r.Collapsed = !r.Collapsed;
    // Both the collapsed flag and the view row are changed in place, so the whole row is
    // refreshed.
    emit dataChanged(index(viewRow, 0), index(viewRow, ColumnCount - 1));
}
