// Small PNG images made in code (the demo home's floor plan, the skins'
// icons): 8-bit RGB or RGBA, no interlacing.
#pragma once

#include <string>

namespace demo {

// pixels: height rows of width * channels bytes, channels 3 (RGB) or 4
// (RGBA). Returns the bytes of a PNG file.
std::string encodePng(int width, int height, int channels, const std::string& pixels);

} // namespace demo
