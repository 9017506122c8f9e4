// "Manage servers": the stored list with sorting, edit and delete icons, and
// "New". Every change is saved at once; OK and Cancel only close.
#pragma once

#include "connect/connection_add_server.h"
#include "connect/server_list.h"

#include <QDialog>

#include <optional>

class QAbstractButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmConnectionManageServer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectionManageServer(TServerList& servers, QWidget* parent = nullptr);

    // Rebuilds the rows from the list and sorts them.
    void RebuildList();
    // Header click on a column (0..4): sorting rules of the dialog.
    void HeaderClicked(int column);
    // The row commands, by list index (as the icon columns do).
    void EditServer(int index);
    void DeleteServer(int index);
    void NewServer();
    // List index of the selected row, -1 when none.
    int SelectedIndex() const;

    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortOrder() const { return fSortOrder; }

    QTreeWidget* lvServers;
    QPushButton* btnNew;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnProxy;

private:
    void sortRows();
    void itemPressed(QTreeWidgetItem* item, int column);

    TServerList& fServers;
    int fSortColumn = 2;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
};

// The list as a picker (the console's start without a server): OK with a
// selected row, or a double click on it, returns that entry's index.
std::optional<int> ChooseServer(TServerList& servers, QWidget* parent = nullptr);

// "Proxy settings": shows the proxy in use (from the environment) and how to
// change it.
void ShowProxySettings(QWidget* parent);
