// Where the console keeps server passwords: the system keyring, never the
// settings file. The store is an interface so tests can use an in-memory one.
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A keyring that exists but refused an operation (locked, denied, broken).
class EPasswordStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class IPasswordStore
{
public:
    virtual ~IPasswordStore() = default;
    // False when there is no keyring on this system; nothing is stored then.
    virtual bool isAvailable() = 0;
    // The stored password, or none when the keyring has no entry for the key.
    // Raises EPasswordStoreError when the keyring fails.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& password) = 0;
    // Removing a key that does not exist is not an error.
    virtual void remove(const QString& key) = 0;
};

// The Secret Service keyring through QtKeychain (service "Halvetra Management
// Console"), in the keyring module that is loaded on first use. Reports
// itself unavailable when no session bus or no keyring service is reachable,
// or when the module cannot be loaded.
std::unique_ptr<IPasswordStore> CreateSystemPasswordStore();

class IKeyringBackend;
// The keyring module's backend for `service` (owned by the caller), or null
// with a warning when the module is missing or broken.
IKeyringBackend* LoadKeyringBackend(const QString& service);

// For tests and for builds without a keyring.
class TMemoryPasswordStore : public IPasswordStore
{
public:
    explicit TMemoryPasswordStore(bool available = true) : fAvailable(available) {}
    bool isAvailable() override { return fAvailable; }
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& password) override;
    void remove(const QString& key) override;

    void setAvailable(bool available) { fAvailable = available; }
    // Makes every following operation raise EPasswordStoreError.
    void setFailing(bool failing) { fFailing = failing; }
    const QHash<QString, QString>& entries() const { return fEntries; }

private:
    bool fAvailable;
    bool fFailing = false;
    QHash<QString, QString> fEntries;
};

// The program-wide store. Created on first use as the system store unless a
// store was set (tests set a TMemoryPasswordStore). Not owned when set.
IPasswordStore& PasswordStore();
void SetPasswordStore(IPasswordStore* store);

// Called at most once per process, the first time a password could not be
// kept because there is no keyring. The default shows an information box
// (MessageDlg).
void SetKeyringUnavailableNotice(std::function<void(const QString& text)> notice);
void NotifyKeyringUnavailable();
void ResetKeyringUnavailableNotice(); // tests: allow the notice again
