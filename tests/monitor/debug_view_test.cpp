// The instance debug view: the text and hexadecimal forms of the data, the
// display modes, the bounded row list, the quick filter and the saved dump;
// against the demo server the calls it makes and the rows a chatty simulated
// instance produces.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "monitor/debug_rows.h"
#include "monitor/view_debug_instance.h"
#include "tests/support/demo_server_process.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each int is narrowed to one char, so values 0 to 255 become single bytes; 0xE4, for example,
// becomes one byte, not two.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Builds a KL_DEBUG message whose payload is the label, the data as Base64 text, the display hint
// and the time, in that order. A hint of 1 makes an undetermined-mode row show hex and 0 makes it
// show text, as the row model test below shows.
THVTMessage debugMessage(THVTID sender, const QString& label, const QByteArray& data, int hint,
                         qint64 time = 1700000000)
{
    return THVTMessage(sender, KL_DEBUG, {label, QString::fromLatin1(data.toBase64()), hint, time});
}

// Reads through the view's Filter proxy, so row numbers count only the rows that pass the quick
// filter, and the text is what the view displays.
QString cell(const TfrmViewDebugInstance& view, int row, int column)
{
    return view.Filter()->index(row, column).data().toString();
}

} // namespace

// The text form writes control bytes and DEL as bracketed names and other bytes as Latin-1
// characters. The hex form gives two uppercase digits and a trailing space per byte, so {13, 10}
// becomes "<CR><LF>" and "0D 0A ". No bytes give empty strings in both forms.
TEST(DebugForms, TextAndHex)
{
    struct Case
    {
        const char* why;
        QByteArray data;
        QString text;
        QString hex;
    };
    const Case cases[] = {
        {"empty", QByteArray(), QString(), QString()},
        {"line end", bytes({13, 10}), QStringLiteral("<CR><LF>"), QStringLiteral("0D 0A ")},
        {"controls and DEL", bytes({0, 31, 127}), QStringLiteral("<NUL><US><DEL>"),
         QStringLiteral("00 1F 7F ")},
        {"Latin-1", bytes({0xE4, 'a'}), QStringLiteral("\u00e4a"), QStringLiteral("E4 61 ")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DebugTextForm(c.data), c.text) << c.why;
        EXPECT_EQ(DebugHexForm(c.data), c.hex) << c.why;
    }
}

TEST(DebugRows, DisplayModesBoundAndQuickFilter)
{
    // The constructor argument bounds the row count: with 3, the fourth Append below drops the
    // oldest row.
    TDebugRowModel model(3);
    model.Append({1700000000, QStringLiteral("Receive"), bytes({1, 2}), 1});
    model.Append({1700000001, QStringLiteral("Status"), bytes({13, 10}), 0});
    model.Append({1700000002, QStringLiteral("Empty"), QByteArray(), 0});
    auto data = [&](int row) { return model.index(row, TDebugRowModel::colData).data().toString(); };
    // Undetermined: as each row's hint asks.
    EXPECT_EQ(data(0), QStringLiteral("01 02 "));
    EXPECT_EQ(data(1), QStringLiteral("<CR><LF>"));
    EXPECT_EQ(data(2), QString());
    // The length column counts bytes, so the empty row shows "0" rather than an empty cell.
    EXPECT_EQ(model.index(2, TDebugRowModel::colLength).data().toString(), QStringLiteral("0"));
    // Checked forces hex on every row whatever its hint; Unchecked forces text, so row 0, whose
    // hint is 1, shows its bytes 1 and 2 as "<SOH><STX>".
    model.SetHexMode(Qt::Checked);
    EXPECT_EQ(data(1), QStringLiteral("0D 0A "));
    model.SetHexMode(Qt::Unchecked);
    EXPECT_EQ(data(0), QStringLiteral("<SOH><STX>"));

    // Past the bound the oldest rows go.
    model.Append({1700000003, QStringLiteral("Fourth"), QByteArrayLiteral("abc"), 0});
    // The rows were Receive, Status and Empty; after Fourth the first is gone and the rest move up
    // one, so Status is now row 0.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.Row(0).Label, QStringLiteral("Status"));
    EXPECT_EQ(model.Row(2).Label, QStringLiteral("Fourth"));

    TDebugFilter filter;
    filter.setSourceModel(&model);
    filter.SetQuickFilter(true, QStringLiteral("ABC"));
    EXPECT_EQ(filter.rowCount(), 1); // the data bytes count, case-insensitively
    filter.SetQuickFilter(true, QStringLiteral("status|"));
    EXPECT_EQ(filter.rowCount(), 1); // label and data joined by "|"
    filter.SetQuickFilter(false, QStringLiteral("status|"));
    EXPECT_EQ(filter.rowCount(), 3);
    // A 254-character pattern is refused with an exception, and the filter that was set before it
    // stays in force.
    EXPECT_THROW(filter.SetQuickFilter(true, QString(254, QLatin1Char('x'))), std::exception);
    EXPECT_EQ(filter.rowCount(), 3); // the previous filter stays
}

// SetUp starts the demo server in simulate mode, points RPC at it and makes a fresh proxy the
// global one. TearDown stops that proxy's changes reader, if it runs, before clearing the global
// proxy and freeing the proxy.
class DebugViewServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<DemoServerProcess>(QStringList{QStringLiteral("--simulate")});
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
        proxy = std::make_unique<THVTSOAPProxy>();
        SetHVTProxy(proxy.get());
    }
    void TearDown() override
    {
        if (proxy && proxy->ChangesReaderRunning())
            proxy->StopChangesReader();
        SetHVTProxy(nullptr);
        proxy.reset();
    }
    // Keeps only the enable and disable calls from everything the server recorded, each as the
    // method name plus its params as JSON, e.g. "HVT_EnableDebug [<id>,900]".
    QStringList debugCalls()
    {
        QStringList out;
        for (const nlohmann::json& c : server->recordedCalls()) {
            const std::string m = c.value("method", std::string());
            if (m == "HVT_EnableDebug" || m == "HVT_DisableDebug")
                out << QString::fromStdString(m + " " + c["params"].dump());
        }
        return out;
    }
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> proxy;
};

TEST_F(DebugViewServerTest, FollowsAChattySimulatedInstance)
{
    proxy->LoadAll();
    // The instances of the module with this ID; the test needs at least one and follows the first.
    const TInstanceIDs utils =
        proxy->GetInstanceListByModuleID(QStringLiteral("{B69010EA-96D5-46DF-B885-24821B8C8DBD}"));
    ASSERT_FALSE(utils.empty());
    const THVTID id = utils.front();
    // The second argument bounds the view's rows to 4; later the count is expected to stop at
    // exactly 4.
    auto view = std::make_unique<TfrmViewDebugInstance>(nullptr, 4);
    int received = 0;
    // Counts only the chosen instance's debug output, but forwards every message to the view. The
    // null check matters because the view is reset further down while this callback stays
    // installed.
    proxy->OnSnapshotChanges = [&](const THVTMessage& msg) {
        if (msg.Message == KL_DEBUG && msg.SenderID == id)
            ++received;
        // Other instances' output and other messages reach the view too.
        if (view)
            view->MessageSink(msg);
    };
    view->OpenObject(id);
    // Opening sends one HVT_EnableDebug with the id and 900 and starts a renewal timer of 600000
    // ms.
    EXPECT_TRUE(view->RenewTimer()->isActive());
    EXPECT_EQ(view->RenewTimer()->interval(), 600000);
    const QString id_ = QString::number(id);
    EXPECT_EQ(debugCalls(), QStringList{QStringLiteral("HVT_EnableDebug [%1,900]").arg(id_)});

    // Another instance's output adds no row.
    const int before = view->Model()->rowCount();
    // THVTID(id + 1) is a sender other than the opened instance, so MessageSink must ignore it.
    view->MessageSink(debugMessage(THVTID(id + 1), QStringLiteral("Foreign"), bytes({1}), 0));
    EXPECT_EQ(view->Model()->rowCount(), before);

    // The demo server sends a frame every second and a status line every
    // third: more than the view keeps.
    QTRY_VERIFY_WITH_TIMEOUT(received >= 6, 20000);
    // Six or more messages against a bound of 4 means older rows were dropped; the rows left mix
    // both kinds.
    EXPECT_EQ(view->Model()->rowCount(), 4);
    bool sawHex = false, sawText = false;
    for (int r = 0; r < 4; ++r) {
        const TDebugRow& row = view->Model()->Row(r);
        // Receive frames show in hex; the status lines show as text ending in their line end.
        if (row.Label == QStringLiteral("Receive")) {
            sawHex = true;
            EXPECT_EQ(cell(*view, r, TDebugRowModel::colData), DebugHexForm(row.Data));
        } else {
            sawText = true;
            EXPECT_TRUE(cell(*view, r, TDebugRowModel::colData).endsWith(QStringLiteral("<CR><LF>")));
        }
    }
    EXPECT_TRUE(sawHex);
    EXPECT_TRUE(sawText);

    // The dump: two lines per row, label right-aligned in 20 characters.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dump.txt"));
    // Queues the path as the answer to the save dialog, so SaveAs writes without waiting for a
    // user.
    TDialogScript::PushInput(path);
    view->SaveAs();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Four rows times two lines give at least 8. Splitting on '\n' leaves the '\r' of each CR LF
    // pair on the line, which is checked next.
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("TXT: ") && lines[0].endsWith("\r"));
    EXPECT_TRUE(lines[1].startsWith("HEX: "));
    // Right-aligned in 20 characters, "Receive" (7) is padded with 13 spaces and "Status" (6) with
    // 14, between the " | " separators.
    EXPECT_TRUE(lines[0].contains(".0 |              Receive | ") ||
                lines[0].contains(".0 |               Status | "))
        << lines[0].toStdString();

    // A failing renewal shows the error and ends the renewals; closing
    // disables the output (an error there is ignored).
    view.reset();
    EXPECT_EQ(debugCalls(), (QStringList{QStringLiteral("HVT_EnableDebug [%1,900]").arg(id_),
                                         QStringLiteral("HVT_DisableDebug [%1]").arg(id_)}));
    TfrmViewDebugInstance gone(nullptr, 4);
    // Opening an unknown object throws, and no renewal timer is left running.
    EXPECT_THROW(gone.OpenObject(59999), std::exception);
    EXPECT_FALSE(gone.RenewTimer()->isActive());
    TfrmViewDebugInstance renewing(nullptr, 4);
    renewing.OpenObject(id);
    // With the reader and the server both stopped, the call Renew makes fails, which drives the
    // error strip and stops the timer.
    proxy->StopChangesReader();
    server->stop();
    renewing.Renew();
    EXPECT_FALSE(renewing.ErrorStrip()->isHidden());
    EXPECT_FALSE(renewing.ErrorStrip()->text().isEmpty());
    EXPECT_FALSE(renewing.RenewTimer()->isActive());
}
