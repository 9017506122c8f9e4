// The colour scheme: status colours readable on light and dark palettes, the
// bundled pictures visible on both, and the theme choice stored and applied.
#include "resources/object_icons.h"
#include "viewkit/status_colours.h"
#include "viewkit/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Pairs a palette with the label that SCOPED_TRACE prints, so a failed contrast check names the
// palette it failed on.
struct TNamedPalette
{
    const char* name;
    QPalette palette;
};

std::vector<TNamedPalette> palettes()
{
    // The light and dark theme palettes plus a default-constructed QPalette, so the status colours
    // are also checked beyond the two palettes the theme defines.
    return {{"Fusion light", LightPalette()}, {"dark", DarkPalette()}, {"Qt default", QPalette()}};
}

// All eight tones are checked for every palette. A tone missing from this list goes untested.
const TStatusTone kTones[] = {TStatusTone::Good,   TStatusTone::Info,    TStatusTone::Warning,
                              TStatusTone::Error,  TStatusTone::Neutral, TStatusTone::Inactive,
                              TStatusTone::Locked, TStatusTone::Missing};

// Restores the System choice and the platform's look after a test.
struct TThemeReset
{
    // Runs when a test that declares a TThemeReset ends, even after an ASSERT has returned early.
    // The next test then starts with the System choice, no stored Theme key and no GTK_THEME
    // variable.
    ~TThemeReset()
    {
        ApplyTheme(TThemeChoice::System);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"))
            .remove(QStringLiteral("Theme"));
        qunsetenv("GTK_THEME");
    }
};

} // namespace

TEST(StatusColours, ReadableOnEveryPalette)
{
    // Texts at the normal-text level (4.5:1); a row tint must also stand out
    // from the base it replaces, or the state is not seen at all.
    for (const TNamedPalette& p : palettes()) {
        const QColor base = p.palette.color(QPalette::Base);
        const QColor window = p.palette.color(QPalette::Window);
        for (TStatusTone tone : kTones) {
            // Adds the palette name and the tone's number to every failure inside the inner loop.
            SCOPED_TRACE(testing::Message() << p.name << ", tone " << int(tone));
            const QColor tint = StatusBackground(tone, p.palette);
            EXPECT_GE(ContrastRatio(StatusBackgroundText(tone, p.palette), tint), 4.5);
            // apart is the largest difference in any single channel between tint and base. A tint
            // of (255,240,240) on a white base gives 15, which is below 24 and fails as invisible.
            const int apart =
                std::max({std::abs(tint.red() - base.red()), std::abs(tint.green() - base.green()),
                          std::abs(tint.blue() - base.blue())});
            EXPECT_GE(apart, 24) << "tint lost on the base";
            EXPECT_GE(ContrastRatio(StatusText(tone, p.palette), base), 4.5);
            EXPECT_GE(ContrastRatio(StatusText(tone, p.palette), window), 4.5);
        }
    }
}

TEST(StatusColours, FixedColoursAreMovedOnlyWhereTheyDoNotRead)
{
    const QPalette light = LightPalette(), dark = DarkPalette();
    // The two palettes must fall on opposite sides of IsDarkPalette, so the cases below cover both
    // the light and the dark direction.
    EXPECT_FALSE(IsDarkPalette(light));
    EXPECT_TRUE(IsDarkPalette(dark));
    struct
    {
        QColor colour;
        const char* what;
    } const cases[] = {
        {QColor(0, 0, 128), "navy group name"},      {QColor(128, 0, 128), "purple group name"},
        {QColor(128, 0, 0), "failed instance"},      {QColor(255, 0, 0), "instance in error"},
        {QColor(191, 127, 127), "chain error"},      {QColor(0, 128, 0), "script without file"},
        {QColor(0xFF, 0xFF, 0xC0), "pale on light"}, {QColor(0x20, 0x20, 0x20), "near black"},
    };
    for (const auto& c : cases) {
        for (const QPalette* p : {&light, &dark}) {
            // Only Base sets the 4.5 floor for the result, but a colour is left untouched only if
            // it already reads at 4.5 on both Base and Window. A colour that passes on the light
            // palette and fails on the dark one must come back equal on the first and with the
            // same HSL hue on the second.
            const QColor r = ReadableText(c.colour, *p);
            EXPECT_GE(ContrastRatio(r, p->color(QPalette::Base)), 4.5) << c.what;
            if (ContrastRatio(c.colour, p->color(QPalette::Base)) >= 4.5 &&
                ContrastRatio(c.colour, p->color(QPalette::Window)) >= 4.5)
                EXPECT_EQ(r, c.colour) << c.what << ": readable colours stay as they are";
            else
                EXPECT_EQ(r.hslHue(), c.colour.hslHue()) << c.what << ": the hue is kept";
        }
    }
    // An invalid colour stays invalid instead of being turned into some readable colour.
    EXPECT_FALSE(ReadableOn(QColor(), Qt::white).isValid());
}

TEST(BundledPictures, VisibleOnDarkBackgrounds)
{
    // Every picture needs an outline or a shape that stands apart from the
    // background (3:1, the level for graphics); a dark glyph without a light
    // part vanishes on a dark base.
    const QDir source(QStringLiteral(HVT_SOURCE_DIR));
    QStringList files;
    // Collects every SVG in four directories below HVT_SOURCE_DIR, a path fixed at compile time.
    // The floor of 60 files keeps the test from passing with nothing checked when the directories
    // are empty or moved.
    for (const char* dir : {"resources/icons", "tree/icons", "monitor/icons", "connect/icons"})
        for (const QString& f :
             QDir(source.filePath(QLatin1String(dir))).entryList({QStringLiteral("*.svg")}, QDir::Files))
            files << source.filePath(QLatin1String(dir) + QLatin1Char('/') + f);
    ASSERT_GT(files.size(), 60);
    // Light backgrounds are what the desktop icon sets are drawn for.
    const QColor backgrounds[] = {DarkPalette().color(QPalette::Base), DarkPalette().color(QPalette::Window)};
    for (const QString& file : files) {
        QSvgRenderer svg(file);
        ASSERT_TRUE(svg.isValid()) << file.toStdString();
        for (const QColor& background : backgrounds) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                // The painter lives in its own block so it finishes before the pixels are read.
                QPainter p(&image);
                svg.render(&p);
            }
            int drawn = 0, standing = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QColor px = image.pixelColor(x, y);
                    // Pixels under half opacity are ignored. Each remaining pixel is blended over
                    // the background by hand, colour*a + background*(1-a), because the image was
                    // painted on transparency.
                    if (px.alpha() < 128)
                        continue;
                    ++drawn;
                    const double a = px.alphaF();
                    const QColor seen = QColor::fromRgbF(px.redF() * a + background.redF() * (1 - a),
                                                         px.greenF() * a + background.greenF() * (1 - a),
                                                         px.blueF() * a + background.blueF() * (1 - a));
                    if (ContrastRatio(seen, background) >= 3.0)
                        ++standing;
                }
            // At least 6 pixels, or 5% of the drawn pixels when that is more, must reach 3:1. For
            // example, 200 drawn pixels need 10 and 80 drawn pixels need 6.
            EXPECT_GE(standing, std::max(6, drawn / 20))
                << QFileInfo(file).fileName().toStdString() << " on " << background.name().toStdString()
                << ": " << standing << " of " << drawn;
        }
    }
    // Object icons take the palette's text colour when painted.
    for (const QPalette& p : {LightPalette(), DarkPalette()}) {
        // The application palette is set before the icon is requested. One fully opaque pixel
        // exactly equal to WindowText shows the icon was tinted with that palette.
        QApplication::setPalette(p);
        const QImage image = ObjectIcon(QStringLiteral("Aircraft")).pixmap(16, 16).toImage();
        bool textColoured = false;
        for (int y = 0; y < 16 && !textColoured; ++y)
            for (int x = 0; x < 16 && !textColoured; ++x)
                textColoured = image.pixelColor(x, y).alpha() == 255 &&
                               image.pixelColor(x, y).rgb() == p.color(QPalette::WindowText).rgb();
        EXPECT_TRUE(textColoured);
    }
    // Restores a default palette so later tests do not inherit the dark one.
    QApplication::setPalette(QPalette());
}

TEST(Theme, MenuChoiceIsStoredAndAppliedLive)
{
    TThemeReset reset;
    // The platform's style name is recorded so the System choice can later be shown to bring it
    // back.
    const QString platformStyle = QApplication::style()->name();
    EXPECT_EQ(StoredThemeChoice(), TThemeChoice::System);
    QMenu console;
    QMenu* menu = AddThemeMenu(&console);
    // The actions are found by object name, so the menu must give them exactly these names.
    auto* system = menu->findChild<QAction*>(QStringLiteral("actThemeSystem"));
    auto* light = menu->findChild<QAction*>(QStringLiteral("actThemeLight"));
    auto* dark = menu->findChild<QAction*>(QStringLiteral("actThemeDark"));
    ASSERT_TRUE(system && light && dark);
    EXPECT_TRUE(system->isChecked());

    // Widgets made before the switch follow it, a strip's colours too.
    QWidget plain;
    QLabel strip;
    SetStatusStrip(&strip, TStatusTone::Error);
    // The strip's sheet under the starting look is kept. Light is later expected to give the same
    // sheet, so the starting System look must be a light one.
    const QString lightStrip = strip.styleSheet();

    dark->trigger();
    // Gives queued events from the switch a chance to run before the widgets made earlier are
    // inspected.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dark->isChecked());
    EXPECT_FALSE(system->isChecked());
    EXPECT_EQ(StoredThemeChoice(), TThemeChoice::Dark);
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"))
                  .value(QStringLiteral("Theme"))
                  .toString(),
              QStringLiteral("dark"));
    // Dark is expected to switch to the Fusion style, whatever the platform style was.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
    EXPECT_TRUE(IsDarkPalette(plain.palette())) << "widgets take the new palette";
    EXPECT_NE(strip.styleSheet(), lightStrip);
    // The sheet must now name the dark palette's Error tint, so strips set earlier are recoloured
    // on a theme change.
    EXPECT_TRUE(strip.styleSheet().contains(StatusBackground(TStatusTone::Error, DarkPalette()).name()));

    light->trigger();
    EXPECT_EQ(StoredThemeChoice(), TThemeChoice::Light);
    EXPECT_FALSE(IsDarkPalette(QApplication::palette()));
    EXPECT_EQ(strip.styleSheet(), lightStrip);

    // System must restore the recorded platform style and, in this test setup, a light palette.
    system->trigger();
    EXPECT_EQ(StoredThemeChoice(), TThemeChoice::System);
    EXPECT_EQ(QApplication::style()->name(), platformStyle) << "the platform's style comes back";
    EXPECT_FALSE(IsDarkPalette(QApplication::palette()));

    // A new menu shows the applied choice.
    dark->trigger();
    // The Dark choice left stored here is removed by the reset's destructor when the test ends.
    QMenu again;
    EXPECT_TRUE(AddThemeMenu(&again)->findChild<QAction*>(QStringLiteral("actThemeDark"))->isChecked());
}

TEST(Theme, StartUpAppliesTheStoredChoiceAndFollowsADarkDesktop)
{
    TThemeReset reset;
    struct
    {
        const char* stored; // nullptr: nothing stored
        const char* gtkTheme;
        bool dark;
    } const cases[] = {
        {nullptr, nullptr, false},        // a light desktop stays as it is
        {nullptr, "Adwaita:dark", true},  // the desktop asks for the dark variant
        {"system", "Adwaita-dark", true}, // a dark theme by name
        {"light", "Adwaita:dark", false}, // the user's choice wins
        {"dark", nullptr, true},          //
        {"sepia", nullptr, false},        // unknown values mean System
    };
    // Each case first returns to System, then writes or removes the stored key and sets or clears
    // GTK_THEME. Only then is InitTheme called, so the result depends on that case's stored value
    // and environment alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.stored ? c.stored : "-") << " / " << (c.gtkTheme ? c.gtkTheme : "-"));
        ApplyTheme(TThemeChoice::System);
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvetra"));
        if (c.stored)
            settings.setValue(QStringLiteral("Theme"), QString::fromLatin1(c.stored));
        else
            settings.remove(QStringLiteral("Theme"));
        // sync writes the key out before InitTheme, which may read it through a separate QSettings
        // object.
        settings.sync();
        if (c.gtkTheme)
            qputenv("GTK_THEME", c.gtkTheme);
        else
            qunsetenv("GTK_THEME");
        InitTheme();
        // A stored "light" or "dark" wins over GTK_THEME. With no key, "system" or an unknown
        // value such as "sepia", darkness follows GTK_THEME, where both "Adwaita:dark" and
        // "Adwaita-dark" count as dark.
        EXPECT_EQ(IsDarkPalette(QApplication::palette()), c.dark);
    }
}
