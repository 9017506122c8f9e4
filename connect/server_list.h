// The stored list of servers: per-user settings (organisation "Halvetra",
// value "Servers", one compact JSON array), the import of the older
// one-value-per-server format, lookups and credentials. Passwords live in the
// keyring (password_store.h); the "password" key of a stored entry stays
// empty except for an old Base64 password that could not be moved yet.
#pragma once

#include "connect/server_store.h"

#include <QString>

#include <vector>

class QSettings;

class TServerList
{
public:
    // settingsFile empty: the per-user store (QSettings "Halvetra"). Otherwise
    // an INI file, for tests and tools. Runs ImportServers and LoadServers.
    explicit TServerList(const QString& settingsFile = {});
    ~TServerList();
    TServerList(const TServerList&) = delete;
    TServerList& operator=(const TServerList&) = delete;

    // Moves the older format into the list (once; the old key is removed).
    void ImportServers();
    // Reads "Servers"; anything unreadable gives an empty list. Moves old
    // Base64 passwords into the keyring when there is one.
    void LoadServers();
    // Writes the whole list. Raises on a settings error.
    void SaveServers();

    std::vector<TServerEntry>& GetServers() { return fServers; }
    const std::vector<TServerEntry>& GetServers() const { return fServers; }

    // First entry whose host equals host (case-insensitive) and, for a port
    // other than 0, whose port equals port; -1 when none.
    int SearchServer(const QString& host, int port) const;
    // An entry other than exceptIndex with exactly this host (case-sensitive)
    // and port.
    bool IsDuplicate(const QString& host, int port, int exceptIndex = -1) const;

    // The entry's password: from the keyring, else an unmigrated old one,
    // else empty. Keyring errors are raised.
    QString Password(int index) const;
    // Replaces the entry's credentials and saves the list. The password goes
    // to the keyring; without one it is not kept (the user is told once).
    void SetCredentials(int index, const QString& username, const QString& password);
    // Appends an entry (its password handled as in SetCredentials), saves,
    // returns its index.
    int AddServer(const TServerEntry& entry, const QString& password);
    // Replaces an entry, moving or replacing its keyring password, and saves.
    void UpdateServer(int index, const TServerEntry& entry, const QString& password);
    // Removes the entry and its keyring password, and saves.
    void RemoveServer(int index);
    // Pins (or clears with an empty text) the trusted certificate and saves.
    void SetCertificate(int index, const QString& sha256);

    // Keyring key of an entry's password: username@host:port.
    static QString PasswordKey(const TServerEntry& entry);

private:
    void storePassword(TServerEntry& entry, const QString& password);
    void forgetPassword(const TServerEntry& entry);
    void migrateLegacyPasswords();

    QSettings* fSettings;
    std::vector<TServerEntry> fServers;
};
