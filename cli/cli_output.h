// Text and JSON forms of the mirror's content as halvetra-cli prints them.
// Every function returns UTF-8; the JSON forms are compact.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <nlohmann/json.hpp>

#include <string>

namespace cliout {

// One kernel message's data elements as a JSON array (bool, integer, number
// or string per element).
nlohmann::ordered_json MessageData(const THVTMessage& msg);

// "sender<TAB>name<TAB>data\n"
std::string MessageLine(const THVTMessage& msg);
// {"sender","message","name","data"} + "\n"
std::string MessageJsonLine(const THVTMessage& msg);

// Every object in ascending id order: "id<TAB>location<TAB>kind<TAB>value"
// lines, or one JSON array (followed by a line break).
std::string TreeText(const THVTSOAPProxy& mirror);
std::string TreeJson(const THVTSOAPProxy& mirror);

// Every profile in profile-list order: one line per profile
// ("name<TAB>type<TAB>prefix<TAB>suffix<TAB>min<TAB>max<TAB>step<TAB>digits<TAB>associations"),
// or one JSON array.
std::string ProfilesText(const THVTSOAPProxy& mirror);
std::string ProfilesJson(const THVTSOAPProxy& mirror);

// Object counts per kind, the profile count, the snapshot size and load time.
std::string StatsText(const THVTSOAPProxy& mirror, long long snapshotBytes, double loadMs);

// Dumps a JSON value compactly (members in insertion order); invalid UTF-8 is replaced, never thrown on.
std::string Dump(const nlohmann::ordered_json& value);

} // namespace cliout
