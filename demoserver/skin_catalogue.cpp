/*
 * Draws skin icons in code as 32 x 32 PNG images. Each glyph is a point test built from circle,
 * ring, rectangle and frame tests, and each skin lists the glyph names it offers, each with a
 * colour. skinInfo and skinIconPng find a skin by exact name through findSkin. skinIconPng then
 * checks that the skin offers the icon, takes the glyph from the shared table and renders it with
 * 4 x 4 samples per pixel into RGBA bytes for encodePng. Both tables are built on first use and
 * never change afterwards.
 */
#include "demoserver/skin_catalogue.h"

#include "demoserver/png_image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace demo {

namespace {

// A glyph: whether a point of the 32 x 32 square (pixel units, y down)
// belongs to the shape.
using Shape = std::function<bool(double x, double y)>;

bool inCircle(double x, double y, double cx, double cy, double r)
{
    // Compares the squared distance with r * r, so no square root is needed; points exactly on the
    // edge count as inside.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool inRing(double x, double y, double cx, double cy, double r, double width)
{
    // The ring is measured inward from radius r. For r 12 and width 3 it covers distances 9 to 12
    // from the centre.
    const double d = std::hypot(x - cx, y - cy);
    return d <= r && d >= r - width;
}
bool inRect(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}
bool inFrame(double x, double y, double left, double top, double right, double bottom, double width)
{
    // The frame is the rectangle minus an inner one shrunk by width on every side. For 8, 3, 24,
    // 29 with width 3, the hole is 11, 6, 21, 26.
    return inRect(x, y, left, top, right, bottom) &&
           !inRect(x, y, left + width, top + width, right - width, bottom - width);
}

const std::map<std::string, Shape>& glyphs()
{
    // A function-local static, so the language initialises the table exactly once, even when the
    // first calls come from several threads at the same time.
    static const std::map<std::string, Shape> table = {
        {"Bulb",
         [](double x, double y) {
             return inCircle(x, y, 16, 13, 9) || inRect(x, y, 12, 21, 20, 24) || inRect(x, y, 13, 25, 19, 28);
         }},
        {"Cloud",
         [](double x, double y) {
             return inCircle(x, y, 11, 18, 6) || inCircle(x, y, 18, 13, 8) || inCircle(x, y, 23, 19, 5) ||
                    inRect(x, y, 11, 18, 23, 24);
         }},
        {"Door",
         [](double x, double y) {
             // The cut-out removes the frame's bottom edge between x 11 and 21 from y 27 down. The
             // small disc is kept unless it falls inside that cut.
             return (inFrame(x, y, 8, 3, 24, 29, 3) || inCircle(x, y, 19, 17, 1.8)) &&
                    !inRect(x, y, 11, 27, 21, 30);
         }},
        {"Lock",
         [](double x, double y) {
             // With y growing downwards, y <= 14 keeps only the upper half of the ring, so it
             // forms an arch standing on the body's top edge at y 14.
             return inRect(x, y, 7, 14, 25, 28) || (y <= 14 && inRing(x, y, 16, 14, 8, 3));
         }},
        {"Moon",
         [](double x, double y) { return inCircle(x, y, 15, 16, 12) && !inCircle(x, y, 21, 12, 10); }},
        {"Power",
         [](double x, double y) {
             // The gap takes away ring points above y 14 that lie within 5 of the vertical centre
             // line. The bar from x 14.5 to 17.5 is then drawn down into that opening.
             const bool gap = y < 14 && std::abs(x - 16) < 5;
             return (inRing(x, y, 16, 17, 12, 3) && !gap) || inRect(x, y, 14.5, 3, 17.5, 16);
         }},
        {"Shutter",
         [](double x, double y) {
             // The fmod test keeps 2.6 of every 4 pixel rows inside the body. Rows 8 to 10.6 are
             // drawn, 10.6 to 12 stay empty, and so on down to y 28.
             return inRect(x, y, 5, 4, 27, 7) || (inRect(x, y, 7, 8, 25, 28) && std::fmod(y - 8, 4.0) < 2.6);
         }},
        {"Sun",
         [](double x, double y) {
             if (inCircle(x, y, 16, 16, 6.5))
                 return true;
             // Points outside the central disc can only belong to a ray when their distance is
             // between 9 and 14.
             const double d = std::hypot(x - 16, y - 16);
             if (d < 9 || d > 14)
                 return false;
             // Dividing the angle by a quarter of pi gives it in eighths of a turn. A point lies
             // on a ray when this value is within 0.12 of a whole number, which gives eight rays
             // 45 degrees apart. For example (30, 16) has angle 0 and distance 14, so it is drawn.
             const double angle = std::atan2(y - 16, x - 16) / (M_PI / 4);
             return std::abs(angle - std::round(angle)) < 0.12;
         }},
        {"Temperature",
         [](double x, double y) {
             return inCircle(x, y, 16, 24, 5) || inRect(x, y, 13.5, 4, 18.5, 22) ||
                    inCircle(x, y, 16, 4.5, 2.5);
         }},
        {"Window",
         [](double x, double y) {
             return inFrame(x, y, 5, 5, 27, 27, 3) || inRect(x, y, 14.5, 5, 17.5, 27) ||
                    inRect(x, y, 5, 14.5, 27, 17.5);
         }},
    };
    return table;
}

struct Rgb
{
    // Colour channels as 0 to 255 byte values.
    unsigned char r, g, b;
};

struct Skin
{
    std::string name;
    std::string author;
    std::string version;
    // Icon names with their colour; a dark skin draws every icon white.
    std::vector<std::pair<std::string, Rgb>> icons;
};

const std::vector<Skin>& skins()
{
    // The skins in the order skinNames returns them. Every icon name listed here has an entry in
    // glyphs(), so the at() call in skinIconPng finds it.
    static const std::vector<Skin> list = {
        {"Halvetra Dark",
         "Halvetra",
         "2.1",
         {{"Bulb", {255, 255, 255}},
          {"Lock", {255, 255, 255}},
          {"Moon", {255, 255, 255}},
          {"Power", {255, 255, 255}},
          {"Temperature", {255, 255, 255}},
          {"Window", {255, 255, 255}}}},
        {"Halvetra Light",
         "Halvetra",
         "3.0",
         {{"Bulb", {230, 170, 20}},
          {"Cloud", {110, 140, 180}},
          {"Door", {140, 90, 50}},
          {"Power", {200, 40, 40}},
          {"Shutter", {90, 90, 100}},
          {"Sun", {240, 150, 0}},
          {"Temperature", {210, 60, 40}},
          {"Window", {40, 110, 190}}}},
        {"Halvetra Classic",
         "Halvetra Community",
         "1.2",
         {{"Bulb", {250, 200, 60}},
          {"Lock", {120, 120, 120}},
          {"Moon", {70, 80, 160}},
          {"Sun", {250, 180, 30}}}},
    };
    return list;
}

const Skin& findSkin(const std::string& name)
{
    // Linear search by exact, case-sensitive name; an unknown name reaches fail.
    for (const Skin& s : skins())
        if (s.name == name)
            return s;
    fail("Skin '" + name + "' is not installed");
}

// The shape in the colour, its edges smoothed by 4 x 4 samples per pixel.
std::string drawIcon(const Shape& shape, Rgb colour)
{
    // Sample points sit at offsets 0.125, 0.375, 0.625 and 0.875 inside each pixel, so no sample
    // lies on a pixel border.
    constexpr int kSize = 32, kSamples = 4;
    std::string pixels;
    // 32 * 32 pixels at 4 bytes each is 4096 bytes.
    pixels.reserve(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    covered += shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
            // The colour is written for every pixel, including fully transparent ones; only the
            // alpha byte depends on the shape.
            pixels += static_cast<char>(colour.r);
            pixels += static_cast<char>(colour.g);
            pixels += static_cast<char>(colour.b);
            // Alpha is the covered fraction of the 16 samples, using integer division: 16 gives
            // 255, 8 gives 127 and 0 gives 0.
            pixels += static_cast<char>(covered * 255 / (kSamples * kSamples));
        }
    // The buffer holds row-major pixels, top row first, four bytes each in the order red, green,
    // blue, alpha.
    return encodePng(kSize, kSize, 4, pixels);
}

} // namespace

std::vector<std::string> skinNames()
{
    std::vector<std::string> names;
    for (const Skin& s : skins())
        names.push_back(s.name);
    return names;
}

json skinInfo(const std::string& name)
{
    const Skin& s = findSkin(name);
    json icons = json::array();
    for (const auto& icon : s.icons)
        icons.push_back(icon.first);
    // SkinURL and SkinGIT are always empty and SkinCompatible is always true. SkinIcons lists the
    // icon names in the skin's own order.
    return {{"SkinName", s.name},     {"SkinAuthor", s.author}, {"SkinVersion", s.version},
            {"SkinCompatible", true}, {"SkinURL", ""},          {"SkinGIT", ""},
            {"SkinIcons", icons}};
}

std::string skinIconPng(const std::string& name, const std::string& icon)
{
    const Skin& s = findSkin(name);
    // The icon must be one that this skin offers. A glyph that exists but is not in the skin's
    // list is still rejected, for example Cloud for the dark skin.
    const auto it =
        std::find_if(s.icons.begin(), s.icons.end(), [&](const auto& i) { return i.first == icon; });
    if (it == s.icons.end())
        fail("Skin '" + name + "' has no icon '" + icon + "'");
    return drawIcon(glyphs().at(icon), it->second);
}

} // namespace demo
