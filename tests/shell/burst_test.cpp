// A burst of change records through the real demo server with the message
// view and two location trees open, handed to the main thread in many small
// slices: every record is applied and forwarded, in stream order, and the
// views end where the records leave them.
#include "monitor/register.h"
#include "monitor/view_message.h"
#include "shell/view_container.h"
#include "tests/shell/shell_fixture.h"
#include "tree/register.h"
#include "tree/view_locations.h"

#include <QAbstractItemModelTester>

namespace {

// The k-th value update of a burst writes k: in stream order the values seen
// count 1, 2, 3, ...; runs of messages are counted too.
class TBurstWatch : public IMirrorListener
{
public:
    explicit TBurstWatch(THVTSOAPProxy* proxy) : fProxy(proxy) {}
    void objectChanged(THVTID id, TMirrorFields fields) override
    {
        if (!fields.has(TMirrorField::Updated))
            return;
        const THVTVariable* v = fProxy->GetVariable(id);
        if (!v || v->VariableValue.ValueInteger != next)
            inOrder = false;
        ++next;
    }
    void batchBegun() override { ++runs; }

    int next = 1;
    bool inOrder = true;
    int runs = 0;

private:
    THVTSOAPProxy* fProxy;
};

class BurstTest : public ShellFixture
{
};

} // namespace

TEST_F(BurstTest, SlicedBurstKeepsOrderAndEveryEffect)
{
    RegisterMonitorViews();
    RegisterTreeViews();
    ASSERT_TRUE(startServer({QStringLiteral("--demo"), QStringLiteral("--test-methods")}));
    // Slices of at most 97 messages, whatever the machine's speed.
    proxy->SetHandOffSlices(1000, 97);
    TfrmMain& w = startConsole({address(), QStringLiteral("/locationview")});
    ASSERT_TRUE(w.Connected());
    w.CreateLocationView(tvList);
    w.show();
    TfrmViewMessage* log = nullptr;
    QList<TfrmViewLocations*> trees;
    for (TViewContainer* c : w.Containers()) {
        if (auto* m = qobject_cast<TfrmViewMessage*>(c->View()))
            log = m;
        if (auto* t = qobject_cast<TfrmViewLocations*>(c->View()))
            trees << t;
    }
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(trees.size(), 2);
    // The models' own checks on every signal the burst causes.
    QAbstractItemModelTester logTester(log->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester logicalTester(trees[0]->model(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester listTester(trees[1]->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    TBurstWatch watch(proxy.get());
    proxy->AddChangeListener(&watch);

    // 5000 records: every tenth a log message, the others 4500 value updates.
    CallRPC(QStringLiteral("DEMO_EmitBurst"), {5000, 10});
    EXPECT_TRUE(WaitFor([&] { return watch.next > 4500; }, 60000)) << watch.next;
    proxy->RemoveChangeListener(&watch);
    EXPECT_TRUE(watch.inOrder);
    EXPECT_GE(watch.runs, 5000 / 97);

    // The mirror holds what a fresh snapshot holds.
    const std::string text = CallRPC(QStringLiteral("HVT_GetSnapshot")).get<std::string>();
    THVTSOAPProxy fresh;
    fresh.LoadSnapshotText(text.data(), text.size());
    int compared = 0;
    for (const auto& v : fresh.VariableList) {
        if (!v || v->VariableValue.ValueType != vtInteger)
            continue;
        const THVTVariable* mine = proxy->GetVariable(v->VariableID);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->VariableValue.ValueInteger, v->VariableValue.ValueInteger) << v->VariableID;
        EXPECT_EQ(mine->VariableUpdated, v->VariableUpdated) << v->VariableID;
        ++compared;
    }
    EXPECT_GT(compared, 0);

    // The log ends with the burst's 500 messages, in order.
    ASSERT_GE(log->Model()->rowCount(), 500);
    for (int i = 0; i < 500; ++i) {
        const int row = log->Model()->rowCount() - 500 + i;
        EXPECT_EQ(log->Model()->row(row).Message, QStringLiteral("Burst record %1 of 5000").arg((i + 1) * 10))
            << row;
    }
}
