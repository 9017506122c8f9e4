// The registry of view kinds: what the "Add View" dialog lists, what the
// start-up opens and what a saved layout names. Each kind has a fixed id;
// titles and descriptions are translated texts for display only.
#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Ids of the kinds the console registers. They are stored in the user's
// saved layout, so they never change and are never translated.
inline constexpr QLatin1String kViewWelcome("welcome");
inline constexpr QLatin1String kViewMessages("messages");
inline constexpr QLatin1String kViewLocations("locations");
inline constexpr QLatin1String kViewProfiles("profiles");
inline constexpr QLatin1String kViewEventInfo("eventinfo");
inline constexpr QLatin1String kViewTimerInfo("timerinfo");
inline constexpr QLatin1String kViewPHPInfo("phpinfo");
inline constexpr QLatin1String kViewRPCDebug("rpcdebug");

// One registered kind of view.
struct TView
{
    QString Id;                          // fixed, see above
    QString Title;                       // translated
    QString Description;                 // translated
    QString Image;                       // resource picture name
    int Position = 0;                    // order in the "Add View" list
    std::function<QWidget*()> ViewClass; // creates the view window
};

// The program-wide registry, filled at program start by each component's
// registration function (called from main).
class TViewHandler
{
public:
    static TViewHandler& instance();
    // Raises std::invalid_argument for an empty id or one already taken.
    void AddView(const TView& view);
    const std::vector<TView>& Views() const { return fViews; }
    const TView* FindById(const QString& id) const;
    void clear() { fViews.clear(); }

private:
    std::vector<TView> fViews;
};
