// The editable list element of the generic configuration form: rows are JSON
// objects, one column per described data column, each followed by a narrow
// column that opens the cell's editor, and an optional delete column.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

struct TFormListColumn
{
    QString Label;       // translated header
    QString Name;        // key of the cell in each row
    int Width = -1;      // pixels; -1 = "auto"
    nlohmann::json Edit; // the cell's element description, or null
    bool Visible = true;
    bool Stored = false; // written to the configuration
    bool HasAdd = false;
    nlohmann::json Add; // the value in a newly added row
};

class TFormList : public QTreeWidget
{
    Q_OBJECT
public:
    // Edits one cell: the column's edit element (with its "name" set) and
    // the current value; returns the new value, or nothing when the user
    // cancelled or left it unchanged.
    using TCellEditor = std::function<std::optional<nlohmann::json>(const nlohmann::json& element,
                                                                    const nlohmann::json& value)>;
    using TTranslate = std::function<QString(const QString&)>;

    // Raises a runtime_error with the message of the first malformed part of
    // the element description.
    TFormList(QWidget* parent, const nlohmann::json& element, TTranslate translate);

    const std::vector<TFormListColumn>& Columns() const { return fColumns; }
    const std::vector<nlohmann::json>& Rows() const { return fRows; }
    // The rows the form description supplies ("values"), null when none.
    const nlohmann::json& FormValues() const { return fFormValues; }
    const nlohmann::json& AddDefaults() const { return fAddDefaults; }

    void SetRows(std::vector<nlohmann::json> rows);
    // Fills the list from the configured value (JSON text of an array of
    // rows) merged with the form's rows.
    void LoadConfigured(const nlohmann::json& configured);
    // The rows as the configuration stores them: stored columns only.
    nlohmann::json StoredRows() const;
    // The first selected row, if any.
    std::optional<nlohmann::json> SelectedRow() const;

    void AddRow();
    void DeleteRow(int row, bool ask = true);
    void EditCell(int row, int column);
    // Sorts by a data column (index into Columns()).
    void SortBy(int column, Qt::SortOrder order);
    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortOrder() const { return fSortOrder; }

    // Text of a cell as the list shows it.
    QString CellText(const TFormListColumn& column, const nlohmann::json& value) const;
    // Tree column of a data column, of its edit column, and of the delete
    // column (-1 when there is none).
    static int DataTreeColumn(int column) { return 2 * column; }
    static int EditTreeColumn(int column) { return 2 * column + 1; }
    int DeleteTreeColumn() const { return fHasDelete ? int(2 * fColumns.size()) : -1; }

    TCellEditor CellEditor;

signals:
    // A row was added, edited or deleted by the user.
    void RowsEdited();

private:
    void rebuild();
    void sortRows();
    void onHeaderClicked(int treeColumn);
    void onItemClicked(QTreeWidgetItem* item, int treeColumn);

    TTranslate fTranslate;
    std::vector<TFormListColumn> fColumns;
    std::vector<nlohmann::json> fRows;
    nlohmann::json fFormValues;
    nlohmann::json fAddDefaults = nlohmann::json::object();
    bool fHasDelete = false;
    int fSortColumn = -1;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
};
