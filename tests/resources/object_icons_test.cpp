/*
 * Checks the built-in object icons: the name list has its expected count and first and last names,
 * every name gives an icon that renders at 16, 32 and 64 pixels with some drawn pixels, lookup
 * ignores case and refuses other names, and pictures take the palette's WindowText colour. A
 * QGuiApplication runs the tests because pixmaps and the palette need one.
 */
#include "resources/object_icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Share of the picture's pixels that are drawn (not transparent).
double coverage(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    // Example: a 32 by 32 pixmap with 21 drawn pixels gives 21 / 1024, about 0.0205, just above
    // the 0.02 the test asks for.
    return double(drawn) / (image.width() * image.height());
}

TEST(ObjectIcons, EveryBuiltInNameHasAPictureThatRenders)
{
    const QStringList& names = BuiltInObjectIconNames();
    ASSERT_EQ(names.size(), 134);
    EXPECT_EQ(names.first(), QStringLiteral("Aircraft"));
    EXPECT_EQ(names.last(), QStringLiteral("XBMC"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = ObjectIcon(name);
        ASSERT_FALSE(icon.isNull());
        for (int size : {16, 32, 64}) {
            const QImage image = icon.pixmap(size, size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            // A broken or empty SVG renders nothing at all.
            EXPECT_GT(coverage(image), 0.02);
        }
    }
}

TEST(ObjectIcons, LookupIgnoresCaseAndRefusesOtherNames)
{
    EXPECT_EQ(FindBuiltInObjectIcon(QStringLiteral("winddirection")), QStringLiteral("WindDirection"));
    EXPECT_EQ(FindBuiltInObjectIcon(QStringLiteral("TV")), QStringLiteral("TV"));
    EXPECT_FALSE(ObjectIcon(QStringLiteral("wInDsPeEd")).isNull());
    // Empty text, bracketed entries, a name with a suffix and path-like names must all give no
    // match.
    for (const char* other : {"", "(None)", "(Custom)", "Window2", "../svg/bed", "bed-outline"}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(FindBuiltInObjectIcon(QString::fromUtf8(other)).isEmpty());
        EXPECT_TRUE(ObjectIcon(QString::fromUtf8(other)).isNull());
    }
}

TEST(ObjectIcons, PicturesTakeThePaletteTextColour)
{
    QPalette dark = QGuiApplication::palette();
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    QGuiApplication::setPalette(dark);
    const QImage image = ObjectIcon(QStringLiteral("Bulb")).pixmap(32, 32).toImage();
    bool sawText = false;
    // Only fully opaque pixels count, since antialiased edges blend the colour with the
    // background; the loops stop at the first match.
    for (int y = 0; y < 32 && !sawText; ++y)
        for (int x = 0; x < 32 && !sawText; ++x)
            sawText =
                qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)) == QColor(0xEE, 0xEE, 0xEE);
    EXPECT_TRUE(sawText);
    // Puts back a default palette so later tests in the same process do not render with the
    // changed colour.
    QGuiApplication::setPalette(QPalette());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
