// TfrmAddInstance: a new instance, on two pages: the module (a list of
// vendors and devices from the server's catalogue, with a quick filter) and
// the common settings. AddInstance shows it and creates the instance.
#pragma once

#include "core/hvt_types.h"
#include "core/json_rpc.h"
#include "dialogs/paged_dialog.h"

#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmLocationFrame;

class TfrmAddInstance : public TPagedDialog
{
    Q_OBJECT

public:
    explicit TfrmAddInstance(QWidget* parent = nullptr);

    // Before loading: empty (the whole catalogue), a module type text such
    // as "(Configurator)", or a module id whose compatible modules are
    // offered. A non-empty value empties the remembered filter text.
    void SetCompatibleGUID(const QString& compatibleGUID);
    // Reads the libraries and the module catalogue and fills page 1. A
    // failing call goes to the general error display; the list stays empty.
    void LoadCatalogue();
    // The selected row's module id; empty without a selection.
    QString GetModuleID() const;
    // The vendor and device texts of the visible rows, in list order.
    QStringList VisibleRows() const;
    // Selects the first row whose device text equals `device` (false when
    // there is none or it is hidden).
    bool SelectDevice(const QString& device);

    // The translated module type text ("(Core)", "(I/O)", ...).
    static QString ModuleTypeText(int moduleType);
    // The quick filter text kept between openings in this process.
    static QString RememberedFilter();
    static void ForgetFilter();

    QComboBox* cbVendor;
    QLabel* lblQuickFilter;
    QLineEdit* edFilter;
    QTreeWidget* lvDevices;
    QLabel* lblModule;
    QLabel* lblAuthorCaption;
    QLabel* lblAuthor;
    TfrmLocationFrame* frmLocation;

protected:
    void LeavePage(int index) override;
    void Validate() override;

private:
    struct TDeviceRow
    {
        QString vendor;
        QString device;
        nlohmann::json module;
    };

    void buildRows(const nlohmann::json& modules);
    void applyFilter();
    void selectionChanged();
    const TDeviceRow* selectedRow() const;

    QString fCompatibleGUID;
    nlohmann::json fLibraries = nlohmann::json::array();
    std::vector<TDeviceRow> fRows;
    bool fFiltering = false;
};

// The main window's add-instance operation: shows the dialog for a parent
// and a module restriction (see SetCompatibleGUID); on "OK" creates the
// instance, applies the common settings and opens its configuration view
// (except for the two modules that have nothing to configure). Returns the
// new id, 0 when cancelled.
THVTID AddInstance(QWidget* parent, THVTID parentID, const QString& compatibleGUID);
