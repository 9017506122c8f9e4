/*
 * Converts server entries to and from the JSON objects of the stored list, and parses the list's
 * text. fromJson copies the whole object into extra, strips the known keys and reads each known
 * key leniently. toJson starts from extra and writes the known keys over it, so unknown keys
 * survive a load and save unchanged. ParseServerList uses the bounded JSON parser and keeps only
 * elements that are objects.
 */
#include "connect/server_entry.h"

#include "core/json_bounded.h"

#include <QCoreApplication>
#include <QDebug>

#include <limits>

namespace {

QString str(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

int integer(const nlohmann::json& value, bool* ok = nullptr)
{
    if (ok)
        *ok = true;
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        // Values beyond the range of int become 0 rather than wrapping; for example, 4294967296
        // gives 0 and still reports ok.
        return v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        return (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                   ? 0
                   : static_cast<int>(v);
    }
    // Strings, floating-point numbers, booleans and null are not integers: the result is 0 with ok
    // false.
    if (ok)
        *ok = false;
    return 0;
}

QString decodeBase64Password(const QString& text)
{
    // An empty stored value decodes to an empty password, which means there is no legacy password.
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

QString encodeBase64Password(const QString& password)
{
    return QString::fromLatin1(password.toUtf8().toBase64());
}

} // namespace

QString TServerEntry::typeText() const
{
    switch (type.value_or(-1)) {
    case stCustom:
        return QCoreApplication::translate("ServerList", "Custom");
    case stLocal:
        return QCoreApplication::translate("ServerList", "Local");
    case stConnect:
        return QStringLiteral("Connect");
    default:
        return {};
    }
}

nlohmann::json TServerEntry::toJson() const
{
    nlohmann::json o = extra.is_object() ? extra : nlohmann::json::object();
    o["name"] = name.toStdString();
    o["host"] = host.toStdString();
    o["port"] = port;
    o["useSSL"] = useSSL;
    o["username"] = username.toStdString();
    // An empty password is written as an empty string, so the key stays present in the stored
    // object.
    o["password"] =
        legacyPassword.isEmpty() ? std::string() : encodeBase64Password(legacyPassword).toStdString();
    if (type)
        o["type"] = *type;
    else
        o.erase("type");
    if (!certificateSha256.isEmpty())
        o["certificateSha256"] = certificateSha256.toStdString();
    else
        o.erase("certificateSha256");
    return o;
}

TServerEntry TServerEntry::fromJson(const nlohmann::json& object)
{
    TServerEntry e;
    if (!object.is_object())
        return e;
    e.extra = object;
    for (const char* known :
         {"name", "host", "port", "useSSL", "username", "password", "type", "certificateSha256"})
        e.extra.erase(known);
    e.name = str(object, "name");
    e.host = str(object, "host");
    if (auto it = object.find("port"); it != object.end())
        e.port = integer(*it);
    if (auto it = object.find("useSSL"); it != object.end())
        e.useSSL = it->is_boolean() ? it->get<bool>() : integer(*it) != 0;
    e.username = str(object, "username");
    e.legacyPassword = decodeBase64Password(str(object, "password"));
    if (auto it = object.find("type"); it != object.end()) {
        bool ok = false;
        int t = integer(*it, &ok);
        // A type that is present but not an integer leaves type empty, so LoadServers later
        // derives it from the host.
        if (ok)
            e.type = t;
    }
    e.certificateSha256 = str(object, "certificateSha256");
    return e;
}

std::vector<TServerEntry> ParseServerList(const std::string& text)
{
    std::vector<TServerEntry> result;
    hvt::TJsonStatus status = hvt::TJsonStatus::Ok;
    const nlohmann::json doc = hvt::ParseJsonBounded(text, &status);
    // Only the two size limits are warned about; whenever the document is not an array, the result
    // is an empty list.
    if (status == hvt::TJsonStatus::TooDeep || status == hvt::TJsonStatus::TooManyValues)
        qWarning().noquote() << QCoreApplication::translate("ServerList",
                                                            "The stored server list is ignored:")
                             << hvt::JsonStatusText(status);
    if (!doc.is_array())
        return result;
    for (const auto& element : doc)
        if (element.is_object())
            result.push_back(TServerEntry::fromJson(element));
    return result;
}
