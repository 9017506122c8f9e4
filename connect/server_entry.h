// One stored server entry and the reading of the stored list's text. Kept
// apart from the settings store and the keyring so that it builds with
// QtCore alone (the fuzz target of the stored list uses it).
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

enum TServerType : int
{
    stCustom = 0,
    stLocal = 1,
    stConnect = 2
};

struct TServerEntry
{
    QString name;
    QString host; // without scheme and path
    int port = 0;
    bool useSSL = false;
    QString username;
    std::optional<int> type; // absent until the next load assigns one
    // SHA-256 of a server certificate the user chose to trust (hex), empty
    // when none is pinned. Saved as "certificateSha256".
    QString certificateSha256;
    // An old Base64 password still in the settings because no keyring could
    // take it (plain text, memory only).
    QString legacyPassword;
    // Keys this program does not know, written back unchanged.
    nlohmann::json extra = nlohmann::json::object();

    // "Custom", "Local", "Connect" or empty (any other type).
    QString typeText() const;
    nlohmann::json toJson() const;
    // Lenient: wrong-typed values fall back to their defaults.
    static TServerEntry fromJson(const nlohmann::json& object);
};

// Reads the stored text leniently: anything but a JSON array is no list
// (text nested too deeply or too large included), and elements that are not
// objects cannot be servers.
std::vector<TServerEntry> ParseServerList(const std::string& text);
