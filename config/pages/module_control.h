// The module control's page: the server's module repositories with their
// address and branch; adding one by its address, switching branches,
// checking for and applying updates, opening a repository's web page and
// deleting a module. It follows no server messages: the list changes only
// through its own actions.
#pragma once

#include "config/property_page.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// The address with the password of its user information replaced by six
// asterisks: "https://user:******@host/path". The user information is read
// as an address defines it (up to the last "@" before the path), so a
// password holding ":" or "@" is hidden whole. Addresses without a password
// come back unchanged.
QString MaskRepositoryPassword(const QString& url);

class TfrmPModuleControl : public TPropertyPageFrame
{
    Q_OBJECT
public:
    enum TColumn
    {
        colModule,
        colURL,
        colOpen,
        colBranch,
        colChangeBranch,
        colUpdate,
        colDelete,
        colCount
    };

    struct TModuleRow
    {
        QString Name;
        // ModuleURL (masked) and ModuleBranch; none for a local module or
        // when reading it failed.
        std::optional<nlohmann::json> Repository;
        std::optional<bool> UpdateAvailable; // none until checked
        QString ErrorText;
    };

    TfrmPModuleControl(QWidget* owner, THVTID instanceID);

    void UpdateGUI() override;

    // A left click on a cell of the list (row in display order).
    void CellClicked(int row, int column);
    void AddModule();
    void CheckForUpdates();

    const std::vector<TModuleRow>& Rows() const { return fRows; }

    QPushButton* btnAdd;
    QPushButton* btnCheckUpdates;
    QLabel* lblError;
    QTreeWidget* lvModules;

private:
    void repaintList();
    QString url(const TModuleRow& row) const;

    std::vector<TModuleRow> fRows;
};
