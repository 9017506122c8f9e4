/*
 * Shows a described list of JSON rows as a tree widget and lets the user sort, add, edit and
 * delete them. The constructor validates the element description, raising on the first malformed
 * part, and lays out one data column and one edit column per described column plus an optional
 * delete column. fRows is the single source of the rows: every change updates it, re-sorts it with
 * sortRows and then rebuilds all tree items from it with rebuild. Cell edits go through the
 * CellEditor callback, and StoredRows hands back only the stored columns.
 */
#include "config/config_form_list.h"

#include "core/json_rpc.h"
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <stdexcept>

using nlohmann::json;

namespace {

// The only edit types a column may name; any other "type" in a column's "edit" object makes the
// constructor raise.
const QStringList& columnEditTypes()
{
    static const QStringList types = {
        QStringLiteral("CheckBox"),         QStringLiteral("IntervalBox"),  QStringLiteral("NumberSpinner"),
        QStringLiteral("PasswordTextBox"),  QStringLiteral("Select"),       QStringLiteral("SelectCategory"),
        QStringLiteral("SelectColor"),      QStringLiteral("SelectEvent"),  QStringLiteral("SelectFile"),
        QStringLiteral("SelectInstance"),   QStringLiteral("SelectLink"),   QStringLiteral("SelectMedia"),
        QStringLiteral("SelectObject"),     QStringLiteral("SelectScript"), QStringLiteral("SelectVariable"),
        QStringLiteral("ValidationTextBox")};
    return types;
}

// Translates the message in the "TfrmPGeneric" context, which matches the QT_TRANSLATE_NOOP
// markers at the call sites, and fills %1 only when arg is not null. The default QString() is
// null, so messages without %1 stay untouched.
[[noreturn]] void malformed(const char* text, const QString& arg = QString())
{
    QString message = QCoreApplication::translate("TfrmPGeneric", text);
    if (!arg.isNull())
        message = message.arg(arg);
    throw std::runtime_error(message.toStdString());
}

// Strings give their content without quotes and null gives a null QString; anything else gives its
// JSON text, e.g. 5 gives "5" and true gives "true".
QString valueText(const json& v)
{
    if (v.is_string())
        return fromJson(v);
    if (v.is_null())
        return QString();
    return QString::fromStdString(v.dump());
}

// "#RRGGBB" to a colour; invalid otherwise.
QColor rowColor(const json& row)
{
    auto it = row.find("rowColor");
    if (it == row.end() || !it->is_string())
        return {};
    // Exactly six hex digits must follow '#', so "#fff" or "red" give an invalid colour and the
    // row keeps its default background.
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString text = fromJson(*it);
    return re.match(text).hasMatch() ? QColor(text) : QColor();
}

// "AUTO" gives -1, "120px" gives 120 and " 80 " gives 80; "abc" or "-5" give -1, so the column is
// treated as automatic.
int parseWidth(const QString& width)
{
    QString w = width.trimmed();
    if (w.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
        return -1;
    if (w.endsWith(QStringLiteral("px")))
        w.chop(2);
    bool ok = false;
    const int px = w.trimmed().toInt(&ok);
    return ok && px >= 0 ? px : -1;
}

} // namespace

TFormList::TFormList(QWidget* parent, const json& element, TTranslate translate)
    : QTreeWidget(parent), fTranslate(std::move(translate))
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);

    // Defaults to 10 rows and is clamped to at least 1; it only sets the widget's fixed height,
    // not how many rows it can hold.
    const int rowCount = element.contains("rowCount") && element["rowCount"].is_number_integer()
                             ? std::max(1, element["rowCount"].get<int>())
                             : 10;

    auto columns = element.find("columns");
    if (columns == element.end() || !columns->is_array())
        malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing columns array"));
    // Each column needs label, name and width strings, checked in that order; the first failure
    // throws, so no half-built list is left.
    for (const json& c : *columns) {
        if (!c.is_object() || !c.contains("label") || !c["label"].is_string())
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing columns label string"));
        if (!c.contains("name") || !c["name"].is_string())
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing columns name string"));
        if (!c.contains("width") || !c["width"].is_string())
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing columns width string"));
        TFormListColumn col;
        col.Label = fTranslate(fromJson(c["label"]));
        col.Name = fromJson(c["name"]);
        col.Width = parseWidth(fromJson(c["width"]));
        if (c.contains("edit")) {
            const json& edit = c["edit"];
            if (!edit.is_object() || !edit.contains("type") || !edit["type"].is_string())
                malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Malformatted columns edit field"));
            const QString type = fromJson(edit["type"]);
            if (!columnEditTypes().contains(type))
                malformed(QT_TRANSLATE_NOOP("TfrmPGeneric",
                                            "Malformatted columns edit field: Type '%1' is not allowed"),
                          type);
            col.Edit = edit;
        }
        // A column is hidden only by a boolean false; a "visible" of any other type leaves it
        // visible.
        col.Visible = !(c.contains("visible") && c["visible"].is_boolean() && !c["visible"].get<bool>());
        // Every editable column is stored; a read-only column is stored only with "save": true.
        col.Stored =
            !col.Edit.is_null() || (c.contains("save") && c["save"].is_boolean() && c["save"].get<bool>());
        if (c.contains("add")) {
            col.HasAdd = true;
            col.Add = c["add"];
        }
        fColumns.push_back(std::move(col));
    }
    fHasDelete =
        element.contains("delete") && element["delete"].is_boolean() && element["delete"].get<bool>();

    // When the list allows adding, every column must supply an add value. fAddDefaults collects
    // the add values by column name even when adding is off, and AddRow uses it as the new row.
    const bool canAdd = element.contains("add") && element["add"].is_boolean() && element["add"].get<bool>();
    for (const TFormListColumn& col : fColumns) {
        if (col.HasAdd)
            fAddDefaults[col.Name.toStdString()] = col.Add;
        else if (canAdd)
            malformed(QT_TRANSLATE_NOOP(
                "TfrmPGeneric",
                "When add is true for the List each column definition requires an add value field!"));
    }

    // Each column adds two headers, its label and an empty one for its edit column, and the delete
    // column comes last. With 3 columns and delete, that is 7 tree columns, and delete sits at
    // tree column 6.
    QStringList headers;
    for (const TFormListColumn& col : fColumns)
        headers << col.Label << QString();
    if (fHasDelete)
        headers << QString();
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
    // Fixed-width columns are user-resizable, and only the first "auto" column stretches; later
    // ones size to their contents.
    bool autoTaken = false;
    for (size_t i = 0; i < fColumns.size(); ++i) {
        const TFormListColumn& col = fColumns[i];
        const int data = DataTreeColumn(int(i));
        const int edit = EditTreeColumn(int(i));
        if (col.Width >= 0) {
            header()->setSectionResizeMode(data, QHeaderView::Interactive);
            setColumnWidth(data, col.Width);
        } else if (!autoTaken) {
            // The first automatic column takes the remaining width.
            header()->setSectionResizeMode(data, QHeaderView::Stretch);
            autoTaken = true;
        } else {
            header()->setSectionResizeMode(data, QHeaderView::ResizeToContents);
        }
        setColumnHidden(data, !col.Visible);
        // The edit column is a fixed 22-pixel icon cell, hidden when the column cannot be edited
        // or is itself hidden.
        header()->setSectionResizeMode(edit, QHeaderView::Fixed);
        setColumnWidth(edit, 22);
        setColumnHidden(edit, col.Edit.is_null() || !col.Visible);
    }
    if (fHasDelete) {
        header()->setSectionResizeMode(DeleteTreeColumn(), QHeaderView::Fixed);
        setColumnWidth(DeleteTreeColumn(), 22);
    }
    header()->setMinimumSectionSize(22);

    // Room for rowCount rows of font height plus 6, the header and the frame. With a font height
    // of 16 and 10 rows, the rows take 220 pixels.
    const int rowHeight = fontMetrics().height() + 6;
    setFixedHeight(rowCount * rowHeight + header()->sizeHint().height() + 4 + 2 * frameWidth());

    // Null when the description has no "values"; LoadConfigured then treats it as no form rows.
    fFormValues = element.contains("values") ? element["values"] : json();

    // Direction must be exactly "ascending" or "descending". A column name that matches no column
    // leaves fSortColumn at -1 and the order unset, so the rows stay unsorted.
    if (element.contains("sort") && element["sort"].is_object()) {
        const json& sort = element["sort"];
        if (!sort.contains("column") || !sort["column"].is_string())
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing sort column string"));
        if (!sort.contains("direction") || !sort["direction"].is_string())
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Missing sort direction string"));
        const QString name = fromJson(sort["column"]);
        const QString direction = fromJson(sort["direction"]);
        Qt::SortOrder order;
        if (direction == QStringLiteral("ascending"))
            order = Qt::AscendingOrder;
        else if (direction == QStringLiteral("descending"))
            order = Qt::DescendingOrder;
        else
            malformed(QT_TRANSLATE_NOOP("TfrmPGeneric", "Invalid sort direction"));
        for (size_t i = 0; i < fColumns.size(); ++i)
            if (fColumns[i].Name == name) {
                fSortColumn = int(i);
                fSortOrder = order;
                break;
            }
    }

    // Header clicks drive sorting, and item clicks drive editing and deleting.
    connect(header(), &QHeaderView::sectionClicked, this,
            GuardedSlot([this](int section) { onHeaderClicked(section); }));
    connect(this, &QTreeWidget::itemClicked, this,
            GuardedSlot([this](QTreeWidgetItem* item, int column) { onItemClicked(item, column); }));
}

// Select cells show the translated label of the option whose value equals the cell by JSON
// equality, so 1 does not match "1"; with no match they show the raw value text.
QString TFormList::CellText(const TFormListColumn& column, const json& value) const
{
    const QString type = column.Edit.is_object() ? fromJson(column.Edit.value("type", json(""))) : QString();
    if (type == QStringLiteral("Select")) {
        QString text = valueText(value);
        auto options = column.Edit.find("options");
        if (options != column.Edit.end() && options->is_array())
            for (const json& o : *options)
                if (o.is_object() && o.contains("value") && o["value"] == value && o.contains("label") &&
                    o["label"].is_string()) {
                    text = fTranslate(fromJson(o["label"]));
                    break;
                }
        return text;
    }
    // Colour cells carry no text except "Transparent" for negative values; rebuild paints the
    // colour itself.
    if (type == QStringLiteral("SelectColor")) {
        if (value.is_number() && value.get<double>() < 0)
            return tr("Transparent");
        return QString();
    }
    // The cell holds base64 file content, shown as its decoded size, e.g. 2048 bytes gives "2.00
    // kb".
    if (type == QStringLiteral("SelectFile")) {
        const QByteArray data = QByteArray::fromBase64(valueText(value).toLatin1());
        return QString::asprintf("%.2f kb", data.size() / 1024.0);
    }
    return valueText(value);
}

// The current row is remembered by position, so after a re-sort or delete the restored current
// item may be a different row.
void TFormList::rebuild()
{
    const int current = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    clear();
    const QIcon editIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon deleteIcon = style()->standardIcon(QStyle::SP_DialogDiscardButton);
    for (const json& row : fRows) {
        auto* item = new QTreeWidgetItem(this);
        const QColor background = rowColor(row);
        for (size_t i = 0; i < fColumns.size(); ++i) {
            const TFormListColumn& col = fColumns[i];
            const int data = DataTreeColumn(int(i));
            auto it = row.find(col.Name.toStdString());
            if (it != row.end())
                item->setText(data, CellText(col, *it));
            if (background.isValid()) {
                item->setBackground(data, background);
                item->setBackground(EditTreeColumn(int(i)), background);
            }
            // Colour cells show their colour whatever the row's colour is.
            if (col.Edit.is_object() && col.Edit.value("type", json("")) == "SelectColor" &&
                it != row.end() && it->is_number() && it->get<double>() >= 0)
                item->setBackground(data, QColor(QRgb(it->get<qint64>() & 0xFFFFFF)));
            // Only editable columns get the edit icon, which onItemClicked answers.
            if (!col.Edit.is_null())
                item->setIcon(EditTreeColumn(int(i)), editIcon);
        }
        if (fHasDelete) {
            item->setIcon(DeleteTreeColumn(), deleteIcon);
            if (background.isValid())
                item->setBackground(DeleteTreeColumn(), background);
        }
    }
    // Restored only while that position still exists, e.g. not after the last row was deleted.
    if (current >= 0 && current < topLevelItemCount())
        setCurrentItem(topLevelItem(current));
    // The indicator follows fSortColumn rather than the last header clicked.
    header()->setSortIndicatorShown(fSortColumn >= 0);
    if (fSortColumn >= 0)
        header()->setSortIndicator(DataTreeColumn(fSortColumn), fSortOrder);
}

// The stable sort keeps equal rows in their previous relative order. A column index out of range
// leaves the rows as they are.
void TFormList::sortRows()
{
    if (fSortColumn < 0 || fSortColumn >= int(fColumns.size()))
        return;
    const std::string key = fColumns[size_t(fSortColumn)].Name.toStdString();
    const bool ascending = fSortOrder == Qt::AscendingOrder;
    std::stable_sort(fRows.begin(), fRows.end(), [&](const json& a, const json& b) {
        auto ia = a.find(key);
        auto ib = b.find(key);
        const bool hasA = ia != a.end() && !ia->is_null();
        const bool hasB = ib != b.end() && !ib->is_null();
        // A row without a value sorts after one with it, whatever the direction.
        if (hasA != hasB)
            return hasA;
        if (!hasA)
            return false;
        int order;
        // Numbers compare by value, so that 10 sorts after 9.
        if (ia->is_number() && ib->is_number()) {
            // As text, "10" would sort before "9"; as numbers, 9 comes first. A number and a
            // string compare by their texts.
            const double x = ia->get<double>(), y = ib->get<double>();
            order = x < y ? -1 : (y < x ? 1 : 0);
        } else {
            order = valueText(*ia).compare(valueText(*ib), Qt::CaseInsensitive);
        }
        // Descending only flips the comparison, so rows without a value still come last.
        return ascending ? order < 0 : order > 0;
    });
}

// Every replacement is sorted before it is shown, so Rows() is always in display order.
void TFormList::SetRows(std::vector<json> rows)
{
    fRows = std::move(rows);
    sortRows();
    rebuild();
}

// A string value is parsed as JSON text, where an empty string means no rows and a non-array
// raises. Any type other than a string or an array also yields no configured rows.
void TFormList::LoadConfigured(const json& configured)
{
    json configuredRows = json::array();
    if (configured.is_string()) {
        const std::string text = configured.get<std::string>();
        if (!text.empty()) {
            configuredRows = json::parse(text);
            if (!configuredRows.is_array())
                throw std::runtime_error(tr("The list value is not an array").toStdString());
        }
    } else if (configured.is_array()) {
        configuredRows = configured;
    }
    const json formRows = fFormValues.is_array() ? fFormValues : json::array();
    // The longer of the two arrays sets the row count, and non-object entries become empty
    // objects.
    const size_t count = std::max(configuredRows.size(), formRows.size());
    std::vector<json> rows;
    rows.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        const json formRow = r < formRows.size() && formRows[r].is_object() ? formRows[r] : json::object();
        json row =
            r < configuredRows.size() && configuredRows[r].is_object() ? configuredRows[r] : json::object();
        // A form row's value overrides the configured one, and missing keys get the column's add
        // value or "". For example, with columns a and b, configured [{"a":1}] and form values
        // [{"b":2},{"b":3}] with no add values give {a:1,b:2} and {a:"",b:3}.
        for (const TFormListColumn& col : fColumns) {
            const std::string key = col.Name.toStdString();
            if (formRow.contains(key))
                row[key] = formRow[key];
            else if (!row.contains(key))
                row[key] = col.HasAdd ? col.Add : json("");
        }
        // A form row's rowColor replaces any rowColor the configured row carried.
        if (formRow.contains("rowColor"))
            row["rowColor"] = formRow["rowColor"];
        rows.push_back(std::move(row));
    }
    SetRows(std::move(rows));
}

// Produces one object per row in display order, with only stored columns that the row has;
// rowColor and unstored columns are dropped.
json TFormList::StoredRows() const
{
    json out = json::array();
    for (const json& row : fRows) {
        json stored = json::object();
        for (const TFormListColumn& col : fColumns) {
            const std::string key = col.Name.toStdString();
            if (col.Stored && row.contains(key))
                stored[key] = row[key];
        }
        out.push_back(std::move(stored));
    }
    return out;
}

// Tree items are created in fRows order, so the lowest selected item index is the first selected
// row.
std::optional<json> TFormList::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    int first = -1;
    for (QTreeWidgetItem* item : items) {
        const int row = indexOfTopLevelItem(item);
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    }
    if (first < 0 || first >= int(fRows.size()))
        return std::nullopt;
    return fRows[size_t(first)];
}

// The new row is a copy of fAddDefaults, an empty object when no column has an add value; sorting
// may place it anywhere.
void TFormList::AddRow()
{
    fRows.push_back(fAddDefaults);
    sortRows();
    rebuild();
    emit RowsEdited();
}

// The confirmation defaults to No, and rows out of range are ignored. Removing a row keeps the
// order, so no re-sort is needed.
void TFormList::DeleteRow(int row, bool ask)
{
    if (row < 0 || row >= int(fRows.size()))
        return;
    if (ask && MessageDlg(tr("Do you really want to delete this item?"), TMsgDlgType::Confirmation,
                          QMessageBox::Yes | QMessageBox::No, this, QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes)
        return;
    fRows.erase(fRows.begin() + row);
    rebuild();
    emit RowsEdited();
}

// Nothing happens without a CellEditor or for a column without an edit description.
void TFormList::EditCell(int row, int column)
{
    if (row < 0 || row >= int(fRows.size()) || column < 0 || column >= int(fColumns.size()) || !CellEditor)
        return;
    const TFormListColumn& col = fColumns[size_t(column)];
    if (!col.Edit.is_object())
        return;
    json element = col.Edit;
    element["name"] = col.Name.toStdString();
    const std::string key = col.Name.toStdString();
    // A missing key is passed to the editor as null.
    const json value = fRows[size_t(row)].contains(key) ? fRows[size_t(row)][key] : json();
    std::optional<json> result = CellEditor(element, value);
    // An empty result means cancelled or unchanged, so the rows stay as they are and RowsEdited is
    // not emitted.
    if (!result)
        return;
    fRows[size_t(row)][key] = *result;
    sortRows();
    rebuild();
    emit RowsEdited();
}

// Unlike the edits, re-sorting emits no RowsEdited because no row content changes.
void TFormList::SortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(fColumns.size()))
        return;
    fSortColumn = column;
    fSortOrder = order;
    sortRows();
    rebuild();
}

void TFormList::onHeaderClicked(int treeColumn)
{
    // Odd tree columns are edit columns. The delete column is even (2 × column count) and needs
    // its own check.
    if (treeColumn % 2 != 0 || treeColumn == DeleteTreeColumn()) {
        // Keep the indicator where the rows are actually sorted.
        rebuild();
        throw std::runtime_error(tr("You cannot sort by this column").toStdString());
    }
    // Tree column 4 is data column 2. Clicking it once sorts ascending, and clicking it again
    // turns to descending.
    const int column = treeColumn / 2;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == fSortColumn)
        order = fSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortBy(column, order);
}

void TFormList::onItemClicked(QTreeWidgetItem* item, int treeColumn)
{
    // Right-button clicks neither edit nor delete.
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    const int row = indexOfTopLevelItem(item);
    if (row < 0)
        return;
    // The delete column is checked first, then odd columns open the editor, e.g. tree column 3
    // edits data column 1; clicks on data columns do nothing.
    if (treeColumn == DeleteTreeColumn())
        DeleteRow(row);
    else if (treeColumn % 2 == 1)
        EditCell(row, treeColumn / 2);
}
