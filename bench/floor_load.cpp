/*
 * Fetches the server's snapshot over HTTP and copies every field of it into plain structs, timing
 * each phase. FloorLoad posts one JSON-RPC request through libcurl, collecting the body via
 * onData, then hands the body to FloorLoadBody. FloorLoadBody parses the envelope with simdjson,
 * moves the unescaped "result" text to the front of the same buffer and parses it again with the
 * same parser. copySnapshot and loadEvent then walk that second DOM into FloorModel. Objects go
 * into per-kind vectors, an id-to-slot index and children lists. Any missing member or wrong JSON
 * kind ends the load with an exception.
 */
#include "bench/floor_load.h"

#include <curl/curl.h>
#include <simdjson.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace hvtbench {
namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds elapsed since `t` on the monotonic clock, as a double, so sub-millisecond phases
// still show.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// The snapshot text's members are required; simdjson's conversions throw on a
// missing key or a wrong kind, which is the strictness the mirror has too.
std::string str(const object& o, const char* key)
{
    return std::string(std::string_view(o[key]));
}
int num(const object& o, const char* key)
{
    // Read as a 64-bit integer, then narrowed with int() without a range check.
    return int(std::int64_t(o[key]));
}
std::int64_t num64(const object& o, const char* key)
{
    return std::int64_t(o[key]);
}
bool flag(const object& o, const char* key)
{
    return bool(o[key]);
}

// The members named in `keys`, found in one pass over the object (a lookup
// per key would scan the members again and again). Throws when one is
// missing. The search starts after the previous match, so members in the
// expected order cost one comparison each.
template <std::size_t N> struct Fields
{
    // Matched values, stored at the position of their key in `keys`, not in document order.
    element e[N];
    Fields(const object& o, const std::string_view (&keys)[N])
    {
        // One bit per key, so N must stay below 32 for the full-mask test at the end to work.
        std::uint32_t seen = 0;
        std::size_t next = 0;
        for (auto [key, value] : o) {
            for (std::size_t n = 0; n < N; ++n) {
                // The search rotates from the slot after the last match; after keys[2] matches,
                // next is 3, so a member in expected order hits keys[3] on the first comparison.
                const std::size_t i = (next + n) % N;
                // Once a key's bit is set, a repeated member with that name no longer matches, so
                // the first occurrence wins; members not named in `keys` are skipped.
                if (!(seen & (1u << i)) && key == keys[i]) {
                    e[i] = value;
                    seen |= 1u << i;
                    next = i + 1;
                    break;
                }
            }
        }
        // Every bit must be set; with N = 12 that is 0xFFF, so any single absent key throws.
        if (seen != (1u << N) - 1)
            throw std::runtime_error("missing member");
    }
    // Indexed by position in the `keys` array that was passed in, which is why callers keep their
    // key lists and f[i] uses in the same order.
    const element& operator[](std::size_t i) const { return e[i]; }
};

std::string str(const element& e)
{
    return std::string(std::string_view(e));
}
int num(const element& e)
{
    return int(std::int64_t(e));
}

// Maps the element's JSON kind onto FloorVariant; null, arrays and objects become std::monostate
// instead of throwing.
FloorVariant variant(element e)
{
    switch (e.type()) {
    case simdjson::dom::element_type::BOOL:
        return bool(e);
    case simdjson::dom::element_type::INT64:
        return std::int64_t(e);
    case simdjson::dom::element_type::UINT64:
        // Unsigned values are cast to int64_t, so anything above INT64_MAX comes out negative.
        return std::int64_t(std::uint64_t(e));
    case simdjson::dom::element_type::DOUBLE:
        return double(e);
    case simdjson::dom::element_type::STRING:
        return std::string(std::string_view(e));
    default:
        return {};
    }
}

// FloorDate's a, b and c hold day, month and year here; time() below reuses the struct for hour,
// minute and second.
FloorDate date(const object& o)
{
    return {num(o, "day"), num(o, "month"), num(o, "year")};
}
FloorDate time(const object& o)
{
    return {num(o, "hour"), num(o, "minute"), num(o, "second")};
}

// Reads the members every event has, then only the members of its type. An unknown type reads just
// the common part and the run times.
void loadEvent(const object& d, FloorEvent& e)
{
    e.active = flag(d, "active");
    e.type = num(d, "type");
    e.limit = num(d, "limit");
    e.script = str(d, "script");
    // array() throws unless "conditions" is an array; each condition must carry all three rule
    // lists, even empty ones.
    for (object c : array(d["conditions"])) {
        FloorCondition& fc = e.conditions.emplace_back();
        fc.id = num(c, "id");
        fc.parent = num(c, "parentID");
        fc.operation = num(c, "operation");
        object rules = c["rules"];
        for (object r : array(rules["variable"]))
            fc.variableRules.push_back(
                {num(r, "id"), num(r, "variableID"), num(r, "comparison"), variant(r["value"])});
        for (object r : array(rules["date"]))
            fc.dateRules.push_back({num(r, "id"), num(r, "comparison"), date(r["value"])});
        for (object r : array(rules["time"]))
            fc.timeRules.push_back({num(r, "id"), num(r, "comparison"), time(r["value"])});
    }
    // Trigger, cyclic and schedule members are required only for their own type, so a trigger
    // event without cyclic members still loads.
    if (e.type == 0) {
        e.triggerType = num(d, "triggerType");
        e.triggerVariable = num(d, "triggerVariableID");
        e.triggerValue = variant(d["triggerValue"]);
        e.subsequent = flag(d, "triggerSubsequentExecution");
    } else if (e.type == 1) {
        e.dateType = num(d, "cyclicDateType");
        e.dateValue = num(d, "cyclicDateValue");
        e.dateDay = num(d, "cyclicDateDay");
        e.dateDayValue = num(d, "cyclicDateDayValue");
        e.dateFrom = date(d["cyclicDateFrom"]);
        e.dateTo = date(d["cyclicDateTo"]);
        e.timeType = num(d, "cyclicTimeType");
        e.timeValue = num(d, "cyclicTimeValue");
        e.timeFrom = time(d["cyclicTimeFrom"]);
        e.timeTo = time(d["cyclicTimeTo"]);
    } else if (e.type == 2) {
        for (object a : array(d["scheduleActions"]))
            e.actions.push_back({num(a, "id"), str(a, "name"), num(a, "color"), str(a, "scriptText")});
        for (object g : array(d["scheduleGroups"])) {
            FloorEvent::Group& fg = e.groups.emplace_back();
            fg.id = num(g, "id");
            fg.days = num(g, "days");
            for (object p : array(g["points"]))
                fg.points.push_back({num(p, "id"), time(p["start"]), num(p, "actionID")});
        }
    }
    e.lastRun = num64(d, "lastRun");
    e.nextRun = num64(d, "nextRun");
}

// Fills `m` from the parsed snapshot root. All objects are read first, and parent links are
// resolved afterwards against the finished index. The profiles and the timestamp are read last.
void copySnapshot(const object& root, FloorModel& m)
{
    // A fresh table on every call, with one slot per possible 16-bit id; 0xFFFFFFFF is the marker
    // the children pass tests for an id with no object.
    m.index = std::make_unique<std::array<std::uint32_t, 65536>>();
    m.index->fill(0xFFFFFFFFu);
    object objects = root["objects"];
    // Reserving by member count keeps m.objects from reallocating while slots are handed out
    // below.
    m.objects.reserve(objects.size());
    for (auto [key, value] : objects) {
        // Keys shorter than three characters cannot hold a number after the two-character prefix.
        if (key.size() < 3)
            throw std::runtime_error("bad object key");
        // The digits start after the two-character prefix: "ID4711" gives substr "4711" and id
        // 4711. std::stoul throws std::invalid_argument on non-digits, which is not a simdjson
        // error and passes through FloorLoadBody unchanged.
        const auto id = std::uint16_t(std::stoul(std::string(key.substr(2, 5))));
        // The order of these names fixes the f[0]..f[11] reads below.
        static constexpr std::string_view keys[] = {"parentID", "type",     "ident",    "name",
                                                    "info",     "icon",     "summary",  "position",
                                                    "hidden",   "disabled", "readOnly", "data"};
        const Fields f(object(value), keys);
        FloorObject& fo = m.objects.emplace_back();
        fo.id = id;
        fo.parent = std::uint16_t(num(f[0]));
        fo.type = num(f[1]);
        fo.ident = str(f[2]);
        fo.name = str(f[3]);
        fo.info = str(f[4]);
        fo.icon = str(f[5]);
        fo.summary = str(f[6]);
        fo.position = num(f[7]);
        fo.hidden = bool(f[8]);
        fo.disabled = bool(f[9]);
        fo.readOnly = bool(f[10]);
        (*m.index)[id] = std::uint32_t(m.objects.size() - 1);
        // Only types 0 to 6 are counted; other types still get a FloorObject but no counter and no
        // per-kind record.
        if (fo.type >= 0 && fo.type < 7)
            ++m.perKind[fo.type];
        // The data member's shape depends on the type, so it is converted to an object here and
        // read in the switch.
        object d = f[11];
        switch (fo.type) {
        case 1: {
            FloorInstance& i = m.instances.emplace_back();
            i.id = id;
            i.connection = std::uint16_t(num(d, "connectionID"));
            i.status = num(d, "status");
            i.moduleID = str(d, "moduleID");
            i.moduleName = str(d, "moduleName");
            i.moduleType = num(d, "moduleType");
            break;
        }
        case 2: {
            static constexpr std::string_view vkeys[] = {"lastUpdate", "lastChange",    "isLocked",
                                                         "type",       "value",         "profile",
                                                         "action",     "customProfile", "customAction"};
            const Fields g(d, vkeys);
            FloorVariable& v = m.variables.emplace_back();
            v.id = id;
            v.updated = std::int64_t(g[0]);
            v.changed = std::int64_t(g[1]);
            v.locked = bool(g[2]);
            v.type = num(g[3]);
            // Only types 0 to 3 convert "value" into b, i, f or s; for other types the member must
            // still be present but its content is ignored.
            switch (v.type) {
            case 0:
                v.b = bool(g[4]);
                break;
            case 1:
                v.i = num(g[4]);
                break;
            case 2:
                v.f = double(g[4]);
                break;
            case 3:
                v.s = str(g[4]);
                break;
            }
            v.profile = str(g[5]);
            v.action = std::uint16_t(num(g[6]));
            v.customProfile = str(g[7]);
            v.customAction = std::uint16_t(num(g[8]));
            break;
        }
        case 3: {
            FloorScript& s = m.scripts.emplace_back();
            s.id = id;
            s.type = num(d, "type");
            s.lastExecute = num64(d, "lastExecute");
            s.broken = flag(d, "isBroken");
            s.file = str(d, "file");
            break;
        }
        case 4: {
            FloorEvent& e = m.events.emplace_back();
            e.id = id;
            loadEvent(d, e);
            break;
        }
        case 5: {
            FloorMedia& md = m.media.emplace_back();
            md.id = id;
            md.type = num(d, "type");
            md.lastUpdate = num64(d, "lastUpdate");
            md.file = str(d, "file");
            md.crc = str(d, "crc");
            md.size = num64(d, "size");
            md.available = flag(d, "isAvailable");
            break;
        }
        case 6:
            m.links.emplace_back(id, std::uint16_t(num(d, "targetID")));
            break;
        default:
            break;
        }
    }
    // Run after every object is indexed, so a parent that appears later in the document is still
    // found.
    for (const FloorObject& o : m.objects) {
        // The root has id 0 and its own parent is 0, so without this skip it would list itself as
        // a child.
        if (o.id == 0)
            continue;
        const std::uint32_t parent = (*m.index)[o.parent];
        // A parent id with no object in the snapshot leaves the child unattached.
        if (parent != 0xFFFFFFFFu)
            m.objects[parent].children.push_back(o.id);
    }
    // Profiles are keyed by name and appended in document order.
    for (auto [key, value] : object(root["profiles"])) {
        object p = value;
        FloorProfile& fp = m.profiles.emplace_back();
        fp.name = std::string(key);
        fp.type = num(p, "type");
        fp.prefix = str(p, "prefix");
        fp.suffix = str(p, "suffix");
        fp.min = double(p["minValue"]);
        fp.max = double(p["maxValue"]);
        fp.step = double(p["stepSize"]);
        fp.digits = num(p, "digits");
        fp.icon = str(p, "icon");
        fp.readOnly = flag(p, "readOnly");
        for (object a : array(p["associations"]))
            fp.associations.push_back({double(a["value"]), str(a, "name"), str(a, "icon"), num(a, "color")});
    }
    // Read as an unsigned 64-bit value and narrowed to 32 bits.
    m.timestamp = std::uint32_t(std::uint64_t(root["timestamp"]));
}

// Lets the write callback reach both the transfer's handle, for the content length, and the
// growing body.
struct Receive
{
    CURL* curl;
    std::string body;
};

// libcurl calls this once per received chunk. Returning size * n reports the whole chunk as
// consumed; any other count would make libcurl abort the transfer.
size_t onData(char* data, size_t size, size_t n, void* user)
{
    auto* r = static_cast<Receive*>(user);
    // The first chunk reserves Content-Length plus simdjson's padding, so later appends do not
    // reallocate and FloorLoadBody's own reserve costs nothing. When the length is unknown,
    // reported as -1, nothing is reserved.
    if (r->body.empty()) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(r->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            r->body.reserve(size_t(length) + simdjson::SIMDJSON_PADDING);
    }
    r->body.append(data, size * n);
    return size * n;
}

} // namespace

void FloorLoadBody(std::string& body, FloorModel& model, FloorTimings& timings)
{
    try {
        // One parser for both parses, and the unescaped snapshot text copied
        // over the front of the response buffer: both reuse memory that is
        // already mapped, which is what a fresh process pays most for.
        auto t = Clock::now();
        simdjson::dom::parser parser;
        // Parsing with the copy flag off makes simdjson read straight from `body`, which requires
        // SIMDJSON_PADDING readable bytes after the text.
        body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
        object env = parser.parse(body.data(), body.size(), false);
        // An "error" member that merely exists counts as failure, whatever its value.
        if (env["error"].error() == simdjson::SUCCESS)
            throw std::runtime_error("server returned an error");
        // The view points into the parser's own string storage, where the text is already
        // unescaped, not into `body`. That is why copying it over the front of `body` cannot
        // overlap. The unescaped text is never longer than its escaped form, so it fits.
        const std::string_view snapshot = env["result"];
        const size_t length = snapshot.size();
        std::memcpy(body.data(), snapshot.data(), length);
        // Shrinking keeps the capacity, so the padding reserved above is still there for the
        // second parse.
        body.resize(length);
        timings.envelopeMs = msSince(t);
        timings.snapshotBytes = length;
        t = Clock::now();
        // Reusing the parser invalidates `env` and `snapshot`, which is why the text had to be
        // copied out first. `root` stays valid only while `parser` lives, so copySnapshot must
        // finish inside this scope.
        object root = parser.parse(body.data(), length, false);
        timings.parseMs = msSince(t);
        t = Clock::now();
        copySnapshot(root, model);
        timings.copyMs = msSince(t);
    } catch (const simdjson::simdjson_error& e) {
        throw std::runtime_error(std::string("snapshot: ") + e.what());
    }
}

void FloorLoad(const std::string& url, FloorModel& model, FloorTimings& timings)
{
    // One start time for the whole load, so fetchMs includes handle setup and totalMs includes
    // parsing and copying.
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw std::runtime_error("curl_easy_init failed");
    Receive r{curl, {}};
    // CURLOPT_POSTFIELDS does not copy the data, so `request` must stay alive until
    // curl_easy_perform returns.
    const std::string request = R"({"jsonrpc":"2.0","method":"HVT_GetSnapshot","params":[],"id":1})";
    curl_slist* headers = curl_slist_append(nullptr, "ContentType: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
    // Bypasses any configured proxy for every host.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status is read before the handle is cleaned up, because getinfo needs a live handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Checked only after the handle and header list are freed, so neither leaks on these error
    // paths.
    if (rc != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(rc));
    // Any status other than 200 fails, even when a body arrived.
    if (status != 200)
        throw std::runtime_error("HTTP status " + std::to_string(status));
    timings.fetchMs = msSince(start);
    timings.responseBytes = r.body.size();
    FloorLoadBody(r.body, model, timings);
    timings.totalMs = msSince(start);
}

} // namespace hvtbench
