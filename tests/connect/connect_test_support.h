// Scripted answers for the connection dialogs' message boxes and a fresh
// settings file and keyring per test.
#pragma once

#include "connect/connect_ui.h"
#include "connect/password_store.h"
#include "connect/server_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

struct TScriptedMessages
{
    std::deque<QMessageBox::StandardButton> answers;
    QStringList texts;

    TScriptedMessages()
    {
        SetConnectMessageBox(
            [this](QWidget*, QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                texts << text;
                if (answers.empty())
                    return QMessageBox::Ok;
                auto a = answers.front();
                answers.pop_front();
                return a;
            });
    }
    ~TScriptedMessages() { SetConnectMessageBox({}); }
};

class ConnectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPasswordStore(&keyring);
        SetRelayDomain(QStringLiteral("connect.halvetra.example"));
        ResetKeyringUnavailableNotice();
        SetKeyringUnavailableNotice([this](const QString& text) { notices << text; });
    }
    void TearDown() override
    {
        SetPasswordStore(nullptr);
        SetKeyringUnavailableNotice({});
        SetRelayDomain(QString());
    }
    QString settingsFile() const { return dir.filePath(QStringLiteral("Halvetra.conf")); }

    // Settings files are synced to disk on every save; memory-backed storage
    // keeps the many small saves of these tests fast.
    static QString tempTemplate()
    {
        return QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/hvt-connect-XXXXXX")
                   : QString();
    }
    QTemporaryDir dir{tempTemplate().isEmpty() ? QDir::tempPath() + QStringLiteral("/hvt-connect-XXXXXX")
                                               : tempTemplate()};
    TMemoryPasswordStore keyring;
    TScriptedMessages messages;
    QStringList notices;
};
