// The skin control's page: the installed skins of the web front end with
// author, icon count and version; adding a skin from a repository address,
// checking for and applying updates, deleting a skin, and choosing the skin
// of the login page (staged as the "DefaultSkin" property).
#pragma once

#include "config/property_page.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmPSkinControl : public TPropertyPageFrame
{
    Q_OBJECT
public:
    enum TColumn
    {
        colSkin,
        colAuthor,
        colIcons,
        colVersion,
        colUpdate,
        colDelete,
        colCount
    };

    struct TSkinRow
    {
        nlohmann::json Skin; // SC_GetSkin's object, or a stand-in when that failed
        // SkinRemoteCommit and SkinLocalCommit; none until checked.
        std::optional<nlohmann::json> Repository;
        QString ErrorText;
        QString Name() const;
    };

    TfrmPSkinControl(QWidget* owner, THVTID instanceID);

    void UpdateGUI() override;

    // A left click on a cell of the list (row in display order).
    void CellClicked(int row, int column);
    void AddSkin();
    void CheckForUpdates();

    const std::vector<TSkinRow>& Rows() const { return fRows; }

    QPushButton* btnAdd;
    QPushButton* btnCheckUpdates;
    QComboBox* cbLoginSkin;
    QLabel* lblError;
    QTreeWidget* lvSkins;

private:
    void repaintList();
    void loginSkinChosen(int index);

    std::vector<TSkinRow> fRows;
    bool fLoading = false;
};
