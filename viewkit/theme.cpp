/*
 * Keeps the user's theme choice in the per-user native settings store and applies it to the
 * running application. On first use it records the style and palette the platform gave, so the
 * System choice can return to them after Light or Dark swapped in Fusion. For System it re-reads
 * the platform palette and, when that is light but the desktop's GTK theme or gsettings colour
 * scheme asks for dark, switches to Fusion with DarkPalette. InitTheme must run after the
 * application object exists: rememberPlatformLook records nothing before that, and
 * ApplyTheme(System) needs the record. A filter on the application reapplies System when the
 * desktop's theme changes.
 */
#include "viewkit/theme.h"

#include "viewkit/status_colours.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <optional>

namespace {

const QString kThemeKey = QStringLiteral("Theme");

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Halvetra"));
}

// System, and any value outside the enumeration, is stored as "system".
QString choiceText(TThemeChoice choice)
{
    switch (choice) {
    case TThemeChoice::Light:
        return QStringLiteral("light");
    case TThemeChoice::Dark:
        return QStringLiteral("dark");
    case TThemeChoice::System:
        break;
    }
    return QStringLiteral("system");
}

// What the platform gave before the console changed anything.
struct TPlatformLook
{
    QString styleName;
    QPalette palette;
};

std::optional<TPlatformLook>& platformLook()
{
    static std::optional<TPlatformLook> look;
    return look;
}

// Only the first call with an application records anything; later calls keep that first look so
// that System can always go back to it.
void rememberPlatformLook()
{
    if (!platformLook() && qApp)
        platformLook() = TPlatformLook{QApplication::style()->name(), QGuiApplication::palette()};
}

TThemeChoice& appliedChoice()
{
    static TThemeChoice choice = TThemeChoice::System;
    return choice;
}

void setStyleNamed(const QString& name)
{
    // Setting the same style again would restyle every widget for nothing; names are compared
    // case-insensitively.
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0)
        return;
    // An unknown style name yields no style, and the current one stays.
    if (QStyle* style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

// A plain substring test, so names such as "Adwaita-dark" or "prefer-dark" match.
bool darkWord(const QString& text)
{
    return text.contains(QStringLiteral("dark"), Qt::CaseInsensitive);
}

// The desktop's stated colour scheme; only asked inside a desktop session
// and with a short time limit, so that start-up never waits on it.
bool gsettingsPrefersDark()
{
    if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP"))
        return false;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return false;
    // Waits at most 500 ms for each gsettings call; on timeout the process is killed and an empty
    // string returned, which counts as not dark.
    auto read = [&](const QString& key) {
        QProcess p;
        p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), key});
        if (!p.waitForFinished(500)) {
            p.kill();
            p.waitForFinished(100);
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString scheme = read(QStringLiteral("color-scheme"));
    // gsettings prints the value in quotes, so contains is used rather than equality; any other
    // scheme falls through to the GTK theme's name.
    if (scheme.contains(QStringLiteral("prefer-dark")))
        return true;
    if (scheme.contains(QStringLiteral("prefer-light")))
        return false;
    return darkWord(read(QStringLiteral("gtk-theme")));
}

// Qt 6.4 reads no colour-scheme preference of GNOME-like desktops into its
// palette, so the desktop's own settings are asked.
bool environmentPrefersDark()
{
    // "Adwaita:dark" and the like: GTK's way to ask for a theme's dark
    // variant, also honoured by several desktops' settings daemons.
    if (darkWord(qEnvironmentVariable("GTK_THEME")))
        return true;
    return gsettingsPrefersDark();
}

// Re-applies the System choice when the desktop's theme changes.
class TThemeWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the System choice follows the desktop; Light and Dark stay as they are.
        if (watched == qApp && event->type() == QEvent::ThemeChange &&
            AppliedThemeChoice() == TThemeChoice::System)
            ApplyTheme(TThemeChoice::System);
        return false;
    }
};

} // namespace

TThemeChoice StoredThemeChoice()
{
    // Lower-cased, so "Dark" and "dark" both match; an unknown or missing value gives System.
    const QString text = userSettings()->value(kThemeKey).toString().toLower();
    if (text == QLatin1String("light"))
        return TThemeChoice::Light;
    if (text == QLatin1String("dark"))
        return TThemeChoice::Dark;
    return TThemeChoice::System;
}

void StoreThemeChoice(TThemeChoice choice)
{
    userSettings()->setValue(kThemeKey, choiceText(choice));
}

TThemeChoice AppliedThemeChoice()
{
    return appliedChoice();
}

bool DesktopPrefersDark()
{
    // Uses the recorded platform palette when there is one, because the application's palette may
    // by now be the console's own dark palette.
    const QPalette platform = platformLook() ? platformLook()->palette : QGuiApplication::palette();
    return IsDarkPalette(platform) || environmentPrefersDark();
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x2D, 0x2D, 0x30), base(0x1E, 0x1E, 0x1E), alternate(0x28, 0x28, 0x2B);
    const QColor text(0xE6, 0xE6, 0xE6), disabledText(0x80, 0x80, 0x80);
    const QColor highlight(0x2F, 0x6E, 0xBA);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x40));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x60, 0x60));
    p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
    p.setColor(QPalette::Midlight, QColor(0x46, 0x46, 0x49));
    p.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x3B));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x22));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6C, 0xB2, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xC0, 0x9C, 0xFF));
    // Disabled text in all three text roles shares one grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3A, 0x4A, 0x5E));
    return p;
}

QPalette LightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // The temporary Fusion style is only asked for its palette and deleted here; without Fusion, a
    // palette built from white is used.
    return fusion ? fusion->standardPalette() : QPalette(Qt::white);
}

void ApplyTheme(TThemeChoice choice)
{
    rememberPlatformLook();
    appliedChoice() = choice;
    switch (choice) {
    case TThemeChoice::Light:
        setStyleNamed(QStringLiteral("Fusion"));
        QApplication::setPalette(LightPalette());
        break;
    case TThemeChoice::Dark:
        setStyleNamed(QStringLiteral("Fusion"));
        QApplication::setPalette(DarkPalette());
        break;
    case TThemeChoice::System: {
        // Needs the look recorded by rememberPlatformLook above, which exists only once the
        // application object exists.
        TPlatformLook& look = *platformLook();
        setStyleNamed(look.styleName);
        // An empty palette resolves to the platform's current one, so a
        // desktop change since start-up is taken over.
        QApplication::setPalette(QPalette());
        // Refreshes the recorded palette so that DesktopPrefersDark sees the desktop's current
        // palette and not the one from start-up.
        look.palette = QGuiApplication::palette();
        if (!IsDarkPalette(look.palette) && environmentPrefersDark()) {
            // The desktop wants dark but Qt's platform palette is light:
            // the platform style would draw light widgets, Fusion follows.
            setStyleNamed(QStringLiteral("Fusion"));
            QApplication::setPalette(DarkPalette());
        }
        break;
    }
    }
}

void InitTheme()
{
    rememberPlatformLook();
    // Installed once, however often InitTheme runs.
    static QPointer<TThemeWatcher> watcher;
    if (!watcher) {
        watcher = new TThemeWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
    const TThemeChoice choice = StoredThemeChoice();
    // Nothing to change for System on a desktop that is not dark: the
    // platform's look stays exactly as it was.
    if (choice == TThemeChoice::System && !DesktopPrefersDark()) {
        appliedChoice() = choice;
        return;
    }
    ApplyTheme(choice);
}

QMenu* AddThemeMenu(QMenu* parent)
{
    QMenu* menu = parent->addMenu(QCoreApplication::translate("TThemeMenu", "&Theme"));
    menu->setObjectName(QStringLiteral("mnuTheme"));
    auto* group = new QActionGroup(menu);
    // One checked entry at a time.
    group->setExclusive(true);
    struct TEntry
    {
        TThemeChoice choice;
        QString text;
        const char* name;
    };
    const TEntry entries[] = {
        {TThemeChoice::System, QCoreApplication::translate("TThemeMenu", "&System"), "actThemeSystem"},
        {TThemeChoice::Light, QCoreApplication::translate("TThemeMenu", "&Light"), "actThemeLight"},
        {TThemeChoice::Dark, QCoreApplication::translate("TThemeMenu", "&Dark"), "actThemeDark"},
    };
    for (const TEntry& e : entries) {
        QAction* action = menu->addAction(e.text);
        action->setObjectName(QLatin1String(e.name));
        action->setCheckable(true);
        // The check reflects the choice applied when the menu is built.
        action->setChecked(AppliedThemeChoice() == e.choice);
        group->addAction(action);
        const TThemeChoice choice = e.choice;
        // The choice is copied into the lambda, since the entries array ends with this function;
        // it is stored before it is applied.
        QObject::connect(action, &QAction::triggered, menu, [choice] {
            StoreThemeChoice(choice);
            ApplyTheme(choice);
        });
    }
    return menu;
}
