// Add instance: the catalogue calls for each kind of restriction, the rows
// (aliases, vendor order), the quick filter and vendor choice, the filter
// text kept between openings, and the calls of a confirmed dialog.
#include "dialogs/add_instance.h"
#include "dialogs/location_frame.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kGateway = "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}";
const QString kLight = "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}";
const QString kDummy = "{485D0419-BE97-4548-AA9C-C083EB82E61E}";

QStringList commonSettings(int id, const QString& name, int parent)
{
    const QString i = QString::number(id);
    return {"HVT_SetName " + i + " " + name, "HVT_SetParent " + i + " " + QString::number(parent),
            "HVT_SetInfo " + i + " ",        "HVT_SetIcon " + i + " ",
            "HVT_SetHidden " + i + " false", "HVT_SetDisabled " + i + " false"};
}

} // namespace

class AddInstanceTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        TfrmAddInstance::ForgetFilter();
    }
    void TearDown() override
    {
        TfrmAddInstance::ForgetFilter();
        DialogsTest::TearDown();
    }
};

TEST_F(AddInstanceTest, WholeCatalogueFiltersAndCreatesTheChosenAlias)
{
    const int rooms = category("Rooms");
    open();
    answer<TfrmAddInstance>([&](TfrmAddInstance& d) {
        EXPECT_EQ(calls(), (QStringList{"HVT_GetLibraries []", "HVT_GetModules []"}));
        const QStringList rows = d.VisibleRows();
        // A module with aliases is a row per alias; vendors in brackets (the
        // module type standing in for a missing vendor) come last.
        EXPECT_EQ(rows.mid(0, 3),
                  (QStringList{"Demo Devices Demo Climate Sensor", "Demo Devices Demo Configurator",
                               "Demo Devices Demo Dimmer"}));
        EXPECT_EQ(rows.filter("Demo Devices").size(), rows.indexOf("(Configurator) Vistrel Configurator"));
        EXPECT_LT(rows.indexOf("(Core) Archive Control"), rows.indexOf("(I/O) Client Socket"));
        EXPECT_LT(rows.indexOf("(I/O) Serial Port"), rows.indexOf("(Misc) Dummy Module"));
        EXPECT_EQ(d.cbVendor->itemText(0), "- All vendors -");
        EXPECT_EQ(d.cbVendor->itemText(1), "Demo Devices");
        EXPECT_EQ(d.cbVendor->count(), 6);             // Demo Devices and five module types
        EXPECT_EQ(d.lblModule->text(), "Demo Sensor"); // the first row is selected
        EXPECT_EQ(d.lblAuthor->text(), "Halvetra Demo");

        // The pattern is matched in lower case; "?" is one character.
        d.edFilter->setText("  SW?TCH ");
        EXPECT_EQ(d.VisibleRows(), QStringList{"Demo Devices Demo Switch"});
        EXPECT_EQ(d.GetModuleID(), kLight);
        d.edFilter->setText("sw??tch");
        EXPECT_EQ(d.VisibleRows(), QStringList());
        EXPECT_EQ(d.lblModule->text(), "No Module selected.");
        EXPECT_TRUE(d.lblAuthor->isHidden());
        d.Next();
        EXPECT_EQ(d.CurrentPage(), 0);
        d.edFilter->setText(QString(300, 'x'));
        EXPECT_EQ(TDialogScript::Texts(),
                  (QStringList{"No device selected!", "Soruce/Pattern exceeds length of 255 chars"}));

        // The vendor choice and the filter together.
        d.edFilter->setText("m");
        d.cbVendor->setCurrentIndex(d.cbVendor->findText("(Misc)"));
        EXPECT_EQ(d.VisibleRows(), (QStringList{"(Misc) Dummy Module", "(Misc) Media Player"}));
        d.cbVendor->setCurrentIndex(0);
        d.edFilter->setText("switch");

        d.Next();
        EXPECT_EQ(d.CurrentPage(), 1);
        EXPECT_EQ(d.frmLocation->edName->text(), "Demo Switch");
        EXPECT_EQ(d.frmLocation->Location(), rooms);
        d.frmLocation->edName->clear();
        d.Confirm();
        EXPECT_EQ(TDialogScript::Texts().last(), "Name field is empty!");
        d.frmLocation->edName->setText("Hall switch");
        d.Confirm();
        return d.result();
    });
    const THVTID id = AddInstance(nullptr, THVTID(rooms), QString());
    ASSERT_NE(id, 0);
    EXPECT_EQ(calls(),
              QStringList{"HVT_CreateInstance " + kLight} + commonSettings(id, "Hall switch", rooms));
    EXPECT_EQ(main.Texts(), QStringList{"CreateEditInstanceView " + n(id)});

    // The filter text comes back, selected, at the next opening; cancelling
    // creates nothing.
    main.Clear();
    answer<TfrmAddInstance>([](TfrmAddInstance& d) {
        EXPECT_EQ(d.edFilter->text(), "switch");
        EXPECT_EQ(d.edFilter->selectedText(), "switch");
        EXPECT_EQ(d.VisibleRows(), QStringList{"Demo Devices Demo Switch"});
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AddInstance(nullptr, 0, QString()), 0);
    EXPECT_EQ(calls(), (QStringList{"HVT_GetLibraries []", "HVT_GetModules []"}));
    EXPECT_TRUE(main.Calls.empty());
}

TEST_F(AddInstanceTest, RestrictedListsOfferOnlyCompatibleOrOneTypeOfModules)
{
    open();
    TfrmAddInstance::ForgetFilter();
    // Remembered from an earlier opening; a restricted opening forgets it.
    answer<TfrmAddInstance>([](TfrmAddInstance& d) {
        d.edFilter->setText("meter");
        return int(QDialog::Rejected);
    });
    AddInstance(nullptr, 0, QString());
    calls();

    answer<TfrmAddInstance>([&](TfrmAddInstance& d) {
        EXPECT_EQ(calls(), (QStringList{"HVT_GetLibraries []", "HVT_GetCompatibleModules " + kGateway,
                                        R"(HVT_GetModules ["{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}",)"
                                        R"("{3E9F1A6C-7B2D-4E08-95A4-C8D1F0B2E637}"])"}));
        EXPECT_EQ(d.VisibleRows(), (QStringList{"(I/O) Client Socket", "(I/O) Serial Port"}));
        EXPECT_FALSE(d.cbVendor->isEnabled());
        EXPECT_TRUE(d.edFilter->isHidden());
        EXPECT_TRUE(d.lblQuickFilter->isHidden());
        EXPECT_EQ(d.edFilter->text(), "");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AddInstance(nullptr, 0, kGateway), 0);
    EXPECT_EQ(TfrmAddInstance::RememberedFilter(), "");
    EXPECT_TRUE(calls().isEmpty());

    // The configurator links: one module type, the type as the vendor even
    // where the module names one.
    answer<TfrmAddInstance>([&](TfrmAddInstance& d) {
        const QStringList made = calls();
        EXPECT_EQ(made.size(), 3);
        EXPECT_EQ(made.value(1), "HVT_GetModuleListByType 4");
        EXPECT_EQ(d.VisibleRows(),
                  (QStringList{"(Configurator) Demo Configurator", "(Configurator) Vistrel Configurator"}));
        return int(QDialog::Rejected);
    });
    AddInstance(nullptr, 0, TfrmAddInstance::ModuleTypeText(mtConfigurator));

    // The next unrestricted opening starts with an empty filter.
    answer<TfrmAddInstance>([&](TfrmAddInstance& d) {
        EXPECT_EQ(d.edFilter->text(), "");
        EXPECT_FALSE(d.edFilter->isHidden());
        EXPECT_TRUE(d.SelectDevice("Dummy Module"));
        d.Next();
        d.Confirm();
        return d.result();
    });
    const THVTID dummy = AddInstance(nullptr, 0, QString());
    ASSERT_NE(dummy, 0);
    // A module with nothing to configure opens no view.
    EXPECT_TRUE(calls().contains("HVT_CreateInstance " + kDummy));
    EXPECT_TRUE(main.Calls.empty());
}
