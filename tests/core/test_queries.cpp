/*
 * Tests of the mirror's query side and its free text helpers, run against snapshots built from the
 * shared fixture. Most tests load the fixture document, sometimes with one extra variable and some
 * profiles added through withVariable, then compare the text returned by lookups, GetLocation and
 * GetValueFormatted. The Queries fixture sets the default locale to C before each test and
 * restores the system locale afterwards, so number text stays predictable unless a test switches
 * to German on purpose. The text functions, the wildcard matcher, message names and event
 * descriptions are checked directly through table-driven cases, each traced by its name or
 * template.
 */
#include "tests/core/snapshot_fixture.h"

#include "core/event_description.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

// Converts a UTF-8 literal, so expected texts holding characters such as "°" or "ü" compare
// correctly with QString results.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

class Queries : public ::testing::Test
{
protected:
    // The C locale makes "." the decimal separator in every expectation; tests that switch to
    // German rely on TearDown to undo it.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Builds one profile entry in the shape the snapshot stores it; stepSize is always 1 and icon is
// empty, while min and max give the range that a percent suffix scales against.
json profile(int type, const std::string& prefix, const std::string& suffix, double min, double max,
             int digits, json assocs = json::array())
{
    return {{"type", type},      {"prefix", prefix},      {"suffix", suffix}, {"minValue", min},
            {"maxValue", max},   {"stepSize", 1},         {"digits", digits}, {"icon", ""},
            {"readOnly", false}, {"associations", assocs}};
}

// One association row: value is the threshold, and name is either plain text or a printf-style
// template filled with the variable's value.
json assoc(double value, const std::string& name)
{
    return {{"value", value}, {"name", name}, {"icon", ""}, {"color", 0}};
}

// A mirror with one variable (id 100) of `type` and `value` under `profileName`.
std::unique_ptr<THVTSOAPProxy> withVariable(int type, json value, const std::string& profileName,
                                            json profiles = json::object(), const std::string& custom = "")
{
    json doc = fixtureSnapshot();
    json data = fixtureVariable(type, value, profileName);
    // customProfile is always written, even when empty; a non-empty name that matches no profile
    // still takes precedence, as the "unknown custom profile" case shows.
    data["customProfile"] = custom;
    // The new object gets id 100 under parent 0 and replaces any fixture object stored under the
    // same key.
    doc["objects"]["ID100"] = fixtureObject(0, otVariable, "V", data);
    // Added profiles overwrite fixture profiles that have the same name.
    for (auto& [name, p] : profiles.items())
        doc["profiles"][name] = p;
    return loadFixture(doc);
}

} // namespace

TEST_F(Queries, LookupsAndLists)
{
    auto p = loadFixture();
    EXPECT_FALSE(p->GetObject(1));
    EXPECT_FALSE(p->GetVariable(11)) << "an instance is not a variable";
    EXPECT_FALSE(p->GetObject(0xFFFF));
    // The fixture holds exactly these ids of each kind, and the lists come back in the order
    // shown.
    EXPECT_EQ(p->GetEventList(), (TEventIDs{30, 31, 32}));
    EXPECT_EQ(p->GetInstanceList(), (TInstanceIDs{11}));
    EXPECT_EQ(p->GetScriptList(), (TScriptIDs{20}));
    EXPECT_EQ(p->GetMediaList(), (TMediaIDs{40}));
    EXPECT_EQ(p->GetLinkList(), (TLinkIDs{50}));
    EXPECT_TRUE(p->GetInstanceListByModuleID(s("{aaaa-0001}")).empty())
        << "module ids compare case-sensitively";
}

TEST_F(Queries, Location)
{
    auto p = loadFixture();
    EXPECT_EQ(p->GetLocation(13), s("Kitchen\\Sensor\\Level"));
    EXPECT_EQ(p->GetLocation(10), s("Kitchen"));
    // Id 0 yields "None", and an unknown id yields an explanatory text rather than an empty
    // string.
    EXPECT_EQ(p->GetLocation(0), s("None"));
    EXPECT_EQ(p->GetLocation(4711), s("Object #4711 does not exist"));

    // An event whose name holds its own id is described by what it does.
    p->MessageSink(THVTMessage(30, OM_CHANGENAME, {s("Unnamed Object (ID: 30)")}));
    // The event keeps its parent path, but its name part becomes the trigger description, which
    // embeds the triggering variable's full location and the limit 30.
    EXPECT_EQ(p->GetLocation(30),
              s("Kitchen\\Script\\On Limit Exceeded for Variable \"Kitchen\\Sensor\\Level\" with Limit 30"));

    // Parent chain through a missing object, and a cycle that must end.
    p->MessageSink(THVTMessage(11, OM_CHANGEPARENT, {999}));
    // With instance 11 moved under the missing id 999, the chain breaks there and "INVALID PARENT"
    // takes the place of the missing part.
    EXPECT_EQ(p->GetLocation(13), s("INVALID PARENT\\Sensor\\Level"));
    p->MessageSink(THVTMessage(11, OM_CHANGEPARENT, {12}));
    // With 11 moved under 12 the chain loops; only the tail is asserted, because the point at
    // which the walk stops inside the loop is not pinned.
    const QString cyclic = p->GetLocation(13);
    EXPECT_TRUE(cyclic.endsWith(s("Temperature\\Sensor\\Level")));

    // Events that name each other through their triggers do not recurse forever.
    p->MessageSink(THVTMessage(30, EM_CHANGETRIGGER, {int(evtOnChange), 30}));
    // Event 30 now triggers on itself; the assertion only requires that the description finishes
    // and has some text.
    EXPECT_FALSE(p->GetLocation(30).isEmpty());
}

TEST_F(Queries, ValueFormatting)
{
    struct Case
    {
        const char* name;
        int type;
        json value;
        std::string profileName;
        json profiles;
        QString expected;
        std::string custom = "";
    };
    // Thresholds are 0, 10 and 20, and the value picks the highest threshold not above it: 25
    // picks "%d %%" and becomes "25 %", while -5 is below all of them and leaves only the prefix
    // and suffix.
    const json levels = json::array({assoc(0, "Off"), assoc(10, "Low"), assoc(20, "%d %%")});
    // Percent cases scale the value into the profile range: 50 in 0..200 with one digit gives
    // 25.0, and integer 1 in 0..8 is 12.5, rounded half to even to 12, while 3 gives 37.5 and
    // rounds to 38. Equal min and max skip the scaling and show the raw value. The hex case shows
    // six digits without the "#" prefix, and a boolean uses its second association for true
    // whatever that association's value is.
    const Case cases[] = {
        {"integer association with placeholder",
         vtInteger,
         25,
         "P",
         {{"P", profile(vtInteger, "[", "]", 0, 0, 0, levels)}},
         s("[25 %]")},
        {"integer below every association",
         vtInteger,
         -5,
         "P",
         {{"P", profile(vtInteger, "[", "]", 0, 0, 0, levels)}},
         s("[]")},
        {"integer association rounds half to even",
         vtInteger,
         2,
         "P",
         {{"P", profile(vtInteger, "", "", 0, 0, 0, json::array({assoc(2.5, "A")}))}},
         s("A")},
        {"float percent", vtFloat, 50.0, "P", {{"P", profile(vtFloat, "", " % ", 0, 200, 1)}}, s("25.0 % ")},
        {"float percent with empty range shows the value",
         vtFloat,
         50.0,
         "P",
         {{"P", profile(vtFloat, "", "%", 5, 5, 2)}},
         s("50.00%")},
        {"integer percent, banker's rounding",
         vtInteger,
         1,
         "P",
         {{"P", profile(vtInteger, "", "%", 0, 8, 0)}},
         s("12%")},
        {"integer percent, banker's rounding up",
         vtInteger,
         3,
         "P",
         {{"P", profile(vtInteger, "", "%", 0, 8, 0)}},
         s("38%")},
        {"float without profile", vtFloat, 0.1, "", json::object(), s("0.1")},
        {"float digits", vtFloat, 21.456, "P", {{"P", profile(vtFloat, "", " °C", 0, 100, 1)}}, s("21.5 °C")},
        {"boolean with one association",
         vtBoolean,
         true,
         "P",
         {{"P", profile(vtBoolean, "<", ">", 0, 1, 0, json::array({assoc(0, "No")}))}},
         s("<Invalid profile>")},
        {"boolean by position",
         vtBoolean,
         true,
         "P",
         {{"P", profile(vtBoolean, "", "", 0, 1, 0, json::array({assoc(5, "No"), assoc(1, "Yes")}))}},
         s("Yes")},
        {"boolean without profile", vtBoolean, false, "", json::object(), s("False")},
        {"string of 101 characters", vtString, std::string(101, 'x'), "", json::object(),
         QString(100, QLatin1Char('x')) + s("...")},
        {"string of 100 characters", vtString, std::string(100, 'x'), "", json::object(),
         QString(100, QLatin1Char('x'))},
        {"string with associations",
         vtString,
         "a",
         "P",
         {{"P", profile(vtString, "", "", 0, 0, 0, json::array({assoc(0, "x")}))}},
         s("N/A")},
        {"profile of another type",
         vtInteger,
         1,
         "P",
         {{"P", profile(vtFloat, "", "", 0, 0, 0)}},
         s("Invalid profile type")},
        {"unknown custom profile wins over a known default",
         vtInteger,
         7,
         "P",
         {{"P", profile(vtInteger, "<", ">", 0, 0, 0)}},
         s("7"),
         "Missing"},
        {"hex colour",
         vtInteger,
         0xAB12,
         "~HexColor",
         {{"~HexColor", profile(vtInteger, "#", "", 0, 0, 0)}},
         s("00AB12")},
        {"zero time stamp",
         vtInteger,
         0,
         "~UnixTimestamp",
         {{"~UnixTimestamp", profile(vtInteger, "", "", 0, 0, 0)}},
         s("-")},
        {"bad template",
         vtInteger,
         5,
         "P",
         {{"P", profile(vtInteger, "", "", 0, 0, 0, json::array({assoc(0, "%s %n")}))}},
         s("Format error")},
        {"array variable", vtArray, nullptr, "", json::object(), s("N/A")},
    };
    // Each case builds a fresh proxy, so profiles from one case never leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = withVariable(c.type, c.value, c.profileName, c.profiles, c.custom);
        EXPECT_EQ(p->GetValueFormatted(100), c.expected);
    }
    // An unknown variable id formats as "N/A", the same text used for arrays and for strings with
    // associations.
    EXPECT_EQ(loadFixture()->GetValueFormatted(4711), s("N/A"));
}

TEST_F(Queries, NumbersUseTheLocaleDecimalSeparatorWithoutGrouping)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto p = withVariable(vtFloat, 12345.678, "P", {{"P", profile(vtFloat, "", "", 0, 0, 1)}});
    // The German locale gives a comma separator and no thousands grouping: 12345.678 with one
    // digit becomes "12345,7".
    EXPECT_EQ(p->GetValueFormatted(100), s("12345,7"));
    // Without a profile the float keeps its two decimals, "1234567,25".
    auto q = withVariable(vtFloat, 1234567.25, "");
    EXPECT_EQ(q->GetValueFormatted(100), s("1234567,25"));
}

TEST_F(Queries, TimeStampProfiles)
{
    const qint64 t = 1700000000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(t);
    auto p = withVariable(vtInteger, t, "~UnixTimestamp",
                          {{"~UnixTimestamp", profile(vtInteger, "", "", 0, 0, 0)},
                           {"~UnixTimestampDate", profile(vtInteger, "", "", 0, 0, 0)}});
    const QString text = p->GetValueFormatted(100);
    // The timestamp profile renders local time, so the expectation is built from the same local
    // QDateTime rather than from a fixed string.
    EXPECT_TRUE(text.startsWith(QLocale().toString(local.date(), QLocale::ShortFormat)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(local.time().toString(s("HH:mm:ss")))) << text.toStdString();
    // DateTimeText must equal the date and time texts joined by one space.
    EXPECT_EQ(DateTimeText(t), DateText(t) + QLatin1Char(' ') + TimeText(t));
}

TEST(TextFunctions, FormatAssociationText)
{
    struct Case
    {
        const char* templ;
        double value;
        const char* expected; // nullptr: must be refused
    };
    // Templates are printf-like with one numeric placeholder; %d is rewritten to %.0f, which is
    // why "%%d" becomes "%%.0f" and prints the literal "%.0f". Strings, pointers, %n, length
    // modifiers, widths taken from arguments, positional forms, a second placeholder, a lone
    // trailing % and oversized widths are refused.
    const Case cases[] = {
        {"%d %%", 25, "25 %"},
        {"%3d", 7, "  7"},
        {"Level %.1f", 2.25, "Level 2.2"},
        {"%+08.2f", 3.14159, "+0003.14"},
        {"plain", 1, "plain"},
        {"%e", 1000, "1.000000e+03"},
        {"%%d", 1, "%.0f"},    // rewritten inside a literal percent, as the rule says
        {"%d %d", 1, nullptr}, // the second placeholder is past the scanned length
        {"%s", 1, nullptr},
        {"%n", 1, nullptr},
        {"%p", 1, nullptr},
        {"%lf", 1, nullptr},
        {"%*f", 1, nullptr},
        {"%1$f", 1, nullptr},
        {"%f %f", 1, nullptr},
        {"trailing %", 1, nullptr},
        {"%99999f", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        // A null expectation marks a template that must raise std::runtime_error instead of
        // producing text.
        if (c.expected) {
            EXPECT_EQ(FormatAssociationText(s(c.templ), c.value), s(c.expected));
        } else {
            EXPECT_THROW(FormatAssociationText(s(c.templ), c.value), std::runtime_error);
        }
    }
    // Output is capped at 1024 characters: a field 1024 wide fills the cap, and the extra "x" in
    // the second template is cut off rather than growing the text to 1025.
    EXPECT_EQ(FormatAssociationText(s("%1024f"), 1).size(), 1024) << "the text is limited";
    EXPECT_EQ(FormatAssociationText(s("x%1024f"), 1).size(), 1024);
}

TEST(TextFunctions, MatchesWildcard)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    // '*' matches any run of characters, including none, and '?' matches exactly one; matching is
    // case-sensitive and must consume the whole text, so "ab" fails "ab?" but passes "ab*".
    const Case cases[] = {
        {"kitchen light", "*light*", true},
        {"kitchen", "k?tchen", true},
        {"kitchen", "k?chen", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "a*c", true},
        {"abc", "A*", false},
        {"aaab", "*a*b", true},
        {"abcabd", "*abd", true},
        {"ab", "ab?", false},
        {"ab", "ab*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(s(c.text), s(c.pattern)), c.match) << c.text << " / " << c.pattern;

    // 255 characters is the largest accepted length for the text and the pattern alike; 256
    // throws, and the exact message is checked below.
    EXPECT_NO_THROW(MatchesWildcard(QString(255, QLatin1Char('a')), s("*")));
    try {
        MatchesWildcard(QString(256, QLatin1Char('a')), s("*"));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Soruce/Pattern exceeds length of 255 chars");
    }
    EXPECT_THROW(MatchesWildcard(s("a"), QString(256, QLatin1Char('*'))), std::runtime_error);
}

TEST(TextFunctions, NamesOfTypesAndMessages)
{
    EXPECT_EQ(GetMessageName(OM_CHANGENAME), s("OM_CHANGENAME"));
    EXPECT_EQ(GetMessageName(HVT_BASE), s("HVT_BASE"));
    EXPECT_EQ(GetMessageName(PM_ASSOCIATIONREMOVED), s("PM_ASSOCIATIONREMOVED"));
    // Ids that fall between or beyond the named messages, and negative ids, get a generic name
    // that carries the number.
    for (int id : {11309, 10411, 10415, 10824, 10835, 12345, -1})
        EXPECT_EQ(GetMessageName(id), s("unknown. id = ") + QString::number(id));
    EXPECT_EQ(VarTypeName(vtFloat), s("Float"));
    EXPECT_EQ(VarTypeFromName(s("Array")), int(vtArray));
    // Type names match case-sensitively, and an unknown name yields -1.
    EXPECT_EQ(VarTypeFromName(s("array")), -1);
    EXPECT_EQ(ObjectTypeName(otMedia), s("Media"));
}

TEST(EventDescription, Texts)
{
    // Builds a cyclic event with a fixed start time of 06:30:00 and a fixed start date, so only
    // the date and time rules differ between cases.
    auto cyclic = [](THVTCyclicDateType dt, int value, int day, int dayValue, THVTCyclicTimeType tt,
                     int timeValue) {
        THVTEvent e;
        e.EventType = etCyclic;
        e.CyclicDateType = dt;
        e.CyclicDateValue = value;
        e.CyclicDateDay = day;
        e.CyclicDateDayValue = dayValue;
        e.CyclicTimeType = tt;
        e.CyclicTimeValue = timeValue;
        e.CyclicTimeFrom = {6, 30, 0};
        e.CyclicDateFrom = {5, 3, 2024};
        return e;
    };
    THVTEvent trigger;
    trigger.EventType = etTrigger;
    trigger.TriggerType = evtOnLimitExceed;
    THVTEvent change = trigger;
    change.TriggerType = evtOnChange;
    THVTEvent schedule;
    schedule.EventType = etSchedule;
    THVTEvent scheduleGroups = schedule;
    scheduleGroups.ScheduleGroups = {{1, 31, {}}, {2, 96, {}}};
    THVTEvent unknown;
    unknown.EventType = THVTEventType(7);

    struct Case
    {
        THVTEvent event;
        const char* expected;
    };
    // CyclicDateDay is a weekday bit mask starting with Monday at bit 0: 1|4 is Mon and Wed, 16 is
    // Fri, 64 is Sun. For monthly rules a mask plus a day value picks the nth weekday, with 6
    // meaning the last one, and a zero mask makes the value a day of the month, with 32 meaning
    // the last day. Schedule group masks 31 and 96 split into Mon–Fri and Sat–Sun, and cttSpecial
    // leaves out the time part.
    const Case cases[] = {
        {cyclic(cdtWeek, 2, 1 | 4, 0, cttOnce, 0), "Every 2 week(s) on Mon, Wed at 06:30:00"},
        {cyclic(cdtMonth, 1, 64, 6, cttMinute, 5), "On the last Sun every 1 month(s) every 5 minute(s)"},
        {cyclic(cdtMonth, 3, 0, 31, cttHour, 2), "On the 31. day every 3 month(s) every 2 hour(s)"},
        {cyclic(cdtMonth, 3, 0, 32, cttSecond, 9), "On the last day every 3 month(s) every 9 second(s)"},
        {cyclic(cdtMonth, 3, 16, 2, cttSecond, 9), "On the 2. Fri every 3 month(s) every 9 second(s)"},
        {cyclic(cdtWeek, 1, 0, 0, cttOnce, 0), "Every 1 week(s) on no day at 06:30:00"},
        {cyclic(cdtNone, 0, 0, 0, cttOnce, 0), "Daily at 06:30:00"},
        {cyclic(cdtOnce, 0, 0, 0, cttOnce, 0), "On 05.03.2024 at 06:30:00"},
        {cyclic(cdtDay, 3, 0, 0, cttOnce, 0), "Every 3 day(s) at 06:30:00"},
        {cyclic(cdtYear, 12, 0, 24, cttOnce, 0), "Every 24.12 at 06:30:00"},
        {cyclic(cdtDay, 3, 0, 0, cttSpecial, 0), "Every 3 day(s)"},
        {trigger, "On Limit Exceeded for Variable \"Loc\" with Limit ???"},
        {change, "On Variable Change for Variable \"Loc\""},
        {schedule, "Schedule event"},
        {scheduleGroups, "Schedule event (Mon, Tue, Wed, Thu, Fri | Sat, Sun)"},
        {unknown, "Unknown Event Type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEventDescription(c.event, s("Loc")), s(c.expected));

    trigger.TriggerValue = QVariant(qint64(30));
    EXPECT_EQ(GetEventDescription(trigger, s("Loc")),
              s("On Limit Exceeded for Variable \"Loc\" with Limit 30"));
    EXPECT_EQ(WeekdayListText(0), s("???"));

    // Numbers follow the user's locale, without group separators.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    trigger.TriggerValue = QVariant(12345.5);
    EXPECT_EQ(GetEventDescription(trigger, s("Loc")),
              s("On Limit Exceeded for Variable \"Loc\" with Limit 12345,5"));
    // This plain TEST has no fixture TearDown, so it restores the locale itself.
    QLocale::setDefault(QLocale::system());
}
