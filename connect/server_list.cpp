/*
 * Keeps the stored servers in settings and their passwords in the program-wide password store.
 * Construction imports the older one-key-per-server format, then loads and types the entries and
 * moves leftover Base64 passwords into the keyring. Every mutating method changes fServers,
 * adjusts the keyring entry under username@host:port and then saves the whole list. Because the
 * key is built from username, host and port, any change to those three must remove or move the
 * keyring entry, and SetCredentials, UpdateServer and RemoveServer do so.
 */
#include "connect/server_list.h"

#include "connect/password_store.h"

#include <QCoreApplication>
#include <QSettings>

#include <limits>

namespace {

const QString kServers = QStringLiteral("Servers");

} // namespace

TServerList::TServerList(const QString& settingsFile)
    : fSettings(settingsFile.isEmpty() ? NewServerSettings()
                                       : new QSettings(settingsFile, QSettings::IniFormat))
{
    ImportServers();
    LoadServers();
}

TServerList::~TServerList()
{
    delete fSettings;
}

void TServerList::ImportServers()
{
    // HasOlderServers looks for a "Servers" child group, which the newer format, a single value,
    // never creates.
    if (!HasOlderServers(*fSettings))
        return;
    // Entries already in the new format are kept; the old ones are appended.
    fServers = ParseServerList(ReadServersText(*fSettings).toStdString());
    fSettings->beginGroup(kServers);
    const QStringList names = fSettings->childKeys();
    for (const QString& name : names) {
        const QString data = fSettings->value(name).toString();
        TServerEntry e;
        e.name = name;
        const int colon = data.indexOf(QLatin1Char(':'));
        e.host = colon < 0 ? data : data.left(colon);
        // For example, "db.local:8080" gives host "db.local" and port 8080; without a colon, or
        // with a port that is not a number, the port is 0.
        e.port = colon < 0 ? 0 : data.mid(colon + 1).toInt();
        if (e.port == 3773) // the old default port moved
            e.port = 82;
        e.type = stCustom;
        fServers.push_back(e);
    }
    // Removes every old value (and deeper groups) but not "Servers" itself,
    // which lives one level up.
    fSettings->remove(QString());
    fSettings->endGroup();
    // Saves the combined list; LoadServers, run next by the constructor, reads it back from the
    // settings.
    SaveServers();
}

void TServerList::LoadServers()
{
    fServers = ParseServerList(ReadServersText(*fSettings).toStdString());
    const QString relay = QLatin1Char('.') + RelayDomain();
    for (TServerEntry& e : fServers)
        if (!e.type)
            e.type = e.host.contains(relay, Qt::CaseInsensitive) ? stConnect : stCustom;
    migrateLegacyPasswords();
}

void TServerList::migrateLegacyPasswords()
{
    IPasswordStore& store = PasswordStore();
    bool changed = false;
    for (TServerEntry& e : fServers) {
        // Without a keyring, old passwords stay in the settings and in memory.
        if (e.legacyPassword.isEmpty() || !store.isAvailable())
            continue;
        try {
            store.write(PasswordKey(e), e.legacyPassword);
        } catch (const EPasswordStoreError&) {
            continue; // keyring locked or refused: try again next time
        }
        // A store that reports itself unavailable after the write keeps the old password in the
        // settings as well, so it is not lost.
        if (!store.isAvailable())
            continue;
        e.legacyPassword.clear();
        changed = true;
    }
    if (changed)
        SaveServers();
}

void TServerList::SaveServers()
{
    nlohmann::json array = nlohmann::json::array();
    for (const TServerEntry& e : fServers)
        array.push_back(e.toJson());
    // The replace handler substitutes invalid UTF-8 in strings instead of letting dump throw.
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fSettings->setValue(kServers, QString::fromStdString(text));
    fSettings->sync();
    // The list stays changed in memory even when this throws.
    if (fSettings->status() != QSettings::NoError)
        throw std::runtime_error(
            QCoreApplication::translate("ServerList", "The server list could not be saved.").toStdString());
}

int TServerList::SearchServer(const QString& host, int port) const
{
    return SearchServerEntry(fServers, host, port);
}

bool TServerList::IsDuplicate(const QString& host, int port, int exceptIndex) const
{
    for (size_t i = 0; i < fServers.size(); ++i)
        if (static_cast<int>(i) != exceptIndex && fServers[i].host == host && fServers[i].port == port)
            return true;
    return false;
}

QString TServerList::PasswordKey(const TServerEntry& entry)
{
    return entry.username + QLatin1Char('@') + entry.host + QLatin1Char(':') + QString::number(entry.port);
}

QString TServerList::Password(int index) const
{
    const TServerEntry& e = fServers.at(static_cast<size_t>(index));
    // Keyring errors propagate from read; the legacy value is used only when the keyring has no
    // entry.
    if (auto stored = PasswordStore().read(PasswordKey(e)))
        return *stored;
    return e.legacyPassword;
}

void TServerList::storePassword(TServerEntry& entry, const QString& password)
{
    IPasswordStore& store = PasswordStore();
    // Cleared first so that the next save drops the old Base64 value, even when the new password
    // ends up not being kept.
    entry.legacyPassword.clear();
    if (password.isEmpty()) {
        store.remove(PasswordKey(entry));
        return;
    }
    if (!store.isAvailable()) {
        NotifyKeyringUnavailable();
        return;
    }
    store.write(PasswordKey(entry), password);
}

void TServerList::forgetPassword(const TServerEntry& entry)
{
    PasswordStore().remove(PasswordKey(entry));
}

void TServerList::SetCredentials(int index, const QString& username, const QString& password)
{
    TServerEntry& e = fServers.at(static_cast<size_t>(index));
    // The key contains the username, so the password under the old username is removed before the
    // name changes.
    if (e.username != username)
        forgetPassword(e);
    e.username = username;
    storePassword(e, password);
    SaveServers();
}

int TServerList::AddServer(const TServerEntry& entry, const QString& password)
{
    fServers.push_back(entry);
    TServerEntry& e = fServers.back();
    storePassword(e, password);
    SaveServers();
    return static_cast<int>(fServers.size() - 1);
}

void TServerList::UpdateServer(int index, const TServerEntry& entry, const QString& password)
{
    TServerEntry& e = fServers.at(static_cast<size_t>(index));
    const QString oldKey = PasswordKey(e);
    const bool sameServer = e.host.compare(entry.host, Qt::CaseInsensitive) == 0 && e.port == entry.port;
    TServerEntry updated = entry;
    updated.extra = e.extra;
    // A pinned certificate belongs to the server it was accepted for.
    updated.certificateSha256 = sameServer ? e.certificateSha256 : QString();
    // For example, changing the port from 82 to 83 for user bob on host h removes "bob@h:82";
    // storePassword then writes "bob@h:83", or removes it when the password is empty.
    if (PasswordKey(updated) != oldKey)
        PasswordStore().remove(oldKey);
    e = updated;
    storePassword(e, password);
    SaveServers();
}

void TServerList::RemoveServer(int index)
{
    const TServerEntry removed = fServers.at(static_cast<size_t>(index));
    fServers.erase(fServers.begin() + index);
    // Saved before the keyring is touched, so the removal persists even if the keyring later
    // fails.
    SaveServers();
    // Another entry may share the key (same user, host and port differing
    // only in case is a different key, so only an exact twin matters).
    for (const TServerEntry& e : fServers)
        if (PasswordKey(e) == PasswordKey(removed))
            return;
    forgetPassword(removed);
}

void TServerList::SetCertificate(int index, const QString& sha256)
{
    fServers.at(static_cast<size_t>(index)).certificateSha256 = sha256;
    SaveServers();
}
