/*
 * Reads the stored server settings without needing a keyring: the relay domain, the raw "Servers"
 * text, detection of the older format and a host and port search. RelayDomain uses a process
 * override first, then the per-user setting, then a built-in default.
 */
#include "connect/server_store.h"

#include <QSettings>

namespace {

const QString kServers = QStringLiteral("Servers");
const QString kOrganisation = QStringLiteral("Halvetra");

#ifndef HVT_DEFAULT_RELAY_DOMAIN
#define HVT_DEFAULT_RELAY_DOMAIN "connect.halvetra.example"
#endif

QString gRelayDomainOverride;

} // namespace

QString RelayDomain()
{
    if (!gRelayDomainOverride.isEmpty())
        return gRelayDomainOverride;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation);
    const QString domain = settings.value(QStringLiteral("RelayDomain")).toString().trimmed();
    // A setting that is empty or holds only whitespace counts as unset.
    return domain.isEmpty() ? QStringLiteral(HVT_DEFAULT_RELAY_DOMAIN) : domain;
}

void SetRelayDomain(const QString& domain)
{
    gRelayDomainOverride = domain;
}

bool IsRelayAddress(const QString& address)
{
    const QString domain = RelayDomain();
    // For example, with domain r.example the address "R.EXAMPLE.net" matches, because the test is
    // a case-insensitive substring search.
    return !domain.isEmpty() && address.contains(domain, Qt::CaseInsensitive);
}

QSettings* NewServerSettings()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation);
}

QString ReadServersText(QSettings& settings)
{
    const QVariant value = settings.value(kServers);
    // A hand-edited INI value with unquoted commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool HasOlderServers(QSettings& settings)
{
    return settings.childGroups().contains(kServers);
}

int SearchServerEntry(const std::vector<TServerEntry>& servers, const QString& host, int port)
{
    for (size_t i = 0; i < servers.size(); ++i) {
        const TServerEntry& e = servers[i];
        // A port of 0 matches any port.
        if (e.host.compare(host, Qt::CaseInsensitive) == 0 && (port == 0 || e.port == port))
            return static_cast<int>(i);
    }
    return -1;
}
