// "Manage servers": the stored list with sorting, edit and delete icons,
// "New" and "Forget certificate". Every change is saved at once; OK and
// Cancel only close.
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
    // Clears the entry's pinned certificate (after asking), so that the next
    // connection asks again whether to trust the server's certificate.
    void ForgetCertificate(int index);
    // List index of the selected row, -1 when none.
    int SelectedIndex() const;

    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortOrder() const { return fSortOrder; }

    QTreeWidget* lvServers;
    QPushButton* btnNew;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnProxy;
    QPushButton* btnForgetCertificate;

private:
    void sortRows();
    void itemPressed(QTreeWidgetItem* item, int column);
    void updateButtons();

    TServerList& fServers;
    int fSortColumn = 2;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
};

// The list as a picker (the console's start without a server, or after a
// failed connection): OK with a selected row, or a double click on it,
// returns that entry's index.
struct TChooseServerOptions
{
    // A line above the list (why the list is shown); empty for none.
    QString Prompt;
    // The row selected at first (list index), -1 for none.
    int Selected = -1;
    // Texts of the two buttons; empty keeps "OK" and "Cancel".
    QString AcceptText;
    QString RejectText;
};
std::optional<int> ChooseServer(TServerList& servers, QWidget* parent = nullptr,
                                const TChooseServerOptions& options = {});

// "Proxy settings": shows the proxy in use (from the environment) and how to
// change it.
void ShowProxySettings(QWidget* parent);
