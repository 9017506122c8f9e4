// The rows of the message log: a table model over the logged messages in
// arrival order. Removing the oldest rows and appending are O(1) per row, and
// the quick filter keeps a list of visible rows instead of hiding view rows,
// so heavy traffic with a limit never walks the whole log.
#pragma once

#include "core/hvt_types.h"

#include <QAbstractTableModel>
#include <QColor>

#include <deque>
#include <functional>
#include <vector>

class QLocale;

struct THVTMessage;

struct TLogRow
{
    QString DateTime;
    int Kind = 0; // KL_MESSAGE .. KL_CUSTOM
    QString Sender;
    THVTID SenderID = 0;
    QString Message;
    bool Collapsed = false;

    // Shown text: a collapsed row shows its first 255 characters and "...".
    QString displayMessage() const;
    bool isLong() const { return Message.size() > kCollapseLength; }

    static constexpr int kCollapseLength = 255;
    // Builds the row of a log message (time, sender and trimmed text).
    static TLogRow fromMessage(const THVTMessage& msg);
};

// Log kinds taken into the view and their colours (for the palette in use).
bool IsLoggedKind(int kind);
QColor KindBackground(int kind);
QColor KindText(int kind);
// The message text: leading and trailing blanks and control characters
// (line breaks included) removed.
QString TrimControl(const QString& text);
// The time format of the log in a locale: the locale's short time format
// with the seconds added after the minutes (with the separator the format
// puts between hours and minutes). The long format would carry the seconds
// too, but also the time zone, which is the same on every row and only
// widens the column; a short format whose separator is more than punctuation
// takes the long one without the zone.
QString LogTimeFormat(const QLocale& locale);
// Local date in the user's short date format, a blank, and the local time in
// LogTimeFormat.
QString LogDateTimeText(qint64 unixTime);

class TMessageLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        colDateTime,
        colSender,
        colMessage,
        ColumnCount
    };
    using TFilter = std::function<bool(const TLogRow&)>;

    explicit TMessageLogModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Appends a row; returns its view row, or -1 when the filter hides it.
    // A filter that raises leaves the log unchanged.
    int append(TLogRow row);
    // Appends rows in their order with one insertion; returns how many of
    // them the filter shows. A filter that raises leaves the log unchanged.
    int appendRows(std::vector<TLogRow> rows);
    // Deletes the oldest rows until at most limit remain.
    void trimTo(size_t limit);
    void clear();
    // Deletes every row whose kind matches.
    void removeKinds(const std::function<bool(int kind)>& match);
    // Sets (or clears with an empty function) the visibility filter and
    // re-evaluates every row. A filter that raises leaves things unchanged.
    void setFilter(TFilter filter);

    size_t totalRows() const { return fRows.size(); }
    const TLogRow& row(int viewRow) const;
    void toggleCollapsed(int viewRow);

private:
    size_t storageIndex(int viewRow) const;

    std::deque<TLogRow> fRows;
    quint64 fFirstSeq = 0; // sequence number of fRows.front()
    TFilter fFilter;
    std::deque<quint64> fVisible; // sequence numbers of visible rows (filter set)
};
