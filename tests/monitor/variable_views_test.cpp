// The watch view and the logged values view against a demo server: the
// watch view follows VM_UPDATE of its variable and writes each type (the
// calls the server recorded), steps in profile units, asks once for a
// read-only variable; the logged values view loads a day with its record
// limits and deletes single records.
#include "core/hvt_soap_proxy.h"
#include "monitor/ac_view.h"
#include "monitor/watch.h"
#include "tests/dialogs/dialogs_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QVariant toVariant(const nlohmann::json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return qlonglong(v.get<qint64>());
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return {};
}

class VariableViewsTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        DialogsTest::SetUp();
    }
    int variable(int type, const QString& name)
    {
        const int id = HVT_CreateVariable(type);
        HVT_SetName(id, name);
        return id;
    }
    // Brings the server's messages since the last poll into the mirror and the view.
    void poll(IWindow& view)
    {
        for (const auto& r : HVT_GetSnapshotChanges(position)) {
            QVariantList data;
            for (const auto& d : r["Data"])
                data << toVariant(d);
            const THVTMessage msg(THVTID(r["SenderID"].get<int>()), r["Message"].get<int>(), data);
            proxy->MessageSink(msg);
            view.MessageSink(msg);
            position = r["TimeStamp"].get<quint32>();
        }
    }
    void openAndMark()
    {
        open();
        position = proxy->SnapshotTimestamp();
    }
    quint32 position = 0;
};

} // namespace

TEST_F(VariableViewsTest, WatchFollowsUpdatesAndWritesEachType)
{
    const int b = variable(vtBoolean, "Switch");
    const int i = variable(vtInteger, "Count");
    const int s = variable(vtString, "Text");
    SetValueInteger(i, 7);
    openAndMark();

    // Boolean: the radio buttons write at once, but not while the view fills them.
    TfrmWatch wb;
    wb.OpenObject(THVTID(b));
    EXPECT_TRUE(wb.edValue->isHidden());
    EXPECT_TRUE(wb.rbFalse->isChecked());
    EXPECT_EQ(calls(), QStringList());
    wb.rbTrue->click();
    EXPECT_EQ(calls(), QStringList{"SetValueBoolean " + n(b) + " true"});
    poll(wb);
    ASSERT_EQ(wb.History().size(), 2u);
    EXPECT_TRUE(wb.History().back().Changed);
    EXPECT_EQ(wb.lvHistory->topLevelItem(1)->text(1), "True");
    // The same value again: a grey row.
    wb.Write();
    poll(wb);
    ASSERT_EQ(wb.History().size(), 3u);
    EXPECT_FALSE(wb.History().back().Changed);
    EXPECT_EQ(wb.lvHistory->topLevelItem(2)->foreground(1).color(),
              wb.lvHistory->palette().color(QPalette::Disabled, QPalette::Text));
    // The history chart is the charts module's: shown for a boolean.
    const auto* chart = wb.findChild<QWidget*>(QStringLiteral("chHistory"));
    ASSERT_NE(chart, nullptr);
    EXPECT_STREQ(chart->metaObject()->className(), "QChartView");
    EXPECT_FALSE(chart->isHidden());
    calls();

    // Integer without a profile: typed, no stepper; a bad number sends nothing.
    TfrmWatch wi;
    wi.OpenObject(THVTID(i));
    // The first row carries the time of the value shown at opening, which a
    // later write within another second must not change.
    const auto openedAt = proxy->GetVariable(THVTID(i))->VariableUpdated;
    EXPECT_EQ(wi.edValue->text(), "7");
    EXPECT_FALSE(wi.StepperEnabled());
    EXPECT_FALSE(wi.btnUp->isEnabled());
    wi.edValue->setText("12");
    wi.Write();
    wi.edValue->setText("twelve");
    EXPECT_THROW(wi.Write(), std::runtime_error);
    // String: the text as it is.
    TfrmWatch ws;
    ws.OpenObject(THVTID(s));
    EXPECT_TRUE(ws.findChild<QWidget*>(QStringLiteral("chHistory"))->isHidden()); // text has no chart
    ws.edValue->setText("hello world");
    ws.Write();
    EXPECT_EQ(calls(),
              (QStringList{"SetValueInteger " + n(i) + " 12", "SetValueString " + n(s) + " hello world"}));

    // Updates of other variables are not listed.
    poll(wi);
    EXPECT_EQ(wi.History().size(), 2u);
    EXPECT_EQ(wi.lvHistory->topLevelItem(1)->text(1), "12");
    EXPECT_EQ(wi.lvHistory->topLevelItem(0)->text(0), wi.TimeText(openedAt));
    wi.Clear();
    EXPECT_EQ(wi.lvHistory->topLevelItemCount(), 0);
}

TEST_F(VariableViewsTest, WatchStepsInProfileUnitsAndAsksOnceForReadOnly)
{
    HVT_CreateVariableProfile("Percent.2", vtFloat);
    HVT_SetVariableProfileValues("Percent.2", 0, 100, 0.01);
    HVT_SetVariableProfileDigits("Percent.2", 2);
    const int f = variable(vtFloat, "Level");
    HVT_SetVariableCustomProfile(f, "Percent.2");
    SetValueFloat(f, 99.99);
    openAndMark();
    proxy->GetObject(THVTID(f))->ObjectIsReadOnly = true;

    TfrmWatch w;
    w.OpenObject(THVTID(f));
    EXPECT_TRUE(w.StepperEnabled());
    EXPECT_EQ(w.StepperPosition(), 9999);
    EXPECT_EQ(w.edValue->text(), "99.99");
    w.Step(1);
    EXPECT_EQ(w.edValue->text(), "100.00");
    w.Step(1); // the profile's maximum holds
    EXPECT_EQ(w.StepperPosition(), 10000);
    w.Step(-3);
    EXPECT_EQ(w.edValue->text(), "99.97");
    EXPECT_EQ(w.lvHistory->topLevelItem(0)->text(1), "99.99");

    // Read-only: "No" sends nothing; after "Yes" no more questions.
    TDialogScript::PushAnswer(QMessageBox::No);
    w.Write();
    EXPECT_EQ(calls(), QStringList());
    TDialogScript::PushAnswer(QMessageBox::Yes);
    w.Write();
    w.Step(-1);
    w.Write();
    EXPECT_EQ(calls(), (QStringList{"SetValueFloat " + n(f) + " 99.97", "SetValueFloat " + n(f) + " 99.96"}));
    EXPECT_EQ(TDialogScript::Log().size(), 2u);
}

TEST_F(VariableViewsTest, LoggedValuesLoadWithLimitsAndDeleteARecord)
{
    const int v = variable(vtInteger, "Counter");
    const int archive = HVT_GetInstanceListByModuleID("{43192F0B-135B-4CE7-A0A7-1475603F3060}")[0].get<int>();
    AC_SetLoggingStatus(archive, v, true);
    HVT_ApplyChanges(archive);
    for (int k = 0; k < 101; ++k)
        SetValueInteger(v, k);
    openAndMark();
    const QString a = n(archive) + " " + n(v);

    TfrmACView view(THVTID(archive), THVTID(v), QDateTime::currentSecsSinceEpoch());
    const auto [start, end] = view.DayBounds();
    EXPECT_EQ(end - start, 86399);
    const QString today = QString::number(start) + " " + QString::number(end);
    view.LoadRecords();
    EXPECT_EQ(view.lvRecords->topLevelItemCount(), 100);
    EXPECT_FALSE(view.btnLoadAll->isHidden());
    EXPECT_FALSE(view.pnlNotAll->isHidden());
    EXPECT_TRUE(view.pnlNoRecords->isHidden());
    EXPECT_EQ(view.lvRecords->topLevelItem(0)->text(1), "100"); // newest first
    view.btnLoadAll->click();
    EXPECT_EQ(view.lvRecords->topLevelItemCount(), 101);
    EXPECT_TRUE(view.btnLoadAll->isHidden());
    EXPECT_TRUE(view.pnlNotAll->isHidden());

    // Previous day: limit 500, nothing there; the date changed back keeps 500.
    view.btnPreviousDay->click();
    EXPECT_EQ(view.Limit(), 500);
    EXPECT_FALSE(view.pnlNoRecords->isHidden());
    EXPECT_TRUE(view.btnLoadAll->isHidden());
    view.dtDate->setDate(view.dtDate->date().addDays(1));
    EXPECT_EQ(view.lvRecords->topLevelItemCount(), 101);
    const QString yesterday = QString::number(start - 86400) + " " + QString::number(start - 1);
    EXPECT_EQ(calls(), (QStringList{"AC_GetLoggedValues " + a + " " + today + " 100",
                                    "AC_GetLoggedValues " + a + " " + today + " 0",
                                    "AC_GetLoggedValues " + a + " " + yesterday + " 500",
                                    "AC_GetLoggedValues " + a + " " + today + " 500"}));

    // Deleting: No keeps it; Yes deletes the record's second and loads again.
    TDialogScript::PushAnswer(QMessageBox::No);
    view.DeleteRecord(0);
    EXPECT_EQ(calls(), QStringList());
    const nlohmann::json newest = AC_GetLoggedValues(archive, v, start, end, 1)[0];
    calls();
    TDialogScript::PushAnswer(QMessageBox::Yes);
    view.DeleteRecord(0);
    const QString t = QString::number(newest["TimeStamp"].get<qint64>());
    EXPECT_EQ(calls(), (QStringList{"AC_DeleteVariableData " + a + " " + t + " " + t,
                                    "AC_GetLoggedValues " + a + " " + today + " 500"}));
    EXPECT_LT(view.lvRecords->topLevelItemCount(), 101);
}

TEST(LoggedValuesText, FollowsTheJsonKindOfTheValue)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TfrmACView::ValueText(true), "True");
    EXPECT_EQ(TfrmACView::ValueText(2.5), "2.5");
    EXPECT_EQ(TfrmACView::ValueText(42), "42");
    EXPECT_EQ(TfrmACView::ValueText("on"), "on");
    EXPECT_EQ(TfrmACView::ValueText(nlohmann::json::array()), "Invalid");
}
