// The console's colour scheme: follow the desktop (the platform's palette,
// or a dark preference the desktop states elsewhere), or a light or dark
// Fusion palette chosen by the user. The choice is kept in the per-user
// store and applied to the running application at once.
#pragma once

#include <QPalette>
#include <QString>

class QMenu;

enum class TThemeChoice
{
    System,
    Light,
    Dark
};

// The stored choice (System when none is stored or the value is unknown).
TThemeChoice StoredThemeChoice();
void StoreThemeChoice(TThemeChoice choice);
// The choice last applied in this process.
TThemeChoice AppliedThemeChoice();

// Applies a choice to the application: the style and palette the platform
// gave for System (or a dark Fusion palette when the desktop prefers dark but
// Qt's platform palette does not say so), Fusion with its light or a dark
// palette for the others. Repaints every widget.
void ApplyTheme(TThemeChoice choice);
// At start-up, after the application object exists and before windows are
// built: remembers the platform's style and palette, applies the stored
// choice, and follows desktop theme changes while the choice is System.
void InitTheme();

// True when the desktop asks for a dark scheme: a dark platform palette, a
// dark GTK theme named in the environment, or the desktop's colour-scheme
// setting (read with gsettings only inside a desktop session).
bool DesktopPrefersDark();

// Fusion's dark palette as the console uses it.
QPalette DarkPalette();
// Fusion's light palette.
QPalette LightPalette();

// Adds a "Theme" submenu (System, Light, Dark; one checked) that stores and
// applies the choice.
QMenu* AddThemeMenu(QMenu* parent);
