// Writes the snapshot document: objects by "ID" + identifier, profiles by
// name, and the stream position to continue from.
#pragma once

#include "demoserver/demo_objects.h"

#include <string>

namespace demo {

// The object's entry value (the JSON object after "IDnnnnn":).
void appendObjectEntry(std::string& out, const DemoObject& object);
// The profile's entry value.
void appendProfileEntry(std::string& out, const VariableProfile& profile);

// The same entries as nlohmann values (state file, scripts, tests).
json objectEntryJson(const DemoObject& object);
json profileEntryJson(const VariableProfile& profile);

} // namespace demo
