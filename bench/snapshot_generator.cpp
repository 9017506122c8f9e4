/*
 * Builds a synthetic snapshot document that depends only on the options: all randomness comes from
 * one Rng seeded once and consumed in a fixed order. Objects take ids from a shuffled pool and are
 * created kind by kind, categories first and links last. Each later kind picks its parents and
 * references from the id lists filled by the earlier kinds. The objects, the profile table and the
 * timestamp are then joined into one JSON text. WrapAsResponse embeds such a text as the string
 * result of a JSON-RPC response. GenerateVariableUpdates emits update records for the variable
 * list an optional SnapshotSummary collects.
 */
#include "bench/snapshot_generator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace hvtbench {
namespace {

using ojson = nlohmann::ordered_json;

// Ordinals of the protocol's enumerations (kept local: the generator is a
// stand-alone tool and must not drift when the core changes its headers).
enum Kind
{
    // Ordinals 0 to 6 are written as each object's "type" and index the per-kind counts.
    kCategory,
    kInstance,
    kVariable,
    kScript,
    kEvent,
    kMedia,
    kLink
};
enum VarType
{
    // The first four ordinals also index profilesByType; variables of the last two types get an
    // empty string value.
    vBoolean,
    vInteger,
    vFloat,
    vString,
    vVariant,
    vArray
};

// splitmix64: tiny, fast and identical everywhere.
class Rng
{
public:
    // The whole generator state is one 64-bit word, starting at the seed.
    explicit Rng(std::uint64_t seed) : fState(seed) {}
    std::uint64_t next()
    {
        // Each call advances the state by a fixed odd constant and mixes the result, so the
        // sequence depends only on the seed.
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n); n > 0. Multiply-shift keeps it portable.
    int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }
    // Inclusive on both ends: range(1, 2) yields 1 or 2. Requires hi >= lo.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // below(100) yields 0 to 99, so chance(0) is never true and chance(100) always is.
    bool chance(int percent) { return below(100) < percent; }
    double real(double lo, double hi)
    {
        // The top 53 bits scaled by 2^-53 give a fraction in [0, 1), mapped onto [lo, hi).
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& a) { return a[below(int(N))]; }
    // The vector must not be empty, which is why GenerateSnapshot refills its empty id lists
    // before later kinds pick from them.
    template <typename T> const T& pick(const std::vector<T>& v) { return v[below(int(v.size()))]; }

private:
    std::uint64_t fState;
};

// Mixed-script names, so the document carries multi-byte UTF-8 throughout.
const std::array<std::string_view, 24> kRooms = {"Küche",
                                                 "Wohnzimmer",
                                                 "Schlafzimmer",
                                                 "Bad",
                                                 "Garage",
                                                 "Salle de séjour",
                                                 "Chambre d'amis",
                                                 "Jardín",
                                                 "Ванная",
                                                 "客厅",
                                                 "Büro",
                                                 "Keller",
                                                 "Dachgeschoß",
                                                 "Terrasse",
                                                 "Flur",
                                                 "Kinderzimmer",
                                                 "Gäste-WC",
                                                 "Waschküche",
                                                 "Hauswirtschaftsraum",
                                                 "Εργαστήριο",
                                                 "Balkon",
                                                 "Garten",
                                                 "Dachboden",
                                                 "Heizungsraum"};
const std::array<std::string_view, 5> kFloors = {"Erdgeschoss", "Obergeschoss", "Außenbereich", "Technik",
                                                 "Étage 2"};
const std::array<std::string_view, 16> kDevices = {
    "Thermostat",    "Dimmer",      "Rollladen",     "Fensterkontakt", "Bewegungsmelder", "Steckdose",
    "Wetterstation", "Zähler",      "Heizkörper",    "Lüftung",        "Rauchmelder",     "Türschloss",
    "Wassermelder",  "Lichtleiste", "Präsenzmelder", "Wärmepumpe"};
const std::array<std::string_view, 16> kVarNames = {
    "Temperatur", "Luftfeuchtigkeit", "Status",     "Helligkeit",  "Leistung", "Energie",  "Position",
    "Sollwert",   "Batterie",         "Fehlercode", "Température", "Stärke",   "Niveau ±", "CO₂",
    "Öffnung",    "Zustand"};
const std::array<std::string_view, 8> kScriptNames = {
    "Szene",          "Anwesenheit", "Zeitsteuerung",    "Alarm",
    "Lichtsteuerung", "Heizung",     "Benachrichtigung", "Mise à jour"};
// Indexed by media type; type 3 has no extension because it gets a stream URL instead of a file
// path.
const std::array<std::string_view, 6> kMediaExt = {".form", ".png", ".mp3", "", ".chart", ".pdf"};
const std::array<std::string_view, 6> kMediaNames = {"Ansicht", "Bild",    "Klingelton",
                                                     "Kamera",  "Verlauf", "Handbuch"};
const std::array<std::string_view, 8> kIcons = {"",      "Bulb",   "Temperature", "Shutter",
                                                "Power", "Window", "Flame",       "Drops"};

struct Module
{
    std::string_view guid;
    std::string_view name;
    int type; // THVTModuleType ordinal
};
// type: 0 core, 1 I/O, 2 splitter, 3 device, 4 configurator
const std::array<Module, 14> kModules = {{
    {"{43192F0B-135B-4CE7-A0A7-1475603F3060}", "Archive Control", 0},
    {"{ED573B53-8991-4866-B28C-CBE44C59A2DA}", "Event Control", 0},
    {"{3CFF0FD9-E306-41DB-9B5A-9D06D38576C3}", "Client Socket", 1},
    {"{6DC3D946-0D31-450F-A8C6-C42DB8D7D4F1}", "Serial Port", 1},
    {"{AC6C6E74-C797-40B3-BA82-F135D941D1A2}", "Cutter", 2},
    {"{1C902193-B044-43B8-9433-419F09C641B8}", "Bus Gateway", 2},
    {"{485D0419-BE97-4548-AA9C-C083EB82E61E}", "Dummy Module", 3},
    {"{EE4A81C6-5C90-4DB7-AD2F-F6BBD521412E}", "Thermostat Device", 3},
    {"{48FCFDC1-11A5-4309-BB0B-A0DB8042A969}", "Dimmer Device", 3},
    {"{F5E8D4C1-27A3-4B12-9A6E-3C1D2B4F5A6E}", "Shutter Device", 3},
    {"{9B1C7E2D-4A3F-4E8B-B5D6-7C8E9F0A1B2C}", "Energy Counter", 3},
    {"{2D4F6A8C-0E1B-4C3D-8E5F-6A7B8C9D0E1F}", "Weather Station", 3},
    {"{D4B231D8-F5E4-4B0B-A4E3-8D6C5B4A3F2E}", "Device Configurator", 4},
    {"{7A1B2C3D-4E5F-4A6B-8C9D-0E1F2A3B4C5D}", "Text Parser", 0},
}};

// numbered("Szene", 3) gives "Szene 3".
std::string numbered(std::string_view base, int n)
{
    std::string s(base);
    s += ' ';
    s += std::to_string(n);
    return s;
}

// A profile's name and value type, kept so variables can pick a profile matching their own type.
struct Profile
{
    std::string name;
    int type;
};

// Builds the profile table: the common built-in ones plus custom profiles with
// associations, many of them with non-ASCII names and texts.
ojson makeProfiles(Rng& rng, int count, std::vector<Profile>& out)
{
    // ordered_json keeps insertion order, so the fixed profiles are written before the generated
    // ones.
    ojson profiles = ojson::object();
    auto add = [&](const std::string& name, int type, std::string_view prefix, std::string_view suffix,
                   double min, double max, double step, int digits, std::string_view icon, bool readOnly,
                   ojson assoc) {
        ojson p = ojson::object();
        p["type"] = type;
        p["prefix"] = prefix;
        p["suffix"] = suffix;
        p["minValue"] = min;
        p["maxValue"] = max;
        p["stepSize"] = step;
        p["digits"] = digits;
        p["icon"] = icon;
        p["readOnly"] = readOnly;
        p["associations"] = std::move(assoc);
        profiles[name] = std::move(p);
        // Every profile also goes into `out`, which GenerateSnapshot sorts into per-type name
        // lists.
        out.push_back({name, type});
    };
    auto assoc = [](double value, std::string_view name, std::string_view icon, int color) {
        return ojson{{"value", value}, {"name", name}, {"icon", icon}, {"color", color}};
    };

    add("~Switch", vBoolean, "", "", 0, 1, 0, 0, "Power", true,
        ojson::array({assoc(0, "Aus", "", -1), assoc(1, "An", "", 0x00FF00)}));
    add("~Window", vBoolean, "", "", 0, 1, 0, 0, "Window", true,
        ojson::array({assoc(0, "Geschlossen", "", 0x00FF00), assoc(1, "Geöffnet", "", 0xFF0000)}));
    add("~Alert", vBoolean, "", "", 0, 1, 0, 0, "Warning", true,
        ojson::array({assoc(0, "OK", "", -1), assoc(1, "Alarm", "", 0xFF0000)}));
    add("~Intensity.100", vInteger, "", " %", 0, 100, 1, 0, "Intensity", true, ojson::array());
    add("~Intensity.255", vInteger, "", " %", 0, 255, 1, 0, "Intensity", true, ojson::array());
    add("~HexColor", vInteger, "", "", 0, 0xFFFFFF, 0, 0, "Paintbrush", true, ojson::array());
    add("~UnixTimestamp", vInteger, "", "", 0, 0, 0, 0, "Clock", true, ojson::array());
    add("~UnixTimestampDate", vInteger, "", "", 0, 0, 0, 0, "Calendar", true, ojson::array());
    add("~UnixTimestampTime", vInteger, "", "", 0, 0, 0, 0, "Clock", true, ojson::array());
    add("~ShutterPosition.100", vInteger, "", " %", 0, 100, 1, 0, "Shutter", true,
        ojson::array({assoc(0, "Offen", "", -1), assoc(1, "%d %%", "", -1), assoc(100, "Zu", "", -1)}));
    add("~Temperature", vFloat, "", " °C", -40, 60, 0.5, 1, "Temperature", true, ojson::array());
    add("~Humidity.F", vFloat, "", " %", 0, 100, 1, 1, "Gauge", true, ojson::array());
    add("~Watt.3680", vFloat, "", " W", 0, 3680, 1, 1, "Electricity", true, ojson::array());
    add("~Electricity", vFloat, "", " kWh", 0, 0, 0, 2, "Electricity", true, ojson::array());
    add("~Valve.F", vFloat, "", " %", 0, 1, 0.01, 0, "Intensity", true, ojson::array());
    add("~String", vString, "", "", 0, 0, 0, 0, "", true, ojson::array());
    add("~TextBox", vString, "", "", 0, 0, 0, 0, "", true, ojson::array());
    add("~HTMLBox", vString, "", "", 0, 0, 0, 0, "", true, ojson::array());

    const std::array<std::string_view, 10> levelNames = {
        "Niedrig", "Mittel", "Hoch", "Très haut", "Maximal", "Ruhe", "Komfort", "Éco", "Frost", "%d Stufen"};
    // `count` generated profiles follow the fixed ones; names are unique through the i + 1 suffix.
    for (int i = 0; i < count; ++i) {
        // vInteger appears twice among the four choices, so about half the generated profiles are
        // integer ones.
        const int type = std::array<int, 4>{vBoolean, vInteger, vFloat, vInteger}[rng.below(4)];
        std::string name = numbered(std::array<std::string_view, 5>{"Heizmodus", "Lüfterstufe", "Szenenwahl",
                                                                    "Größe", "Vitesse"}[rng.below(5)],
                                    i + 1);
        if (rng.chance(20))
            name = "Fernwärme." + name; // dotted names as modules create them
        ojson associations = ojson::array();
        // Boolean profiles always get the same two associations and skip the ranged part.
        if (type == vBoolean) {
            associations.push_back(assoc(0, "Inaktiv", "", -1));
            associations.push_back(assoc(1, "Aktiv", "Ok", 0x00AA00));
            add(name, type, "", "", 0, 1, 0, 0, rng.pick(kIcons), false, std::move(associations));
            continue;
        }
        // Up to six associations with strictly rising values. v starts at -1, 0 or 1 and rises by
        // 1 to 20 each step: start 0 with steps 3 and 5 gives 0, 3, 8. Float profiles shift each
        // value by 0.5.
        const int n = rng.range(0, 6);
        double v = rng.range(-1, 1);
        for (int a = 0; a < n; ++a) {
            associations.push_back(assoc(type == vFloat ? v + 0.5 : v,
                                         levelNames[rng.below(int(levelNames.size()))], rng.pick(kIcons),
                                         rng.chance(50) ? -1 : rng.below(0x1000000)));
            v += rng.range(1, 20);
        }
        // Integer profiles top out at 3 to 100, float profiles at 10 to 500.
        const double max = type == vFloat ? rng.range(10, 500) : rng.range(3, 100);
        add(name, type, rng.chance(10) ? "≈ " : "", rng.chance(50) ? " Stufe" : "", 0, max, 1,
            type == vFloat ? rng.range(0, 3) : 0, rng.pick(kIcons), false, std::move(associations));
    }
    return profiles;
}

// The member names must match what the loader's date() and time() read.
ojson eventDate(int d, int m, int y)
{
    return ojson{{"day", d}, {"month", m}, {"year", y}};
}
ojson eventTime(int h, int m, int s)
{
    return ojson{{"hour", h}, {"minute", m}, {"second", s}};
}

// One of four JSON kinds. Floats are quarters plus 0.25: a draw of 10 gives 2.5 + 0.25 = 2.75.
ojson variant(Rng& rng)
{
    switch (rng.below(4)) {
    case 0:
        return rng.chance(50);
    case 1:
        return rng.range(-10, 100);
    case 2:
        return rng.range(0, 400) / 4.0 + 0.25;
    default:
        return numbered("Wert", rng.below(10));
    }
}

// One or two conditions; the first has parent 0 and the second hangs under condition 1.
ojson conditions(Rng& rng, const std::vector<int>& variables)
{
    ojson list = ojson::array();
    const int n = rng.range(1, 2);
    // Not reset per condition, so rule ids are unique across the whole list.
    int ruleID = 1;
    for (int c = 1; c <= n; ++c) {
        ojson rules = {{"variable", ojson::array()}, {"date", ojson::array()}, {"time", ojson::array()}};
        // Each condition has one or two variable rules, and a date rule and a time rule each with
        // 40% chance.
        for (int r = rng.range(1, 2); r > 0; --r)
            rules["variable"].push_back({{"id", ruleID++},
                                         {"variableID", rng.pick(variables)},
                                         {"comparison", rng.below(6)},
                                         {"value", variant(rng)}});
        if (rng.chance(40))
            rules["date"].push_back({{"id", ruleID++},
                                     {"comparison", rng.below(6)},
                                     {"value", eventDate(rng.range(1, 28), rng.range(1, 12), 2024)}});
        if (rng.chance(40))
            rules["time"].push_back({{"id", ruleID++},
                                     {"comparison", rng.below(6)},
                                     {"value", eventTime(rng.range(0, 23), rng.range(0, 59), 0)}});
        list.push_back(
            {{"id", c}, {"parentID", c == 1 ? 0 : 1}, {"operation", rng.below(4)}, {"rules", rules}});
    }
    return list;
}

} // namespace

std::string GenerateSnapshot(const SnapshotOptions& options, SnapshotSummary* summary)
{
    const int total = options.objects;
    // Id 0 is the root and ids run up to 65534, so at most 65535 objects fit.
    if (total < 1 || total > 65535)
        throw std::invalid_argument("objects must be between 1 and 65535");
    Rng rng(options.seed);

    // Identifiers 1..65534 in a shuffled order: a long-running server's ids
    // are scattered, not dense.
    std::vector<int> ids(65534);
    // Id 0 is left out of the pool because the root always takes it.
    for (int i = 0; i < 65534; ++i)
        ids[i] = i + 1;
    // Shuffled from the top down, swapping each slot with a random one at or below it, so every
    // order is equally likely for a given seed.
    for (int i = 65533; i > 0; --i)
        std::swap(ids[i], ids[rng.below(i + 1)]);
    int nextID = 0;
    // Draws from the shuffled pool in turn; non-root objects number at most 65534, so the pool
    // never runs out.
    auto takeID = [&] { return ids[nextID++]; };

    // Quotas are shares of the non-root objects, rounded down, with links taking the remainder.
    // Total 1001 gives rest 1000: 60 categories, 100 instances, 550 variables, 80 scripts, 80
    // events, 50 media and 80 links. Total 11 gives 0, 1, 5, 0, 0, 0 and 4 links.
    const int rest = total - 1;
    const int nCategories = rest * 6 / 100;
    const int nInstances = rest * 10 / 100;
    const int nVariables = rest * 55 / 100;
    const int nScripts = rest * 8 / 100;
    const int nEvents = rest * 8 / 100;
    const int nMedia = rest * 5 / 100;
    const int nLinks = rest - nCategories - nInstances - nVariables - nScripts - nEvents - nMedia;

    std::vector<Profile> profileList;
    // At least 10 generated profiles; the default 65535 objects gives 65535 / 300 = 218.
    ojson profiles = makeProfiles(rng, std::max(10, total / 300), profileList);
    // makeProfiles only produces the first four value types, so four lists cover every profile.
    std::vector<std::string> profilesByType[4];
    for (const auto& p : profileList)
        profilesByType[p.type].push_back(p.name);

    // Object entries in creation order; serialised by hand at the end because
    // an ordered JSON object looks keys up linearly (quadratic for 65k).
    std::vector<std::pair<int, ojson>> objects;
    // Capacity for every object up front means no reallocation, so references returned by the
    // lambda below stay valid.
    objects.reserve(std::size_t(total));
    // Both lists start with the root id 0, so the root can be picked as a parent.
    std::vector<int> categories{0}, instances, gateways, variables, scripts, all{0};
    int counts[7] = {};
    int position = 0;

    // Fills the members shared by all kinds and returns the new entry so the caller can add "data"
    // right away.
    auto object = [&](int id, int parent, int kind, std::string name) -> ojson& {
        ojson o = ojson::object();
        o["parentID"] = parent;
        o["type"] = kind;
        // Only about 40% of variables carry an ident.
        o["ident"] = (kind == kVariable && rng.chance(40)) ? numbered("Ident", id) : std::string();
        o["name"] = std::move(name);
        o["info"] = rng.chance(10) ? "Angelegt vom Installateur – bitte nicht löschen." : "";
        o["icon"] = rng.chance(30) ? std::string(rng.pick(kIcons)) : std::string();
        o["summary"] = kind == kInstance && rng.chance(50) ? numbered("Kanal", rng.below(64)) : std::string();
        // 70% keep position 0; the rest count up modulo 100.
        o["position"] = rng.chance(70) ? 0 : ++position % 100;
        o["hidden"] = rng.chance(5);
        o["disabled"] = rng.chance(2);
        o["readOnly"] = rng.chance(3);
        ++counts[kind];
        all.push_back(id);
        return objects.emplace_back(id, std::move(o)).second;
    };

    // The root category.
    {
        // The root is its own parent (0) and counts as a category.
        ojson& root = object(0, 0, kCategory, "Halvetra");
        root["data"] = ojson::object();
        // Undoes the push made by the lambda, so `all` holds 0 only once, at index 0, where the
        // link loop never picks.
        all.pop_back();
    }

    // Categories: floors under the root, rooms below them, some nested deeper.
    for (int i = 0; i < nCategories; ++i) {
        const int id = takeID();
        // The first five categories sit under the root. Later ones choose among the first 6 + i /
        // 4 categories, so the tree widens slowly: i = 20 picks from the first 11.
        const int parent =
            i < 5 ? 0 : categories[rng.below(std::min<int>(int(categories.size()), 6 + i / 4))];
        // The first five categories take the floor names; later ones get numbered room names.
        std::string name = i < 5 ? std::string(kFloors[i]) : numbered(rng.pick(kRooms), i);
        object(id, parent, kCategory, std::move(name))["data"] = ojson::object();
        categories.push_back(id);
    }

    // Instances: I/O instances first, splitters on them, devices on those.
    for (int i = 0; i < nInstances; ++i) {
        const int id = takeID();
        // Instances 0 to 3 alternate kModules[2] and [3], type 1; instances 4 to 11 alternate [4]
        // and [5], type 2. After that modules are random, so gateways exist before devices need
        // them.
        const Module& m = i < 4 ? kModules[2 + i % 2] : i < 12 ? kModules[4 + i % 2] : rng.pick(kModules);
        int connection = 0;
        // Type 2 and type 3 instances connect to an earlier gateway; 0 when there is none yet.
        if ((m.type == 2 || m.type == 3) && !gateways.empty())
            connection = rng.pick(gateways);
        ojson& o = object(id, rng.pick(categories), kInstance,
                          numbered(m.type == 3 ? rng.pick(kDevices) : m.name, i));
        o["data"] = {{"connectionID", connection},
                     {"status", rng.chance(90) ? 102 : std::array<int, 3>{104, 200, 201}[rng.below(3)]},
                     {"moduleID", m.guid},
                     {"moduleName", m.name},
                     {"moduleType", m.type}};
        instances.push_back(id);
        // Type 1 and type 2 instances become candidates for later connections.
        if (m.type == 1 || m.type == 2)
            gateways.push_back(id);
    }
    // With too few objects there are no instances, and later picks need a non-empty list.
    if (instances.empty())
        instances = categories; // tiny snapshots: hang variables on categories

    // Variables of every type, most with a profile.
    const int now = 1733000000;
    for (int i = 0; i < nVariables; ++i) {
        const int id = takeID();
        const int r = rng.below(100);
        // About 30% boolean, 25% integer, 30% float, 13% string and 1% each of the last two types.
        const int type = r < 30   ? vBoolean
                         : r < 55 ? vInteger
                         : r < 85 ? vFloat
                         : r < 98 ? vString
                         : r < 99 ? vVariant
                                  : vArray;
        const int parent = rng.chance(80) ? rng.pick(instances) : rng.pick(categories);
        ojson& o = object(id, parent, kVariable, numbered(rng.pick(kVarNames), i));
        ojson value;
        switch (type) {
        case vBoolean:
            value = rng.chance(50);
            break;
        case vInteger:
            value = rng.range(-50, 1000);
            break;
        case vFloat:
            // Two decimals plus 0.005: a draw of 1234 gives 12.34 + 0.005 = 12.345.
            value = rng.range(-2000, 40000) / 100.0 + 0.005;
            break;
        case vString:
            value =
                rng.chance(5) ? std::string(120, 'x') + " – überlang" : numbered("Zustand", rng.below(50));
            break;
        default:
            value = "";
        }
        std::string profile;
        // Only the first four types can carry a profile, and only when one of that type exists.
        if (type <= vString && !profilesByType[type].empty() && rng.chance(80))
            profile = rng.pick(profilesByType[type]);
        std::string custom;
        if (type <= vString && !profilesByType[type].empty() && rng.chance(10))
            custom = rng.pick(profilesByType[type]);
        // Updated within the last 30 days, and changed up to one day before that.
        const int updated = now - rng.below(86400 * 30);
        o["data"] = {{"lastUpdate", updated},
                     {"lastChange", updated - rng.below(86400)},
                     {"isLocked", rng.chance(2)},
                     {"type", type},
                     {"value", value},
                     {"profile", profile},
                     {"action", rng.chance(30) ? rng.pick(instances) : 0},
                     {"customProfile", custom},
                     {"customAction", 0}};
        variables.push_back(id);
        // Collected only when a summary is wanted; sorted by id at the end.
        if (summary)
            summary->variables.push_back({id, type});
    }
    // A placeholder id 0 keeps later picks from an empty list possible when no variables exist.
    if (variables.empty())
        variables.push_back(0);

    for (int i = 0; i < nScripts; ++i) {
        const int id = takeID();
        const int parent = rng.chance(70) ? rng.pick(categories) : rng.pick(instances);
        ojson& o = object(id, parent, kScript, numbered(rng.pick(kScriptNames), i));
        o["data"] = {{"type", rng.chance(95) ? 0 : rng.range(1, 2)},
                     {"lastExecute", rng.chance(60) ? now - rng.below(86400) : 0},
                     {"isBroken", rng.chance(2)},
                     {"file", std::to_string(id) + ".hvt.php"}};
        scripts.push_back(id);
    }
    // Without scripts, events hang under categories instead.
    if (scripts.empty())
        scripts = categories;

    // Events of all three types; most hang under a script, some are still
    // named after their own id as the server names new ones.
    for (int i = 0; i < nEvents; ++i) {
        const int id = takeID();
        const int r = rng.below(100);
        // About 60% trigger (0), 25% cyclic (1) and 15% schedule (2) events, matching the loader's
        // type switch.
        const int type = r < 60 ? 0 : r < 85 ? 1 : 2;
        std::string name =
            rng.chance(25)
                ? "Unnamed Object (ID: " + std::to_string(id) + ")"
                : numbered(std::array<std::string_view, 3>{"Auslöser", "Zyklus", "Wochenplan"}[type], i);
        ojson& o = object(id, rng.pick(scripts), kEvent, std::move(name));
        ojson data = {{"active", rng.chance(85)},
                      {"type", type},
                      {"limit", rng.chance(90) ? 0 : rng.range(1, 10)},
                      {"script", "HVT_RunScript(" + std::to_string(rng.pick(scripts)) + ");"},
                      {"conditions", rng.chance(30) ? conditions(rng, variables) : ojson::array()}};
        if (type == 0) {
            const int trigger = rng.below(5);
            data["triggerType"] = trigger;
            data["triggerVariableID"] = rng.pick(variables);
            // Trigger types 0 and 1 always get 0 as their value.
            data["triggerValue"] = trigger >= 2 ? variant(rng) : ojson(0);
            data["triggerSubsequentExecution"] = rng.chance(50);
        } else if (type == 1) {
            data["cyclicDateType"] = rng.below(6);
            data["cyclicDateValue"] = rng.range(0, 7);
            data["cyclicDateDay"] = rng.range(0, 31);
            data["cyclicDateDayValue"] = rng.range(0, 127);
            data["cyclicDateFrom"] = eventDate(rng.range(1, 28), rng.range(1, 12), 2024);
            data["cyclicDateTo"] = eventDate(0, 0, 0);
            data["cyclicTimeType"] = rng.below(5);
            data["cyclicTimeValue"] = rng.range(1, 60);
            data["cyclicTimeFrom"] = eventTime(rng.range(0, 23), rng.range(0, 59), 0);
            data["cyclicTimeTo"] = eventTime(23, 59, 59);
        } else {
            ojson actions = ojson::array();
            const int nActions = rng.range(2, 3);
            // At most three actions, so a - 1 stays inside the three names.
            for (int a = 1; a <= nActions; ++a)
                actions.push_back(
                    {{"id", a},
                     {"name", std::array<std::string_view, 3>{"Komfort", "Absenkung", "Frostschutz"}[a - 1]},
                     {"color", rng.below(0x1000000)},
                     {"scriptText",
                      "SetValue(" + std::to_string(rng.pick(variables)) + ", " + std::to_string(a) + ");"}});
            ojson groups = ojson::array();
            const int nGroups = rng.range(1, 3);
            for (int g = 0; g < nGroups; ++g) {
                ojson points = ojson::array();
                const int nPoints = rng.range(2, 4);
                for (int p = 0; p < nPoints; ++p)
                    points.push_back({{"id", p},
                                      {"start", eventTime(6 + p * 4, rng.below(4) * 15, 0)},
                                      {"actionID", rng.range(1, nActions)}});
                groups.push_back({{"id", g}, {"days", g == 0 ? 31 : g == 1 ? 96 : 127}, {"points", points}});
            }
            data["scheduleActions"] = actions;
            data["scheduleGroups"] = groups;
        }
        // Half have never run; trigger events never get a next run.
        data["lastRun"] = rng.chance(50) ? now - rng.below(86400) : 0;
        data["nextRun"] = type == 0 ? 0 : now + rng.below(86400);
        o["data"] = std::move(data);
    }

    for (int i = 0; i < nMedia; ++i) {
        const int id = takeID();
        const int type = rng.below(6);
        ojson& o = object(id, rng.pick(categories), kMedia, numbered(kMediaNames[type], i));
        // Type 3 media get a stream URL, an empty crc and size 0.
        const std::string file = type == 3 ? "rtsp://127.0.0.1:8554/" + std::to_string(id)
                                           : "media/" + std::to_string(id) + std::string(kMediaExt[type]);
        char crc[9];
        // The low 32 bits of a draw as eight uppercase hex digits; nine bytes leave room for the
        // terminator.
        std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(rng.next()));
        o["data"] = {{"type", type},
                     {"lastUpdate", now - rng.below(86400 * 365)},
                     {"file", file},
                     {"crc", type == 3 ? "" : crc},
                     {"size", type == 3 ? 0 : rng.range(100, 5000000)},
                     {"isAvailable", rng.chance(95)}};
    }

    // Links point anywhere in the tree created so far.
    for (int i = 0; i < nLinks; ++i) {
        const int id = takeID();
        // Any object made so far except the root; 0 when only the root exists.
        const int target = all.size() > 1 ? all[1 + rng.below(int(all.size()) - 1)] : 0;
        ojson& o = object(id, rng.pick(categories), kLink, numbered("Verknüpfung", i));
        o["data"] = {{"targetID", target}};
    }

    if (summary) {
        for (int k = 0; k < 7; ++k)
            summary->perKind[k] = counts[k];
        summary->profiles = int(profileList.size());
        // Ids were drawn in shuffled order, so creation order is not id order.
        std::sort(summary->variables.begin(), summary->variables.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
    }

    // Each object is dumped on its own and keyed "ID" plus its id, the form the loader strips back
    // to a number.
    std::string doc = R"({"objects":{)";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0)
            doc += ',';
        doc += "\"ID" + std::to_string(objects[i].first) + "\":";
        doc += objects[i].second.dump();
    }
    doc += R"(},"profiles":)";
    doc += profiles.dump();
    doc += R"(,"timestamp":)";
    doc += std::to_string(options.timestamp);
    doc += '}';
    return doc;
}

// dump() of a JSON string gives the quoted, escaped text, so the whole snapshot becomes the string
// value of "result".
std::string WrapAsResponse(const std::string& snapshot)
{
    // Built by hand around the escaped string so the 20+ MB text is not
    // copied into a JSON value first.
    std::string body = R"({"jsonrpc":"2.0","id":1,"result":)";
    body += nlohmann::json(snapshot).dump();
    body += '}';
    return body;
}

// Produces `count` records as one JSON array, with an empty array when count is 0 or less; each
// record picks a random variable from the list.
std::string GenerateVariableUpdates(const std::vector<SnapshotSummary::Variable>& variables, int count,
                                    std::uint32_t firstTimestamp, std::uint64_t seed)
{
    if (variables.empty())
        throw std::invalid_argument("no variables to update");
    Rng rng(seed);
    nlohmann::json records = nlohmann::json::array();
    // Fixed, so the output depends only on the arguments.
    const int now = 1733100000;
    for (int i = 0; i < count; ++i) {
        const auto& v = variables[rng.below(int(variables.size()))];
        nlohmann::json value;
        switch (v.type) {
        case vBoolean:
            value = rng.chance(50);
            break;
        case vInteger:
            value = rng.range(-50, 1000);
            break;
        case vFloat:
            value = rng.range(-2000, 40000) / 100.0 + 0.005;
            break;
        default:
            // Strings and the last two types all get a numbered string value.
            value = numbered("Zustand", rng.below(50));
        }
        // The old value is written equal to the new one.
        nlohmann::json old = value;
        // Timestamps rise by one per record from firstTimestamp. The last Data entry advances once
        // every 100 records, so records 0 to 99 share it.
        records.push_back({{"TimeStamp", firstTimestamp + std::uint32_t(i)},
                           {"Message", 10603}, // VM_UPDATE
                           {"SenderID", v.id},
                           {"Data", {value, rng.chance(70), old, now + i / 100}}});
    }
    return records.dump();
}

} // namespace hvtbench
