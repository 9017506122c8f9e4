// TfrmSearchDialog: the devices a running search has found, for a page to
// take one over. It stays on top without blocking the view, and closing it
// ends the search (the page listens for its destruction).
#pragma once

#include "config/property_page.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmSearchDialog : public QDialog, public ISearchDialog
{
    Q_OBJECT

public:
    explicit TfrmSearchDialog(QWidget* owner = nullptr);

    void Initialize(THVTID instanceID, TOnSearchSelected onSearchSelected);

    // ISearchDialog. A device whose name is already listed (in any case) is
    // ignored.
    void AddDevice(const QString& device, THVTID instanceID, const TPropertiesAndValues& values) override;
    void SearchProgress(const QString& text) override;
    void SearchComplete() override;

    // "OK": hands the selected device's pairs to the page and closes; warns
    // without a selection.
    void Confirm();
    int DeviceCount() const;

    QLabel* lblProgress;
    QTreeWidget* lvDevices;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    struct TFoundDevice
    {
        QString name;
        THVTID instanceID = 0;
        TPropertiesAndValues values;
    };

    void updateButtons();

    THVTID fInstanceID = 0;
    TOnSearchSelected fOnSearchSelected;
    std::vector<TFoundDevice> fDevices;
};
