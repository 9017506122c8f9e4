// Colours that carry a meaning (a state, a message kind, a warning) chosen
// for the palette in use: pale tints behind dark text on a light palette,
// deep tints behind light text on a dark one, and coloured texts lifted or
// darkened until they read well on the palette's base.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QObject;
class QWidget;

enum class TStatusTone
{
    Good,     // success, active, true
    Info,     // notification
    Warning,  // a warning, a value that needs attention
    Error,    // an error, false
    Neutral,  // a custom kind, an unavailable row
    Inactive, // switched off, not running
    Locked,   // locked by the server
    Missing   // the record behind a row is not there (a fault of the mirror)
};

// True when the palette's base and window are dark (light text on them).
bool IsDarkPalette(const QPalette& palette);
// The application's palette.
QPalette CurrentPalette();

// The contrast ratio of two colours as the accessibility guidelines define
// it: 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// The colour with its lightness moved away from the background until the
// two reach minimumRatio (or black or white is reached); hue and saturation
// are kept. An invalid colour is returned unchanged.
QColor ReadableOn(const QColor& colour, const QColor& background, double minimumRatio = 4.5);

// A row's or a strip's background for the tone.
QColor StatusBackground(TStatusTone tone, const QPalette& palette = CurrentPalette());
// The text colour on that background.
QColor StatusBackgroundText(TStatusTone tone, const QPalette& palette = CurrentPalette());
// The text colour on any tint (a background the palette does not know).
QColor TextOnTint(const QColor& tint, const QPalette& palette = CurrentPalette());
// A coloured text for the tone on the palette's base (an error message in a
// form, a failed instance's name).
QColor StatusText(TStatusTone tone, const QPalette& palette = CurrentPalette());
// A fixed colour (a name the server's own console shows in that colour)
// made readable on the palette's base.
QColor ReadableText(const QColor& colour, const QPalette& palette = CurrentPalette());
// A style sheet for a warning or error strip (a QLabel): background, text
// colour and padding for the tone.
QString StatusStripStyle(TStatusTone tone, const QPalette& palette = CurrentPalette());

// Calls apply now and again after every change of the application's palette
// (a theme switch) while owner lives. One follower per owner: a later call
// replaces the earlier function.
void FollowPalette(QObject* owner, std::function<void()> apply);
// A label or frame shown as a strip of the tone (StatusStripStyle), kept
// right across theme switches.
void SetStatusStrip(QWidget* widget, TStatusTone tone);
// A widget's text in the tone's colour (StatusText); extraStyle is added to
// the style sheet ("font-weight: bold;").
void SetStatusTextColour(QWidget* widget, TStatusTone tone, const QString& extraStyle = {});
