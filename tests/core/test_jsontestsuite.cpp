// Every parsing case of JSONTestSuite, used as a snapshot, as a change-poll
// result and as a whole server response: each must end in a result or a clean
// error, never a crash or a hang.
#include "tests/core/rpc_test_server.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/snapshot_changes_reader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct SuiteFile
{
    std::string name;
    std::string content;
};

std::vector<SuiteFile> suiteFiles()
{
    std::vector<SuiteFile> files;
    const QDir dir(QStringLiteral(HVT_JSONTESTSUITE_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            files.push_back({name.toStdString(), data.toStdString()});
        }
    }
    return files;
}

} // namespace

TEST(JsonTestSuite, EveryFileGivesAResultOrACleanError)
{
    const auto files = suiteFiles();
    ASSERT_GT(files.size(), 300u) << HVT_JSONTESTSUITE_DIR;

    RpcTestServer server;
    std::string current;
    std::mutex mutex;
    server.setHandler([&](const RecordedRequest&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex);
        res.set_content(current, "application/json");
    });
    InitializeRPC(QStringLiteral("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());

    int rejectedY = 0;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        // As the snapshot document itself.
        {
            THVTSOAPProxy p;
            try {
                p.LoadSnapshotText(file.content.data(), file.content.size());
            } catch (const std::runtime_error&) {
            }
        }
        // As the array of a change poll.
        try {
            quint32 last = 0;
            ParseChangeRecords(file.content.data(), file.content.size(), &last);
        } catch (const std::runtime_error&) {
        }
        // As the whole body of a server response, through both parsers.
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = file.content;
        }
        try {
            CallRPC(QStringLiteral("HVT_GetKernelDir"));
        } catch (const std::runtime_error& e) {
            if (file.name[0] == 'y' && std::string(e.what()).find("Invalid response") != std::string::npos &&
                file.content.find('{') == 0)
                ++rejectedY;
        }
        {
            THVTSOAPProxy p;
            p.SetPollInterval(1000000);
            try {
                p.LoadAll();
            } catch (const std::runtime_error&) {
            }
        }
    }
    EXPECT_EQ(rejectedY, 0) << "valid JSON objects are not reported as invalid responses";
}
