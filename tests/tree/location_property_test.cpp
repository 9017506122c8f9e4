// A property of the location tree against the demo server: after every random
// operation (create, rename, move, reposition, delete, value, link target,
// trigger, connection), the models that followed the change stream since the
// first snapshot show exactly what models built from a fresh snapshot show -
// rows, their order, every cell text and the filter state - and the model
// checker never objects to a signal on the way.
//
// CI runs a fixed set of seeds; HVT_TREE_PROPERTY_SEEDS=N runs seeds 1..N and
// HVT_TREE_PROPERTY_STEPS=M changes the steps per seed.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "core/snapshot_changes_reader.h"
#include "tests/support/demo_server_process.h"
#include "tree/location_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <random>

namespace {

using json = nlohmann::json;

const char* const kModules[] = {
    "{6D0A3B8E-2F41-4C9D-8E57-A1B3C5D7E902}", // serial port (I/O)
    "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}", // gateway (splitter)
    "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}", // light (device)
    "{8A6F0D3B-C5E2-4197-B8A4-3D9E7F1C6B05}", // sensor (device)
    "{E9C3F7B1-4A6D-4E28-9F5B-0C8A2D6E3B71}", // configurator
    "{485D0419-BE97-4548-AA9C-C083EB82E61E}", // dummy module (core)
};

// The models kept side by side: every mode, the list sorted by a column
// that changes with values, and a filtered tree.
struct ModelSetup
{
    // Label printed in the failure message when this setup's models differ.
    const char* name;
    TTreeView mode;
    int sortColumn;
    Qt::SortOrder order;
    // When set, makeModel applies a filter that takes every object type except scripts, plus the
    // quick filter text "e".
    bool filtered;
};
// Entry i pairs models[i] in the test with a model freshly built from kSetups[i], so the two sides
// always share mode, sort and filter.
const ModelSetup kSetups[] = {
    {"logical", tvLogical, TLocationColumns::colName, Qt::AscendingOrder, false},
    {"physical", tvPhysical, TLocationColumns::colName, Qt::AscendingOrder, false},
    {"list by value", tvList, TLocationColumns::colValue, Qt::DescendingOrder, false},
    {"list by name", tvList, TLocationColumns::colName, Qt::AscendingOrder, false},
    {"logical, quick filter and no scripts", tvLogical, TLocationColumns::colName, Qt::AscendingOrder, true},
};

std::unique_ptr<TLocationModel> makeModel(THVTSOAPProxy* proxy, const ModelSetup& setup)
{
    auto model = std::make_unique<TLocationModel>(proxy);
    // The followed models and the fresh comparison models are both made here, so sort, build and
    // filter happen in the same order on both sides.
    model->setSortOrder(setup.sortColumn, setup.order);
    model->build(setup.mode);
    if (setup.filtered) {
        // The quick filter "e" matches the words "beta", "Zeta" and "e" from RandomClient::word
        // but not "alpha" or "Lamp 2", so renames move rows in and out of the filter.
        TObjectTypes kinds = TObjectTypes::all(HVT_OBJECTTYPE_COUNT);
        kinds.remove(otScript);
        model->setFilter(kinds, QStringLiteral("e"));
    }
    return model;
}

// One line per row, depth first, as the model presents it: every column's
// text and the filter state.
QStringList dump(const TLocationModel& model)
{
    QStringList lines;
    // The root starts at depth -1, so top-level rows get depth 0 and no indent.
    std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), -1}};
    while (!stack.empty()) {
        const auto [parent, depth] = stack.back();
        stack.pop_back();
        if (parent.isValid()) {
            const TLocationNode* n = model.nodeFromIndex(parent);
            QString line = QString(depth * 2, QLatin1Char(' '));
            for (int c = 0; c < TLocationColumns::ColumnCount; ++c)
                line += parent.siblingAtColumn(c).data().toString() + QLatin1Char('|');
            // The node's shown and rowHidden flags are compared as well, so filter state must
            // match even where the column texts agree.
            line += QStringLiteral("shown=%1 hidden=%2").arg(n->shown).arg(n->rowHidden);
            lines << line;
        }
        // Children are pushed last row first, so row 0 is popped next; rows 0, 1, 2 are pushed as
        // 2, 1, 0, which gives a depth-first order by row.
        for (int r = model.rowCount(parent) - 1; r >= 0; --r)
            stack.emplace_back(model.index(r, 0, parent), depth + 1);
    }
    return lines;
}

// Builds a separate proxy from the server's current full snapshot; the text lives in a local
// string so its buffer stays valid during LoadSnapshotText.
std::unique_ptr<THVTSOAPProxy> freshMirror()
{
    auto proxy = std::make_unique<THVTSOAPProxy>();
    const std::string text = HVT_GetSnapshot().toStdString();
    proxy->LoadSnapshotText(text.data(), text.size());
    return proxy;
}

// Random operations through JSON-RPC; objects are picked from the mirror.
class RandomClient
{
public:
    // The mirror is held by reference, so picks see the state after the changes the test applied
    // following the previous step.
    RandomClient(const THVTSOAPProxy& mirror, uint64_t seed) : fMirror(mirror), fRandom(seed) {}

    // One operation; returns its description. A refusal by the server is
    // part of the game.
    QString step()
    {
        QString what;
        // An exception from CallRPC becomes part of the description, so a refused call never ends
        // the run.
        try {
            operation(what);
        } catch (const std::exception& e) {
            what += QStringLiteral(" -> refused: ") + QString::fromUtf8(e.what());
        }
        return what;
    }

private:
    // Returns a value from 0 to n-1 drawn from the seeded generator, so one seed replays the same
    // sequence of operations; n must be positive.
    int pick(int n) { return int(fRandom() % uint64_t(n)); }
    bool coin() { return pick(2) == 0; }

    // A random object of a kind (-1: any; categories include the root).
    int any(int type = -1, bool childless = false)
    {
        std::vector<THVTID> ids;
        for (THVTID id : fMirror.GetObjectList()) {
            const THVTObject* o = fMirror.GetObject(id);
            if ((type < 0 || o->ObjectType == type) && (!childless || o->ChildrenIDs.empty()))
                ids.push_back(id);
        }
        if (ids.empty())
            return type == otCategory ? 0 : 65000; // 65000 never exists: the call is refused
        return ids[size_t(pick(int(ids.size())))];
    }
    QString word()
    {
        // Eight entries, matching pick(8): letter-case pairs, an empty name and names with
        // numbers, for renames, string values and info texts.
        static const char* words[] = {"alpha", "Alpha", "beta", "Zeta", "", "e", "Lamp 2", "lamp 10"};
        return QString::fromUtf8(words[pick(8)]);
    }
    json call(QString& what, const char* method, json params)
    {
        // The description is filled in before the call, so a refused call still records its method
        // and parameters.
        what = QString::fromLatin1(method) + QLatin1Char(' ') + QString::fromStdString(params.dump());
        return CallRPC(QString::fromLatin1(method), params);
    }

    void operation(QString& what)
    {
        // Cases 0 to 18 are listed and 19 falls to the default; parent, name and value changes
        // take two slots each, so each of them comes up 2 times in 20.
        switch (pick(20)) {
        case 0:
            call(what, "HVT_CreateCategory", json::array());
            break;
        case 1:
            call(what, "HVT_CreateVariable", {pick(4)});
            break;
        case 2:
            call(what, "HVT_CreateScript", {0});
            break;
        case 3:
            call(what, "HVT_CreateEvent", {pick(3)});
            break;
        case 4:
            call(what, "HVT_CreateMedia", {pick(6)});
            break;
        case 5:
            call(what, "HVT_CreateLink", json::array());
            break;
        case 6:
            call(what, "HVT_CreateInstance", {kModules[pick(6)]});
            break;
        case 7:
        case 8:
            // Half the time the new parent is a category; otherwise it may be any kind, which the
            // server can refuse.
            call(what, "HVT_SetParent", {any(), any(coin() ? otCategory : -1)});
            break;
        case 9:
        case 10:
            call(what, "HVT_SetName", {any(), word().toStdString()});
            break;
        case 11:
            call(what, "HVT_SetPosition", {any(), pick(4)});
            break;
        case 12:
            call(what, "HVT_SetHidden", {any(), coin()});
            break;
        case 13: {
            static const char* deletes[] = {"HVT_DeleteCategory", "HVT_DeleteInstance", "HVT_DeleteVariable",
                                            "HVT_DeleteScript",   "HVT_DeleteEvent",    "HVT_DeleteMedia",
                                            "HVT_DeleteLink"};
            // The same number serves as the object type passed to any() and as the index into
            // deletes, so the array order is taken to follow the type numbering; script and media
            // deletes take an extra false argument.
            const int type = pick(7);
            const int id = any(type, true);
            if (type == otScript || type == otMedia)
                call(what, deletes[type], {id, false});
            else
                call(what, deletes[type], {id});
            break;
        }
        case 14:
        case 15: {
            const int v = any(otVariable);
            // If no variable record comes back, the integer setter is used and the server decides.
            const THVTVariable* r = fMirror.GetVariable(THVTID(v));
            switch (r ? r->VariableValue.ValueType : vtInteger) {
            case vtBoolean:
                call(what, "SetValueBoolean", {v, coin()});
                break;
            case vtFloat:
                // pick(20) * 0.5 gives values from 0.0 to 9.5 in steps of 0.5.
                call(what, "SetValueFloat", {v, pick(20) * 0.5});
                break;
            case vtString:
                call(what, "SetValueString", {v, word().toStdString()});
                break;
            default:
                call(what, "SetValueInteger", {v, pick(30)});
            }
            break;
        }
        case 16:
            call(what, "HVT_SetLinkTargetID", {any(otLink), any()});
            break;
        case 17:
            call(what, "HVT_SetEventTrigger", {any(otEvent), pick(5), any(otVariable)});
            break;
        case 18:
            if (coin())
                call(what, "HVT_ConnectInstance", {any(otInstance), any(otInstance)});
            else
                call(what, "HVT_DisconnectInstance", {any(otInstance)});
            break;
        default:
            call(what, "HVT_SetInfo", {any(), word().toStdString()});
            break;
        }
    }

    const THVTSOAPProxy& fMirror;
    std::mt19937_64 fRandom;
};

int envInt(const char* name, int fallback)
{
    bool ok = false;
    // ok is false when the variable is unset or not a number; zero and negative values also fall
    // back, so "0" gives the default.
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

TEST(LocationProperty, IncrementalModelsEqualFreshBuilds)
{
    // Defaults are 3 seeds of 40 steps each.
    const int seeds = envInt("HVT_TREE_PROPERTY_SEEDS", 3);
    const int steps = envInt("HVT_TREE_PROPERTY_STEPS", 40);
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        // Each seed gets its own server started with that seed, and the client uses the same seed,
        // so a failing seed can be rerun alone.
        DemoServerProcess server({QStringLiteral("--demo"), QStringLiteral("--seed"), QString::number(seed)});
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // RPC is pointed at this seed's server before freshMirror fetches its snapshot through it.
        InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());

        // The mirror and its models follow the stream from the first snapshot on.
        std::unique_ptr<THVTSOAPProxy> mirror = freshMirror();
        // The position starts at the snapshot's timestamp; ParseChangeRecords advances it, so each
        // poll returns only records not yet applied.
        quint32 position = mirror->SnapshotTimestamp();
        std::vector<std::unique_ptr<TLocationModel>> models;
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (const ModelSetup& setup : kSetups) {
            models.push_back(makeModel(mirror.get(), setup));
            // In fatal mode the tester aborts the test at the first signal that breaks the model
            // contract.
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                models.back().get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }

        RandomClient client(*mirror, uint64_t(seed));
        QStringList history;
        bool same = true;
        // Stepping stops after the first mismatch, since later steps would only repeat it.
        for (int step = 0; step < steps && same; ++step) {
            history << client.step();
            // Each step's changes go through the mirror's MessageSink, which is how the followed
            // models see them.
            const std::string records = HVT_GetSnapshotChanges(position).dump();
            for (const THVTMessage& m : ParseChangeRecords(records.data(), records.size(), &position))
                mirror->MessageSink(m);

            // A new snapshot is taken after every step, so each comparison is against the server's
            // full current state.
            std::unique_ptr<THVTSOAPProxy> fresh = freshMirror();
            for (size_t i = 0; i < std::size(kSetups) && same; ++i) {
                const QStringList incremental = dump(*models[i]);
                // The fresh model exists only for this full expression; it is dumped and then
                // destroyed.
                const QStringList built = dump(*makeModel(fresh.get(), kSetups[i]));
                if (incremental == built)
                    continue;
                same = false;
                // Finds the first row that differs; if one list is a prefix of the other, first
                // equals the shorter size and value() prints "(none)" for the missing side.
                qsizetype first = 0;
                while (first < incremental.size() && first < built.size() &&
                       incremental[first] == built[first])
                    ++first;
                // The whole operation history is printed, so the failing sequence can be traced
                // step by step.
                ADD_FAILURE() << kSetups[i].name << " differs after step " << step << "\noperations:\n  "
                              << history.join(QStringLiteral("\n  ")).toStdString()
                              << "\nfirst difference (row " << first << "):\n  followed: "
                              << incremental.value(first, QStringLiteral("(none)")).toStdString()
                              << "\n  built:    "
                              << built.value(first, QStringLiteral("(none)")).toStdString();
            }
        }
    }
}
