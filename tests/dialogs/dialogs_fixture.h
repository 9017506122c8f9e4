// The dialogs against a demo server started for the test: a mirror of its
// state, a recording main window whose object picker the test answers, and
// the server calls made since the mirror was loaded.
#pragma once

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/hook_scope.h"
#include "tests/support/recording_main.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class DialogsTest : public ::testing::Test
{
protected:
    using json = nlohmann::json;

    void SetUp() override
    {
        server = std::make_unique<DemoServerProcess>(serverArguments());
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        InitializeRPC(server->host(), server->port(), false, 0, QString(), QString(), QString());
        // The picker answers with the ids the test queued, in order.
        main.SelectTree = [this](TObjectTypes, TVarTypes, THVTID& id) {
            offered.push_back(id);
            if (picks.empty())
                return false;
            id = picks.front();
            picks.pop_front();
            return true;
        };
        SetMainInterface(&main);
    }

    // Extra arguments of the demo server ("--demo" for its demo home).
    virtual QStringList serverArguments() const { return {}; }

    void TearDown() override
    {
        SetHVTProxy(nullptr);
        proxy.reset();
    }

    int category(const QString& name, int parent = 0)
    {
        const int id = HVT_CreateCategory();
        HVT_SetName(id, name);
        HVT_SetParent(id, parent);
        return id;
    }

    // Loads the server's state into a fresh mirror; calls made so far are
    // not counted.
    void open()
    {
        proxy = std::make_unique<THVTSOAPProxy>();
        const std::string text = HVT_GetSnapshot().toStdString();
        proxy->LoadSnapshotText(text.data(), text.size());
        SetHVTProxy(proxy.get());
        TCoreModuleIDs ids;
        const TInstanceIDs skins =
            proxy->GetInstanceListByModuleID(QStringLiteral("{E8C1043A-E2C2-4CC8-88DC-CBF02D45E15E}"));
        ids.SkinControlID = skins.empty() ? 0 : skins.front();
        const TInstanceIDs archives =
            proxy->GetInstanceListByModuleID(QStringLiteral("{43192F0B-135B-4CE7-A0A7-1475603F3060}"));
        ids.ArchiveControlID = archives.empty() ? 0 : archives.front();
        SetCoreModuleIDs(ids);
        mark = server->recordedCalls().size();
    }

    // The calls since open() (or the last calls()), as "method p1 p2 ...",
    // without polls.
    QStringList calls()
    {
        QStringList out;
        const auto all = server->recordedCalls();
        for (qsizetype i = mark; i < all.size(); ++i) {
            const json& c = all[i];
            const std::string method = c.value("method", std::string());
            if (method == "HVT_GetSnapshotChanges")
                continue;
            QString line = QString::fromStdString(method);
            for (const json& p : c.value("params", json::array()))
                line += QLatin1Char(' ') +
                        QString::fromStdString(p.is_string() ? p.get<std::string>() : p.dump());
            out << line;
        }
        mark = all.size();
        return out;
    }

    // Answers the next modal dialog with `handler`, which sees it as a D.
    template <class D> void answer(std::function<int(D&)> handler)
    {
        TDialogScript::PushDialog([handler](QDialog& dialog) {
            auto* d = qobject_cast<D*>(&dialog);
            if (!d) {
                ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
                return int(QDialog::Rejected);
            }
            return handler(*d);
        });
    }

    static QString n(int id) { return QString::number(id); }

    THookScope hooks;
    TRecordingMain main;
    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<THVTSOAPProxy> proxy;
    qsizetype mark = 0;
    std::deque<THVTID> picks;    // what the picker answers
    std::vector<THVTID> offered; // where the picker started
};
