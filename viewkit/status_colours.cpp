/*
 * Maps each status tone to a background tint and a text hue, picking the dark or light variant
 * from the palette's luminance and measuring readability with the accessibility guidelines'
 * relative luminance and contrast ratio. Coloured text is moved lighter or darker until it reaches
 * the wanted ratio on the palette's base and window. FollowPalette hangs one named follower object
 * under each owner; a single event filter on the application keeps weak pointers to all followers
 * and reruns their functions on every application palette change.
 */
#include "viewkit/status_colours.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A tone's two backgrounds; StatusBackground picks one by IsDarkPalette.
struct TTint
{
    QRgb light; // behind dark text
    QRgb dark;  // behind light text
};

TTint tintOf(TStatusTone tone)
{
    switch (tone) {
    case TStatusTone::Good:
        return {qRgb(0xC0, 0xFF, 0xC0), qRgb(0x1F, 0x4D, 0x2A)};
    case TStatusTone::Info:
        return {qRgb(0xC0, 0xC0, 0xFF), qRgb(0x2A, 0x33, 0x66)};
    case TStatusTone::Warning:
        return {qRgb(0xFF, 0xFF, 0xC0), qRgb(0x55, 0x4A, 0x12)};
    case TStatusTone::Error:
        return {qRgb(0xFF, 0xC0, 0xC0), qRgb(0x6A, 0x22, 0x26)};
    case TStatusTone::Neutral:
        return {qRgb(0xDF, 0xDF, 0xDF), qRgb(0x48, 0x48, 0x48)};
    case TStatusTone::Inactive:
        return {qRgb(0xC0, 0xC0, 0xC0), qRgb(0x3A, 0x3A, 0x3A)};
    case TStatusTone::Locked:
        return {qRgb(0xFF, 0xDF, 0xC0), qRgb(0x5C, 0x3B, 0x1A)};
    case TStatusTone::Missing:
        return {qRgb(0xF0, 0x50, 0x50), qRgb(0x8C, 0x1C, 0x1C)};
    }
    // Reached only for a value outside the enumeration.
    return {qRgb(0xFF, 0xFF, 0xFF), qRgb(0x20, 0x20, 0x20)};
}

// The text hue of a tone on a light base; ReadableText adapts it.
QColor textOf(TStatusTone tone)
{
    switch (tone) {
    case TStatusTone::Good:
        return QColor(0x00, 0x80, 0x00);
    case TStatusTone::Info:
        return QColor(0x00, 0x00, 0xC0);
    case TStatusTone::Warning:
        return QColor(0x8A, 0x5A, 0x00);
    case TStatusTone::Error:
        return QColor(0xC0, 0x00, 0x00);
    case TStatusTone::Neutral:
    case TStatusTone::Inactive:
        return QColor(0x60, 0x60, 0x60);
    case TStatusTone::Locked:
        return QColor(0x9A, 0x50, 0x00);
    case TStatusTone::Missing:
        return QColor(0xC0, 0x00, 0x00);
    }
    // Reached only for a value outside the enumeration.
    return QColor(Qt::black);
}

// Converts an sRGB channel to linear light: 255 gives 1.0, 10 gives 10/255/12.92, about 0.003,
// through the linear part below 0.04045.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels: white gives 1.0, black gives 0.0, pure green alone about
// 0.72.
double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

bool IsDarkPalette(const QPalette& palette)
{
    // Both count: some styles give a dark window around a light base only
    // for a few widgets, and the base carries the rows that get tinted.
    const double base = luminance(palette.color(QPalette::Base));
    const double window = luminance(palette.color(QPalette::Window));
    // The average of the two luminances must fall below 0.18 to count as dark.
    return (base + window) / 2 < 0.18;
}

QPalette CurrentPalette()
{
    return QGuiApplication::palette();
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 terms keep black from dividing by zero: black on white gives 1.05 / 0.05 = 21, two
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double minimumRatio)
{
    // A colour that already reads well, or an invalid input, is returned untouched and not
    // converted to RGB.
    if (!colour.isValid() || !background.isValid() || ContrastRatio(colour, background) >= minimumRatio)
        return colour;
    // On a dark background (luminance below 0.18) the text is lightened, otherwise darkened.
    const bool lighten = luminance(background) < 0.18;
    const QColor hsl = colour.toHsl();
    const int hue = hsl.hslHue(), saturation = hsl.hslSaturation(), alpha = hsl.alpha();
    int lightness = hsl.lightness();
    QColor c = colour;
    // Each step moves HSL lightness by 8, so the loop ends within about 32 steps at the latest,
    // when lightness reaches an end of its 0 to 255 range.
    while (ContrastRatio(c, background) < minimumRatio) {
        lightness += lighten ? 8 : -8;
        if (lightness >= 255 || lightness <= 0) {
            // At the end of the range, plain white or black with the original alpha is used
            // instead.
            c = lighten ? QColor(Qt::white) : QColor(Qt::black);
            c.setAlpha(alpha);
            break;
        }
        c = QColor::fromHsl(hue, saturation, lightness, alpha);
    }
    // fromHsl yields an HSL colour; it is converted so that callers get RGB.
    return c.toRgb();
}

QColor StatusBackground(TStatusTone tone, const QPalette& palette)
{
    const TTint t = tintOf(tone);
    return QColor(IsDarkPalette(palette) ? t.dark : t.light);
}

QColor StatusBackgroundText(TStatusTone tone, const QPalette& palette)
{
    return TextOnTint(StatusBackground(tone, palette), palette);
}

QColor TextOnTint(const QColor& tint, const QPalette& palette)
{
    // The palette's own text where the tint lets it read, else black or white.
    const QColor text = palette.color(QPalette::Text);
    // 7.0 is the higher of the guidelines' two text levels; the palette's text is kept only when
    // it meets it.
    if (ContrastRatio(text, tint) >= 7.0)
        return text;
    // Whichever of black and white contrasts more with the tint wins; a tie goes to black.
    return ContrastRatio(QColor(Qt::black), tint) >= ContrastRatio(QColor(Qt::white), tint)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

QColor StatusText(TStatusTone tone, const QPalette& palette)
{
    return ReadableText(textOf(tone), palette);
}

QColor ReadableText(const QColor& colour, const QPalette& palette)
{
    // Text sits on the base in views and on the window in forms: readable
    // on the weaker of the two.
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // Adjusted for the base first, then for the window; the second pass changes the colour only
    // when it falls short there.
    QColor c = ReadableOn(colour, base);
    c = ReadableOn(c, window);
    return c;
}

QString StatusStripStyle(TStatusTone tone, const QPalette& palette)
{
    // name() gives the colours as #rrggbb for the style sheet.
    return QStringLiteral("QLabel { background: %1; color: %2; padding: 4px; }")
        .arg(StatusBackground(tone, palette).name(), StatusBackgroundText(tone, palette).name());
}

namespace {

// A child of its owner, so it is destroyed with the owner; the watch's weak pointer then turns
// null.
class TPaletteFollower : public QObject
{
public:
    TPaletteFollower(QObject* owner, std::function<void()> apply);
    void setApply(std::function<void()> apply) { fApply = std::move(apply); }
    void apply() const
    {
        if (fApply)
            fApply();
    }

private:
    std::function<void()> fApply;
};

// One filter on the application for all followers: a filter there sees
// every event of the program, so there must not be one per widget.
class TPaletteWatch : public QObject
{
public:
    // Created on the first call after the application object exists and parented to it; before
    // that it returns null and new followers are not registered, so their function runs only once.
    static TPaletteWatch* instance()
    {
        static QPointer<TPaletteWatch> one;
        if (!one && qApp) {
            one = new TPaletteWatch(qApp);
            qApp->installEventFilter(one);
        }
        return one;
    }
    void add(TPaletteFollower* follower) { fFollowers.append(follower); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            // Drops the pointers of followers whose owners are gone.
            fFollowers.removeAll(QPointer<TPaletteFollower>());
            const auto followers = fFollowers; // a function may make new followers
            for (const QPointer<TPaletteFollower>& f : followers)
                if (f)
                    f->apply();
        }
        // Returns false so the palette change still reaches the application.
        return false;
    }

private:
    using QObject::QObject;
    QList<QPointer<TPaletteFollower>> fFollowers;
};

TPaletteFollower::TPaletteFollower(QObject* owner, std::function<void()> apply)
    : QObject(owner), fApply(std::move(apply))
{
    setObjectName(QStringLiteral("hvtPaletteFollower"));
    if (TPaletteWatch* watch = TPaletteWatch::instance())
        watch->add(this);
}

} // namespace

void FollowPalette(QObject* owner, std::function<void()> apply)
{
    // The fixed object name and direct-children search let a second call for the same owner find
    // and reuse its follower.
    auto* follower =
        owner->findChild<TPaletteFollower*>(QStringLiteral("hvtPaletteFollower"), Qt::FindDirectChildrenOnly);
    if (follower)
        follower->setApply(std::move(apply));
    else
        follower = new TPaletteFollower(owner, std::move(apply));
    // Runs at once so the widget is right before any palette change happens.
    follower->apply();
}

void SetStatusStrip(QWidget* widget, TStatusTone tone)
{
    // StatusStripStyle's default argument reads the application's palette each time the function
    // runs, so a theme switch yields the new colours.
    FollowPalette(widget, [widget, tone] { widget->setStyleSheet(StatusStripStyle(tone)); });
}

void SetStatusTextColour(QWidget* widget, TStatusTone tone, const QString& extraStyle)
{
    FollowPalette(widget, [widget, tone, extraStyle] {
        // extraStyle follows the colour inside the same style sheet, replacing any earlier sheet
        // on the widget.
        widget->setStyleSheet(QStringLiteral("color: %1; %2").arg(StatusText(tone).name(), extraStyle));
    });
}
