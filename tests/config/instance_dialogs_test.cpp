// The device search as a page runs it (start, the found devices, taking one
// over, the stop when the dialog closes) and the "Manage Forms" and "Manage
// Configurators" choosers with their results.
#include "config/manage_configurators.h"
#include "config/manage_forms.h"
#include "config/register.h"
#include "config/search_dialog.h"
#include "tests/config/instance_view_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace modules;

TEST_F(InstanceViewTest, SearchListsEachDeviceOnceAndHandsTheChosenOneToThePage)
{
    RegisterConfigViews();
    useFakeGenericPage();
    const int configurator = instance(Configurator, "Bus");
    openMirror();
    TfrmEditInstance& v = view(configurator);
    TPropertyPageFrame* page = v.PropertyPage();
    ASSERT_NE(page, nullptr);
    // Draining the call log and the page log here makes the expectations below see only what the
    // search itself causes.
    calls();
    pageLog.clear();

    // The page asks whether the instance can search before it starts one; the dialog only appears
    // once pump() has delivered the server's messages.
    page->StartSearching();
    EXPECT_EQ(calls(), (QStringList{"HVT_SupportsSearching " + n(configurator),
                                    "HVT_StartSearch " + n(configurator)}));
    pump();
    ASSERT_TRUE(page->IsSearching());
    // The search dialog is made as a child of the view, so findChild reaches it; by now the server
    // has reported four devices and the end of its search.
    auto* dialog = v.findChild<TfrmSearchDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->DeviceCount(), 4);
    EXPECT_EQ(dialog->lblProgress->text(), "Search is complete!");

    // A name known in other case is no new device; the instance's own row
    // sorts after the devices without an instance.
    v.MessageSink(
        THVTMessage(THVTID(configurator), IM_SEARCHUPDATE, {"HALL MOTION SENSOR", 0, "Address", 99}));
    v.MessageSink(THVTMessage(THVTID(configurator), 10513, {"Bus itself", configurator}));
    v.MessageSink(THVTMessage(THVTID(configurator), IM_SEARCHUPDATE, {"Cellar light", 0, "Address", 30}));
    ASSERT_EQ(dialog->DeviceCount(), 6);
    // Row 4 is the last device without an instance and row 5 is the one whose id is the
    // configurator itself, shown as "This Module".
    EXPECT_EQ(dialog->lvDevices->topLevelItem(4)->text(0), "Cellar light");
    EXPECT_EQ(dialog->lvDevices->topLevelItem(5)->text(1), "This Module");
    EXPECT_EQ(dialog->lvDevices->topLevelItem(0)->text(1), "None");
    EXPECT_EQ(dialog->lvDevices->topLevelItem(0)->background(0).color(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(dialog->lvDevices->topLevelItem(0)->text(0),
              "Hall motion sensor"); // the first found is selected
    EXPECT_TRUE(dialog->btnOK->isEnabled());

    // OK without a selection warns and keeps the dialog.
    dialog->lvDevices->clearSelection();
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    dialog->Confirm();
    EXPECT_EQ(TDialogScript::Texts(), QStringList{"No Device selected!"});
    EXPECT_TRUE(page->IsSearching());

    // Taking one over: the page gets its pairs, the dialog closes and the
    // search stops.
    dialog->lvDevices->setCurrentItem(dialog->lvDevices->topLevelItem(4));
    dialog->btnOK->click();
    pump();
    EXPECT_EQ(pageLog, QStringList{"page SearchSelected Address=30"});
    EXPECT_FALSE(page->IsSearching());
    EXPECT_EQ(calls(), QStringList{"HVT_StopSearch " + n(configurator)});

    // The server ending the search closes the dialog without another stop;
    // Escape in the view stops a running search.
    page->StartSearching();
    pump();
    ASSERT_TRUE(page->IsSearching());
    calls();
    // While a search runs, Escape is handled: it checks search support and stops it; the server's
    // end of search then closes the dialog without a second stop, and a later Escape is not
    // handled.
    EXPECT_TRUE(v.HandleEscape());
    EXPECT_EQ(calls(),
              (QStringList{"HVT_SupportsSearching " + n(configurator), "HVT_StopSearch " + n(configurator)}));
    pump();
    EXPECT_FALSE(page->IsSearching());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(v.HandleEscape());
}

TEST_F(InstanceViewTest, ManageFormsListsDesignerFormsAndReportsCancelNewOrChoice)
{
    // Each media item gets a type, a file and a name; only the two form items whose file ends in
    // ".bin", in either case, are expected as rows.
    auto form = [](int type, const QString& file, const QString& name) {
        const int id = HVT_CreateMedia(type);
        HVT_SetMediaFile(id, file, false);
        HVT_SetName(id, name);
        return id;
    };
    const int first = form(mtForm, "forms/first.bin", "First");
    form(mtForm, "forms/other.json", "Not a designer form");
    form(mtImage, "images/picture.bin", "Not a form");
    const int second = form(mtForm, "forms/second.BIN", "Second");
    openMirror();

    TDialogScript::PushDialog([&](QDialog& d) {
        auto& f = static_cast<TfrmManageForms&>(d);
        QList<THVTID> rows = f.RowIDs();
        // The rows are sorted before comparing, because only which ids are listed is checked, not
        // their order.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (QList<THVTID>{THVTID(std::min(first, second)), THVTID(std::max(first, second))}));
        const QTreeWidgetItem* row = f.lvItems->topLevelItem(f.RowIDs().indexOf(THVTID(first)));
        EXPECT_EQ(row->text(1), "First");
        EXPECT_EQ(row->text(2), "0 kb");
        // OK with nothing selected only warns; the dialog stays open for the deletes below.
        f.btnOK->click();
        EXPECT_EQ(TDialogScript::Texts(), QStringList{"No form selected!"});
        // Deleting asks first; No keeps the row.
        TDialogScript::PushAnswer(QMessageBox::No);
        // The first delete is answered No and keeps the row; the second is answered Yes, so
        // exactly one HVT_DeleteMedia reaches the server.
        f.DeleteRow(THVTID(second));
        TDialogScript::PushAnswer(QMessageBox::Yes);
        f.DeleteRow(THVTID(second));
        EXPECT_EQ(f.RowIDs(), QList<THVTID>{THVTID(first)});
        // Rejecting the dialog makes SelectForm report Cancelled, which maps to the main result 1.
        return int(QDialog::Rejected);
    });
    const TManageResult cancelled = SelectForm(nullptr);
    EXPECT_EQ(cancelled.Kind, TManageResult::TKind::Cancelled);
    EXPECT_EQ(cancelled.ToMainResult(), 1);
    // Log entry 0 is the "No form selected!" warning, so entry 1 is the delete question, whose
    // default button is No.
    EXPECT_EQ(TDialogScript::Log().at(1).Default, QMessageBox::No);
    EXPECT_EQ(calls(), QStringList{"HVT_DeleteMedia " + n(second) + " false"});

    TDialogScript::PushDialog([&](QDialog& d) {
        auto& f = static_cast<TfrmManageForms&>(d);
        f.lvItems->setCurrentItem(f.lvItems->topLevelItem(0));
        f.btnNew->click(); // "New" drops the selection
        return d.result();
    });
    // "New" drops the selection, and that result maps to the main result 0 rather than to a form
    // id.
    EXPECT_EQ(SelectForm(nullptr).ToMainResult(), 0);

    TDialogScript::PushDialog([&](QDialog& d) {
        auto& f = static_cast<TfrmManageForms&>(d);
        f.lvItems->setCurrentItem(f.lvItems->topLevelItem(f.RowIDs().indexOf(THVTID(first))));
        f.btnOK->click();
        return d.result();
    });
    const TManageResult chosen = SelectForm(nullptr);
    EXPECT_EQ(chosen.Kind, TManageResult::TKind::Chosen);
    // A chosen form maps to its own id, and choosing it asks nothing of the server.
    EXPECT_EQ(chosen.ToMainResult(), first);
    EXPECT_TRUE(calls().isEmpty());
}

// Only the Vistrel and Configurator instances are offered; the gateway is not.
TEST_F(InstanceViewTest, ManageConfiguratorsFiltersByTypeOrModule)
{
    const int vistrel = instance(Vistrel, "Visualisation");
    const int bus = instance(Configurator, "Bus");
    instance(Gateway, "Gateway");
    openMirror();

    TDialogScript::PushDialog([&](QDialog& d) {
        auto& c = static_cast<TfrmManageConfigurators&>(d);
        QList<THVTID> rows = c.RowIDs();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (QList<THVTID>{THVTID(std::min(vistrel, bus)), THVTID(std::max(vistrel, bus))}));
        c.btnOK->click();
        EXPECT_EQ(TDialogScript::Texts(), QStringList{"No configurator selected!"});
        // After the bus is deleted, row 0 can only be the visualisation, so OK returns its id.
        TDialogScript::PushAnswer(QMessageBox::Yes);
        c.DeleteRow(THVTID(bus));
        c.lvItems->setCurrentItem(c.lvItems->topLevelItem(0));
        c.btnOK->click();
        return d.result();
    });
    EXPECT_EQ(SelectConfigurator(nullptr, QString()).ToMainResult(), vistrel); // the only row left
    EXPECT_EQ(TDialogScript::Texts().last(), "Do you really want to delete this configurator?");
    EXPECT_EQ(calls(), QStringList{"HVT_DeleteInstance " + n(bus)});

    // One module, its id in any case.
    TDialogScript::PushDialog([&](QDialog& d) {
        EXPECT_EQ(static_cast<TfrmManageConfigurators&>(d).RowIDs(), QList<THVTID>{THVTID(vistrel)});
        return int(QDialog::Rejected);
    });
    // A module id restricts the rows to that module even in lower case; rejecting again gives 1.
    EXPECT_EQ(SelectConfigurator(nullptr, Vistrel.toLower()).ToMainResult(), 1);
}
