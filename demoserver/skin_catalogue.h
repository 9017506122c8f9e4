// The skins the demo server's skin control knows: those of the web front end
// that its repositories hold, each with a set of icons drawn in code as
// 32 x 32 PNG images. Which of them are installed is kept by Repositories;
// neither lives in the store (no messages).
#pragma once

#include "demoserver/demo_objects.h"

#include <string>
#include <vector>

namespace demo {

// Every skin the repositories hold.
std::vector<std::string> skinNames();
// The skin object: SkinName, SkinAuthor, SkinVersion, SkinCompatible,
// SkinURL, SkinGIT and SkinIcons (the icon names). Fails for an unknown skin.
json skinInfo(const std::string& skin);
// The PNG bytes of one icon of a skin. Fails for an unknown skin or icon.
std::string skinIconPng(const std::string& skin, const std::string& icon);

} // namespace demo
