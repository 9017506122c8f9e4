// The connection tests' fixture: the scoped hooks of the test harness, a
// fresh settings file and an in-memory keyring per test.
#pragma once

#include "connect/password_store.h"
#include "connect/server_list.h"
#include "tests/support/hook_scope.h"
#include "viewkit/message_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ConnectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks.Set(SetPasswordStore, &keyring, nullptr);
        hooks.Set(SetRelayDomain, QStringLiteral("connect.halvetra.example"), QString());
        ResetKeyringUnavailableNotice();
        hooks.Defer(ResetKeyringUnavailableNotice);
        hooks.Set(
            SetKeyringUnavailableNotice, [this](const QString& text) { notices << text; }, nullptr);
    }
    QString settingsFile() const { return dir.filePath(QStringLiteral("Halvetra.conf")); }
    // The texts of the message boxes shown so far.
    static QStringList boxTexts() { return TDialogScript::Texts(); }

    // Settings files are synced to disk on every save; memory-backed storage
    // keeps the many small saves of these tests fast.
    static QString tempTemplate()
    {
        return QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/hvt-connect-XXXXXX")
                   : QString();
    }
    THookScope hooks;
    QTemporaryDir dir{tempTemplate().isEmpty() ? QDir::tempPath() + QStringLiteral("/hvt-connect-XXXXXX")
                                               : tempTemplate()};
    TMemoryPasswordStore keyring;
    QStringList notices;
};
