/*
 * Hands out the password store: an override set with SetPasswordStore, otherwise a system store
 * made on first use. The system store probes the session bus for a secrets service once, then
 * loads the keyring module and maps its statuses: not found reads as nothing, a missing backend
 * turns the store off for good, and other failures throw EPasswordStoreError. An in-memory store
 * with switches for availability and failure can replace it. A one-time notice tells the user when
 * passwords cannot be kept.
 */
#include "connect/password_store.h"

#include "connect/keyring_module.h"
#include "viewkit/message_dlg.h"
#include "viewkit/platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

const QString kService = QStringLiteral("Halvetra Management Console");

class TSystemPasswordStore : public IPasswordStore
{
public:
    bool isAvailable() override
    {
        // Probed once per store; loadBackend runs only when probe succeeds, so the module is never
        // loaded without a secrets service.
        if (!fProbed) {
            fProbed = true;
            fAvailable = probe() && loadBackend();
        }
        return fAvailable;
    }

    std::optional<QString> read(const QString& key) override
    {
        if (!isAvailable())
            return std::nullopt;
        const auto result = fBackend->Read(key);
        switch (result.Status) {
        case TStatus::Ok:
            return result.Text;
        case TStatus::NotFound:
            return std::nullopt;
        // A keyring that vanishes turns the store off for the rest of its life; unlike write, read
        // shows no notice.
        case TStatus::NoBackend:
            fAvailable = false;
            return std::nullopt;
        case TStatus::Failed:
            break;
        }
        throw EPasswordStoreError(failure(result.Text));
    }

    void write(const QString& key, const QString& password) override
    {
        if (!isAvailable())
            return;
        const auto result = fBackend->Write(key, password);
        if (result.Status == TStatus::NoBackend) {
            fAvailable = false;
            NotifyKeyringUnavailable();
            return;
        }
        // Any status but Ok or NoBackend throws here, NotFound included.
        if (result.Status != TStatus::Ok)
            throw EPasswordStoreError(failure(result.Text));
    }

    void remove(const QString& key) override
    {
        if (!isAvailable())
            return;
        const auto result = fBackend->Remove(key);
        if (result.Status == TStatus::NoBackend) {
            fAvailable = false;
            return;
        }
        // Removing a missing entry (NotFound) is not an error.
        if (result.Status == TStatus::Failed)
            throw EPasswordStoreError(failure(result.Text));
    }

private:
    using TStatus = IKeyringBackend::TStatus;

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
        // A running service counts, and so does one the bus can start on demand.
        if (bus.interface()->isServiceRegistered(secrets).value())
            return true;
        const auto activatable = bus.interface()->activatableServiceNames();
        return activatable.isValid() && activatable.value().contains(secrets);
    }

    // A keyring whose module is missing or broken counts as no keyring:
    // passwords are then asked for, never kept elsewhere.
    bool loadBackend()
    {
        // A missing module or entry point gives nullptr, so the store counts as unavailable.
        fBackend.reset(LoadKeyringBackend(kService));
        return fBackend != nullptr;
    }

    static std::string failure(const QString& reason)
    {
        return QCoreApplication::translate("PasswordStore", "The system keyring failed: %1")
            .arg(reason)
            .toStdString();
    }

    bool fProbed = false;
    bool fAvailable = false;
    std::unique_ptr<IKeyringBackend> fBackend;
};

// gStore is an override the caller owns; gSystemStore is owned here and made on first need.
IPasswordStore* gStore = nullptr;
std::unique_ptr<IPasswordStore> gSystemStore;
bool gNoticeShown = false;
std::function<void(const QString&)> gNotice;

} // namespace

IKeyringBackend* LoadKeyringBackend(const QString& service)
{
    // The keyring library keeps D-Bus objects alive: the module stays loaded.
    const auto create = reinterpret_cast<TCreateKeyringBackend>(
        ProgramModuleSymbol(kKeyringModule, kCreateKeyringBackendSymbol));
    return create ? create(service) : nullptr;
}

std::unique_ptr<IPasswordStore> CreateSystemPasswordStore()
{
    return std::make_unique<TSystemPasswordStore>();
}

std::optional<QString> TMemoryPasswordStore::read(const QString& key)
{
    // The failure switch wins over every other state.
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
    // Unlike read and write, remove ignores availability and always erases.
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
    // Passing nullptr returns PasswordStore() to the system store.
    gStore = store;
}

void SetKeyringUnavailableNotice(std::function<void(const QString&)> notice)
{
    gNotice = std::move(notice);
}

void NotifyKeyringUnavailable()
{
    // Shown once per process until ResetKeyringUnavailableNotice; a set gNotice replaces the
    // information dialog.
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
