// The archive control page. The mirror comes from the demo server (the
// variables the archive's rows name); the archive's answers come from a
// scripted stand-in whose calls are recorded, and the archive's log
// messages are handed to the page as the edit-instance view hands them on.
#include "config/pages/archive_control.h"
#include "config/pages/archive_control_delete.h"
#include "tests/cli/fake_server.h"
#include "tests/config/maintenance_pages_fixture.h"
#include "viewkit/status_colours.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace {

using Page = TfrmPArchiveControl;
using json = nlohmann::json;

json row(int id, bool active, bool valid, qint64 records = 10)
{
    return {{"VariableID", id},
            {"AggregationActive", active},
            {"IsValid", valid},
            {"FirstTime", records ? 1700000000 : 0},
            {"LastTime", records ? 1700086400 : 0},
            {"RecordCount", records},
            {"RecordSize", records * 16}};
}

} // namespace

class ArchivePageTest : public MaintenancePageTest
{
protected:
    // Variables in the mirror: two floats, a string and a boolean; the
    // archive also names a variable that no longer exists.
    void SetUp() override
    {
        MaintenancePageTest::SetUp();
        auto variable = [this](int type, const QString& name) {
            const int id = HVT_CreateVariable(type);
            HVT_SetName(id, name);
            return id;
        };
        outside = variable(vtFloat, "outside");
        kitchen = variable(vtFloat, "Kitchen");
        text = variable(vtString, "Text");
        door = variable(vtBoolean, "door");
        archive = instanceOf("{43192F0B-135B-4CE7-A0A7-1475603F3060}");

        fake.on("AC_GetAggregationVariables", [this](const json&, int&, std::string& body) {
            std::lock_guard lock(mutex);
            body = reply(json(rows));
        });
        fake.on("AC_ReAggregateVariable", [this](const json& p, int&, std::string& body) {
            std::lock_guard lock(mutex);
            for (json& r : rows)
                if (r["VariableID"] == p[1])
                    r["IsValid"] = true;
            body = reply(true);
        });
        for (const char* method : {"AC_DeleteVariableData", "AC_ChangeVariableID"})
            fake.result(method, true);
        fake.start();
    }

    static std::string reply(const json& result)
    {
        return json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump();
    }

    // The page, with the archive's calls going to the stand-in from now on.
    Page* makeArchivePage(std::vector<json> list, bool keepTimer = false)
    {
        rows = std::move(list);
        Page* page = makePage<Page>("Archive Control", archive);
        InitializeRPC(QStringLiteral("127.0.0.1"), fake.port(), false, 0, QString(), QString(), QString());
        if (page && !keepTimer)
            page->tmrOpening->stop();
        return page;
    }

    // The archive's calls since the last look, as "method p1 p2 ...".
    QStringList archiveCalls()
    {
        QStringList out;
        const auto all = fake.requests();
        for (size_t i = seen; i < all.size(); ++i) {
            QString line = QString::fromStdString(all[i].method);
            for (const json& p : all[i].params)
                line += " " + QString::fromStdString(p.is_string() ? p.get<std::string>() : p.dump());
            out << line;
        }
        seen = all.size();
        return out;
    }

    void log(Page& page, int kind, const QString& text, THVTID sender = 0)
    {
        page.MessageSink(THVTMessage(sender ? sender : archive, kind, {QStringLiteral("Archive"), text, 0}));
    }

    static void select(Page& page, int id)
    {
        for (int i = 0; i < page.lvVariables->topLevelItemCount(); ++i)
            if (page.lvVariables->topLevelItem(i)->text(Page::colVariableID) == QString::number(id))
                page.lvVariables->setCurrentItem(page.lvVariables->topLevelItem(i));
    }

    FakeServer fake;
    std::mutex mutex;
    std::vector<json> rows;
    size_t seen = 0;
    int outside = 0, kitchen = 0, text = 0, door = 0;
    THVTID archive = 0;
};

TEST_F(ArchivePageTest, OpeningRunFollowsOnlyTheNoticeOfTheRunningVariable)
{
    const QString a = n(archive);
    // Due: the two floats and the boolean that are not valid. Not due: the
    // string, the valid one, the one without aggregation, the vanished one.
    TDialogScript::PushAnswer(QMessageBox::Yes);
    Page* page = makeArchivePage({row(outside, true, false), row(kitchen, true, false),
                                  row(text, true, false), row(door, false, false), row(65000, true, false)},
                                 true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Running(); }, 3000));
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList{"You have 2 variables that need reaggregation. Do you want do reaggregate now?"});
    // Rows in "Variable" order, case-insensitively: door, Kitchen, outside, Text, then the unknown one
    // (an empty path sorts first).
    EXPECT_EQ(column(*page->lvVariables, Page::colVariableID),
              QStringList({"65000", n(door), n(kitchen), n(outside), n(text)}));
    EXPECT_EQ(archiveCalls(), QStringList({"AC_GetAggregationVariables " + a + " true",
                                           "AC_ReAggregateVariable " + a + " " + n(kitchen)}));
    EXPECT_EQ(page->lblRemaining->text(), "Reaggregating variables.... 2 left");
    EXPECT_EQ(page->lblStatus->text(), "> Reaggregation for VariableID #" + n(kitchen) + " is starting!");
    EXPECT_FALSE(page->lvVariables->isEnabled());
    EXPECT_FALSE(page->btnReaggregateAll->isEnabled());

    // Progress, a warning and an error change only the status line; the
    // error turns it red. Notices from elsewhere, or about another
    // variable, do not move the run on.
    log(*page, KL_MESSAGE, "Reaggregation for VariableID #" + n(kitchen) + " started (10 records)");
    EXPECT_EQ(page->lblStatus->text(),
              "> Reaggregation for VariableID #" + n(kitchen) + " started (10 records)");
    log(*page, KL_WARNING, "Slow disk");
    EXPECT_EQ(page->lblStatus->text(), "> Slow disk");
    log(*page, KL_ERROR, "Day 3 unreadable");
    EXPECT_TRUE(page->lblStatus->styleSheet().contains(StatusText(TStatusTone::Error).name()));
    log(*page, KL_DEBUG, "not a log line");
    EXPECT_EQ(page->lblStatus->text(), "> Day 3 unreadable");
    log(*page, KL_NOTIFY, "Reaggregation for VariableID #" + n(kitchen) + " finished", THVTID(kitchen));
    log(*page, KL_NOTIFY, "Reaggregation for VariableID #" + n(outside) + " finished");
    log(*page, KL_NOTIFY, "Reaggregation for VariableID #" + n(kitchen) + "9 finished");
    EXPECT_EQ(archiveCalls(), QStringList());
    EXPECT_EQ(page->RunningVariable(), kitchen);

    log(*page, KL_NOTIFY, "Reaggregation for VariableID #" + n(kitchen) + " finished");
    EXPECT_FALSE(page->lblStatus->styleSheet().contains(StatusText(TStatusTone::Error).name()));
    EXPECT_EQ(archiveCalls(), QStringList{"AC_ReAggregateVariable " + a + " " + n(outside)});
    EXPECT_EQ(page->lblRemaining->text(), "Reaggregating variables.... 1 left");
    log(*page, KL_NOTIFY, "Reaggregation for VariableID #" + n(outside) + " finished");
    EXPECT_EQ(archiveCalls(), QStringList{"AC_GetAggregationVariables " + a + " true"});
    EXPECT_EQ(TDialogScript::Texts().back(), "Reaggregation was successful!");
    EXPECT_FALSE(page->Running());
    EXPECT_TRUE(page->lvVariables->isEnabled());
    EXPECT_TRUE(page->btnReaggregateAll->isEnabled());
}

TEST_F(ArchivePageTest, ReaggregateAllStartsNothingWithoutAggregatedVariables)
{
    Page* page = makeArchivePage({row(outside, false, true), row(door, false, false)});
    ASSERT_NE(page, nullptr);
    page->OpeningCheck(); // nothing due: no question
    EXPECT_EQ(TDialogScript::Texts(), QStringList());
    archiveCalls();
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->ReaggregateAll();
    EXPECT_EQ(archiveCalls(), QStringList());
    EXPECT_FALSE(page->Running());
    EXPECT_TRUE(page->btnReaggregateAll->isEnabled());

    // Declined: nothing either; a valid aggregated variable is re-run.
    rows = {row(outside, true, true)};
    page->LoadList();
    archiveCalls();
    page->ReaggregateAll(); // unanswered: No
    EXPECT_EQ(archiveCalls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->ReaggregateAll();
    EXPECT_EQ(archiveCalls(), QStringList{"AC_ReAggregateVariable " + n(archive) + " " + n(outside)});
    EXPECT_TRUE(page->Running());
}

TEST_F(ArchivePageTest, ListTextsColoursAndSorting)
{
    Page* page = makeArchivePage({row(outside, true, true, 0), row(kitchen, true, true, 3 * 65536),
                                  row(door, false, true), row(65000, true, true, 0)});
    ASSERT_NE(page, nullptr);
    page->LoadList();
    const QTreeWidget& list = *page->lvVariables;
    EXPECT_EQ(page->lblStatistics->text(), "Variables: 4, Records: 196618, Size: 3.00 MB");
    ASSERT_EQ(list.topLevelItemCount(), 4);
    // The vanished variable: no path, "Unknown" everywhere; an existing one
    // without records: "Never".
    const QTreeWidgetItem* gone = list.topLevelItem(0);
    EXPECT_EQ(gone->text(Page::colVariableID), "65000");
    for (int c :
         {int(Page::colFirstValue), int(Page::colLastValue), int(Page::colRecords), int(Page::colSize)})
        EXPECT_EQ(gone->text(c), "Unknown") << c;
    const QTreeWidgetItem* empty = list.topLevelItem(3); // outside
    EXPECT_EQ(empty->text(Page::colFirstValue), "Never");
    EXPECT_EQ(empty->text(Page::colRecords), "0");
    EXPECT_EQ(list.topLevelItem(2)->text(Page::colSize), "3.00 MB");
    EXPECT_EQ(empty->background(0).color(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(0xDF, 0xDF, 0xDF)); // door: not aggregated
    EXPECT_EQ(list.topLevelItem(2)->background(0).color(), QColor(Qt::white));

    page->SortBy(Page::colVariable); // the current column: reversed
    EXPECT_EQ(column(list, Page::colVariableID), QStringList({n(outside), n(kitchen), n(door), "65000"}));
    page->SortBy(Page::colRecords);
    EXPECT_EQ(column(list, Page::colVariableID).last(), n(kitchen));
    page->SortBy(Page::colVariableID);
    QStringList ids = column(list, Page::colVariableID);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(),
                               [](const QString& x, const QString& y) { return x.toInt() < y.toInt(); }));
}

TEST_F(ArchivePageTest, DeleteTimespanTransferAndCleanup)
{
    Page* page = makeArchivePage(
        {row(outside, true, true), row(kitchen, true, true), row(65000, true, true), row(65001, true, true)});
    ASSERT_NE(page, nullptr);
    page->LoadList();
    const QString a = n(archive);
    EXPECT_FALSE(page->btnDelete->isEnabled());
    select(*page, outside);
    EXPECT_TRUE(page->btnDelete->isEnabled());
    EXPECT_TRUE(page->btnCleanup->isEnabled());
    archiveCalls();

    // Delete: No (the default) sends nothing.
    page->DeleteSelected();
    EXPECT_EQ(archiveCalls(), QStringList());
    EXPECT_EQ(TDialogScript::Log().back().Default, QMessageBox::No);
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->DeleteSelected();
    EXPECT_EQ(archiveCalls(), QStringList({"AC_DeleteVariableData " + a + " " + n(outside) + " 0 0",
                                           "AC_GetAggregationVariables " + a + " true"}));

    // Time span left at the presets: from now to now, nothing older.
    select(*page, outside);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    answer<TfrmArchiveControl_Delete>([](TfrmArchiveControl_Delete&) { return int(QDialog::Rejected); });
    page->TimespanDeleteSelected();
    EXPECT_EQ(archiveCalls(), QStringList());
    answer<TfrmArchiveControl_Delete>([](TfrmArchiveControl_Delete& d) {
        EXPECT_EQ(d.windowTitle(), "Bulk delete");
        return int(QDialog::Accepted);
    });
    page->TimespanDeleteSelected();
    const QStringList span = archiveCalls();
    ASSERT_EQ(span.size(), 1);
    const QStringList parts = span[0].split(' ');
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[3], parts[4]);
    EXPECT_GE(parts[3].toLongLong(), before - 1); // the pickers show whole seconds
    EXPECT_EQ(TDialogScript::Texts().back(), "The data has been deleted!");

    // Transfer: the picker is limited to variables of the old one's type;
    // for a vanished variable to variables of any type.
    TObjectTypes kinds;
    std::vector<TVarTypes> types;
    main.SelectTree = [&](TObjectTypes k, TVarTypes t, THVTID& id) {
        kinds = k;
        types.push_back(t);
        id = THVTID(kitchen);
        return types.size() > 1;
    };
    select(*page, outside);
    page->TransferSelected(); // cancelled in the picker
    EXPECT_EQ(archiveCalls(), QStringList());
    select(*page, 65000);
    page->TransferSelected();
    EXPECT_EQ(archiveCalls(), QStringList({"AC_ChangeVariableID " + a + " 65000 " + n(kitchen),
                                           "AC_GetAggregationVariables " + a + " true"}));
    EXPECT_EQ(kinds, TObjectTypes{otVariable});
    EXPECT_EQ(types[0], TVarTypes{vtFloat});
    EXPECT_TRUE(types[1].contains(vtString) && types[1].contains(vtBoolean));
    EXPECT_EQ(TDialogScript::Texts().back(), "The data has been moved to the new VariableID!");

    // Cleanup removes the data of every vanished variable, then reloads.
    page->Cleanup(); // declined
    EXPECT_EQ(archiveCalls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    page->Cleanup();
    EXPECT_EQ(archiveCalls(), QStringList({"AC_DeleteVariableData " + a + " 65000 0 0",
                                           "AC_DeleteVariableData " + a + " 65001 0 0",
                                           "AC_GetAggregationVariables " + a + " true"}));
    EXPECT_EQ(TDialogScript::Texts().back(), "Cleanup was successful!");
    EXPECT_TRUE(page->pnlProgress->isHidden());
    EXPECT_TRUE(page->btnCleanup->isEnabled());

    // A failing cleanup still gives the page back.
    fake.on("AC_DeleteVariableData", [](const json&, int&, std::string& body) {
        body = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"Archive is busy"}})";
    });
    TDialogScript::PushAnswer(QMessageBox::Yes);
    EXPECT_ANY_THROW(page->Cleanup());
    EXPECT_TRUE(page->pnlProgress->isHidden());
    EXPECT_TRUE(page->btnCleanup->isEnabled());

    // Editing: a vanished variable cannot be edited; an existing one opens
    // its dialog through the main window.
    page->EditRow(0);
    EXPECT_EQ(TDialogScript::Texts().back(), "You cannot edit a non existant variable!");
}

// Against the demo server's archive: a run over the outdated variables from
// the opening question to "Reaggregation was successful!", driven by the
// archive's own log messages through the change stream.
class ArchiveDemoTest : public MaintenancePageTest
{
protected:
    QStringList serverArguments() const override { return {QStringLiteral("--demo")}; }
};

TEST_F(ArchiveDemoTest, RunFromTheOpeningQuestionToSuccess)
{
    const THVTID archive = instanceOf("{43192F0B-135B-4CE7-A0A7-1475603F3060}");
    // Two logged number variables with history, made outdated by deleting
    // their first record.
    std::vector<int> outdated;
    for (const json& r : AC_GetAggregationVariables(archive, true)) {
        const int id = r["VariableID"].get<int>();
        json variable;
        try {
            variable = hvt::CallTyped<json>("HVT_GetVariable", id);
        } catch (const std::exception&) {
            continue; // the archive still holds data of a deleted variable
        }
        if (!r["AggregationActive"].get<bool>() || r["RecordCount"].get<qint64>() < 2 ||
            variable.value("VariableType", -1) == vtString || variable.value("VariableType", -1) < 0)
            continue;
        AC_DeleteVariableData(archive, id, r["FirstTime"].get<qint64>(), r["FirstTime"].get<qint64>());
        outdated.push_back(id);
        if (outdated.size() == 2)
            break;
    }
    ASSERT_EQ(outdated.size(), 2u);

    TDialogScript::PushAnswer(QMessageBox::Yes);
    auto* page = makePage<TfrmPArchiveControl>("Archive Control", archive);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Running(); }, 3000));
    EXPECT_EQ(TDialogScript::Texts(),
              QStringList{"You have 2 variables that need reaggregation. Do you want do reaggregate now?"});
    const THVTID first = page->RunningVariable();
    for (int poll = 0; poll < 10 && page->Running(); ++poll)
        pump(page);
    EXPECT_FALSE(page->Running());
    EXPECT_EQ(TDialogScript::Texts().back(), "Reaggregation was successful!");

    QStringList runs;
    for (const QString& c : calls())
        if (c.startsWith("AC_"))
            runs << c;
    const QString a = n(archive);
    const int second = first == outdated[0] ? outdated[1] : outdated[0];
    EXPECT_EQ(runs, QStringList({"AC_GetAggregationVariables " + a + " true",
                                 "AC_ReAggregateVariable " + a + " " + n(first),
                                 "AC_ReAggregateVariable " + a + " " + n(second),
                                 "AC_GetAggregationVariables " + a + " true"}));
    for (const json& r : page->Rows())
        EXPECT_TRUE(!r["AggregationActive"].get<bool>() || r["IsValid"].get<bool>()) << r.dump();
}
