// The stored server list as read without the keyring or any window library:
// the relay domain, the reading of the "Servers" value and the lookup of an
// entry. The server list (server_list.h) builds on it, and so does the
// program's launcher, which looks up the command line's server before the
// window part is loaded.
#pragma once

#include "connect/server_entry.h"

#include <QString>

#include <optional>
#include <vector>

class QSettings;

// The relay service's domain: settings value "RelayDomain" of the Halvetra
// store, with a built-in default for this deployment.
QString RelayDomain();
// The address lies under the relay domain ("contains" test, as typed).
bool IsRelayAddress(const QString& address);
// Overrides the setting for this process (tests, tools); empty restores it.
void SetRelayDomain(const QString& domain);

// The per-user store of the stored servers.
QSettings* NewServerSettings();
// The "Servers" value's text as stored.
QString ReadServersText(QSettings& settings);
// Whether the store still holds servers in the older format (converted by
// the server list when it is next made).
bool HasOlderServers(QSettings& settings);

// First entry whose host equals host (case-insensitive) and, for a port
// other than 0, whose port equals port; -1 when none.
int SearchServerEntry(const std::vector<TServerEntry>& servers, const QString& host, int port);
