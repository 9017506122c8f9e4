#include "connect/password_store.h"

#include "viewkit/message_dlg.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Halvetra Management Console");

class TSystemPasswordStore : public IPasswordStore
{
public:
    bool isAvailable() override
    {
        if (!fProbed) {
            fProbed = true;
            fAvailable = probe();
        }
        return fAvailable;
    }

    std::optional<QString> read(const QString& key) override
    {
        if (!isAvailable())
            return std::nullopt;
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        run(job);
        switch (job.error()) {
        case QKeychain::NoError:
            return job.textData();
        case QKeychain::EntryNotFound:
            return std::nullopt;
        case QKeychain::NoBackendAvailable:
            fAvailable = false;
            return std::nullopt;
        default:
            throw EPasswordStoreError(failure(job));
        }
    }

    void write(const QString& key, const QString& password) override
    {
        if (!isAvailable())
            return;
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(password);
        run(job);
        if (job.error() == QKeychain::NoBackendAvailable) {
            fAvailable = false;
            NotifyKeyringUnavailable();
            return;
        }
        if (job.error() != QKeychain::NoError)
            throw EPasswordStoreError(failure(job));
    }

    void remove(const QString& key) override
    {
        if (!isAvailable())
            return;
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        run(job);
        if (job.error() == QKeychain::NoBackendAvailable) {
            fAvailable = false;
            return;
        }
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            throw EPasswordStoreError(failure(job));
    }

private:
    static bool probe()
    {
        // Without a session bus address libdbus would try to start one of its
        // own; a keyring is not reachable then anyway.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return false;
        const QString secrets = QStringLiteral("org.freedesktop.secrets");
        if (bus.interface()->isServiceRegistered(secrets).value())
            return true;
        const auto activatable = bus.interface()->activatableServiceNames();
        return activatable.isValid() && activatable.value().contains(secrets);
    }

    static void run(QKeychain::Job& job)
    {
        job.setAutoDelete(false);
        job.setInsecureFallback(false); // never a plain-text file
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    static std::string failure(const QKeychain::Job& job)
    {
        return QCoreApplication::translate("PasswordStore", "The system keyring failed: %1")
            .arg(job.errorString())
            .toStdString();
    }

    bool fProbed = false;
    bool fAvailable = false;
};

IPasswordStore* gStore = nullptr;
std::unique_ptr<IPasswordStore> gSystemStore;
bool gNoticeShown = false;
std::function<void(const QString&)> gNotice;

} // namespace

std::unique_ptr<IPasswordStore> CreateSystemPasswordStore()
{
    return std::make_unique<TSystemPasswordStore>();
}

std::optional<QString> TMemoryPasswordStore::read(const QString& key)
{
    if (fFailing)
        throw EPasswordStoreError("keyring failure (test)");
    if (!fAvailable)
        return std::nullopt;
    auto it = fEntries.constFind(key);
    if (it == fEntries.constEnd())
        return std::nullopt;
    return *it;
}

void TMemoryPasswordStore::write(const QString& key, const QString& password)
{
    if (fFailing)
        throw EPasswordStoreError("keyring failure (test)");
    if (fAvailable)
        fEntries.insert(key, password);
}

void TMemoryPasswordStore::remove(const QString& key)
{
    if (fFailing)
        throw EPasswordStoreError("keyring failure (test)");
    fEntries.remove(key);
}

IPasswordStore& PasswordStore()
{
    if (gStore)
        return *gStore;
    if (!gSystemStore)
        gSystemStore = CreateSystemPasswordStore();
    return *gSystemStore;
}

void SetPasswordStore(IPasswordStore* store)
{
    gStore = store;
}

void SetKeyringUnavailableNotice(std::function<void(const QString&)> notice)
{
    gNotice = std::move(notice);
}

void NotifyKeyringUnavailable()
{
    if (gNoticeShown)
        return;
    gNoticeShown = true;
    const QString text = QCoreApplication::translate(
        "PasswordStore", "No system keyring is available, so passwords are not saved. You will be asked for "
                         "the password when you connect.");
    if (gNotice)
        gNotice(text);
    else
        MessageDlg(text, TMsgDlgType::Information);
}

void ResetKeyringUnavailableNotice()
{
    gNoticeShown = false;
}
