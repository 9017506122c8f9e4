// The skins of the demo server's skin control: two built-in skins of the web
// front end, each with a set of icons drawn in code as 32 x 32 PNG images.
// They never change, so they live outside the store (no state, no messages).
#pragma once

#include "demoserver/demo_objects.h"

#include <string>
#include <vector>

namespace demo {

// Skin names in their installed order.
std::vector<std::string> skinNames();
// The skin object: SkinName, SkinAuthor, SkinVersion, SkinCompatible,
// SkinURL, SkinGIT and SkinIcons (the icon names). Fails for an unknown skin.
json skinInfo(const std::string& skin);
// The PNG bytes of one icon of a skin. Fails for an unknown skin or icon.
std::string skinIconPng(const std::string& skin, const std::string& icon);

} // namespace demo
