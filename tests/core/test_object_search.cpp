// Searching the mirror's objects as the command palette does: the ranking of
// typed queries, and an index that follows the change stream exactly as a
// freshly built one would see the mirror.
#include "core/object_search_index.h"
#include "tests/core/snapshot_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

THVTMessage msg(THVTID sender, int message, QVariantList data = {})
{
    return THVTMessage(sender, message, std::move(data));
}

// 10 Kitchen { 11 Temperature, 12 Temp Sensor, 13 Attempt counter }
// 20 Living Room { 21 Temperature, 22 Ceiling Light (ident ceiling_light),
//                  23 Additional variable { 24 Mode } }
// 123 Heating pump, 1234 Pump 123
nlohmann::json rankingSnapshot()
{
    nlohmann::json objects;
    auto var = [] { return fixtureVariable(vtFloat, 1.5); };
    objects["ID0"] = fixtureObject(0, otCategory, "Root");
    objects["ID10"] = fixtureObject(0, otCategory, "Kitchen");
    objects["ID11"] = fixtureObject(10, otVariable, "Temperature", var());
    objects["ID12"] = fixtureObject(10, otVariable, "Temp Sensor", var());
    objects["ID13"] = fixtureObject(10, otVariable, "Attempt counter", var());
    objects["ID20"] = fixtureObject(0, otCategory, "Living Room");
    objects["ID21"] = fixtureObject(20, otVariable, "Temperature", var());
    objects["ID22"] = fixtureObject(20, otVariable, "Ceiling Light", var());
    objects["ID22"]["ident"] = "ceiling_light";
    objects["ID23"] = fixtureObject(20, otCategory, "Additional variable");
    objects["ID24"] = fixtureObject(23, otVariable, "Mode", var());
    objects["ID123"] = fixtureObject(0, otVariable, "Heating pump", var());
    objects["ID1234"] = fixtureObject(0, otVariable, "Pump 123", var());
    return {{"objects", objects}, {"profiles", nlohmann::json::object()}, {"timestamp", 1}};
}

std::vector<int> topIds(const TObjectSearchIndex& index, const QString& query, size_t limit = 10)
{
    std::vector<int> ids;
    for (const TSearchHit& hit : index.Search(TSearchQuery(query), limit))
        ids.push_back(hit.Id);
    return ids;
}

} // namespace

TEST(ObjectSearch, RankingOfTypedQueries)
{
    const auto mirror = loadFixture(rankingSnapshot());
    const TObjectSearchIndex index(*mirror);
    struct Case
    {
        const char* query;
        std::vector<int> expected; // the whole result, best first
        const char* why;
    };
    const Case cases[] = {
        {"temperature", {11, 21}, "the whole name; equal rows by id"},
        {"TEMP",
         {12, 11, 21, 13},
         "case does not count; a whole word before a longer start, then inside a word"},
        {"kitchen temp", {12, 11, 13}, "every term must match; the room through the path"},
        {"living temp", {21}, "the path narrows it to one room"},
        {"123", {123, 1234}, "the id first, then the number in a name"},
        {"#123", {123}, "'#' asks for the id only"},
        {"ceiling_light", {22}, "the ident"},
        {"lvrm",
         {20, 24, 21, 22, 23},
         "letters in order: in the name before through the path (then shorter)"},
        {"add var", {23, 24}, "word starts in the name before word starts in the path"},
        {"living mode", {24}, "a path two levels up"},
        {"qxz", {}, "nothing has these letters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(topIds(index, s(c.query)), c.expected) << c.query << ": " << c.why;
        // Typed letter by letter, each query looks among the last one's
        // matches; the result must not change.
        const QString full = s(c.query);
        for (qsizetype n = 1; n < full.size(); ++n)
            index.Search(TSearchQuery(full.left(n)), 10);
        EXPECT_EQ(topIds(index, full), c.expected) << c.query << " typed";
    }

    // The shown rows are the best ones, in order.
    EXPECT_EQ(topIds(index, s("e"), 3).size(), 3u);
    EXPECT_EQ(topIds(index, s("temp"), 2), (std::vector<int>{12, 11}));
    EXPECT_TRUE(index.Search(TSearchQuery(s("   ")), 10).empty());
}

TEST(ObjectSearch, CommandsRankWithTheSameRules)
{
    // A command's title against an object's name: a whole word at the start
    // wins, and on equal scores the shorter text.
    const TSearchText command{s("add variable"), s("new create"), s("add"), 0};
    const TSearchText object{s("additional variable"), QString(), s("living room"), 1};
    const TSearchQuery query(s("add var"));
    const int sc = query.Score(command);
    const int so = query.Score(object, 23);
    ASSERT_GE(sc, 0);
    ASSERT_GE(so, 0);
    EXPECT_TRUE(SearchRanksBefore(sc, command, so, object));
    EXPECT_EQ(TSearchQuery(s("create")).Score(command) >= 0, true) << "found by its extra words";
    EXPECT_EQ(TSearchQuery(s("zzz")).Score(command), TSearchQuery::kNoMatch);
}

// After every message the index must hold what a fresh one built from the
// mirror holds: names, idents and paths below renamed and moved objects.
void expectSameAsFresh(THVTSOAPProxy& mirror, const TObjectSearchIndex& live, const std::string& step)
{
    const TObjectSearchIndex fresh(mirror);
    ASSERT_EQ(live.size(), fresh.size()) << step;
    for (int id = 0; id < 65536; ++id) {
        const TSearchText* a = live.Entry(THVTID(id));
        const TSearchText* b = fresh.Entry(THVTID(id));
        ASSERT_EQ(a == nullptr, b == nullptr) << step << " id " << id;
        if (!a)
            continue;
        EXPECT_EQ(a->Name, b->Name) << step << " id " << id;
        EXPECT_EQ(a->Ident, b->Ident) << step << " id " << id;
        EXPECT_EQ(a->Path, b->Path) << step << " id " << id;
        EXPECT_EQ(a->Depth, b->Depth) << step << " id " << id;
    }
    // What the index keeps beside the texts must follow too.
    for (const char* q :
         {"a", "e 1", "new", "kitchen", "living", "küche", "gamma delta", "alpha\\", "1234"}) {
        std::vector<std::pair<int, int>> x, y;
        for (const TSearchHit& h : live.Search(TSearchQuery(s(q)), 1000))
            x.emplace_back(h.Id, h.Score);
        for (const TSearchHit& h : fresh.Search(TSearchQuery(s(q)), 1000))
            y.emplace_back(h.Id, h.Score);
        EXPECT_EQ(x, y) << step << " query " << q;
    }
}

TEST(ObjectSearch, IndexFollowsCreatedRenamedMovedAndDeletedObjects)
{
    auto mirror = loadFixture(rankingSnapshot());
    TObjectSearchIndex index(*mirror);
    auto send = [&](std::vector<THVTMessage> messages, const char* step) {
        for (const THVTMessage& m : messages)
            mirror->MessageSink(m);
        expectSameAsFresh(*mirror, index, step);
    };

    // Created as the server announces it: registered, named, placed.
    send({msg(60, OM_REGISTER, {int(otVariable)}), msg(60, OM_CHANGENAME, {s("Fridge")}),
          msg(60, OM_CHANGEPARENT, {10}), msg(10, OM_CHILDADDED, {60})},
         "created");
    EXPECT_EQ(topIds(index, s("kitchen fridge")), std::vector<int>{60});

    send({msg(10, OM_CHANGENAME, {s("Küche")})}, "parent renamed");
    EXPECT_EQ(topIds(index, s("küche fri")), std::vector<int>{60});
    EXPECT_TRUE(topIds(index, s("kitchen fridge")).empty());

    send({msg(22, OM_CHANGEIDENT, {s("lamp_1")})}, "ident changed");
    EXPECT_EQ(topIds(index, s("lamp_1")), std::vector<int>{22});

    // A category moved under another: its whole subtree gets the new path.
    send({msg(0, OM_CHILDREMOVED, {20}), msg(20, OM_CHANGEPARENT, {10}), msg(10, OM_CHILDADDED, {20})},
         "subtree moved");
    EXPECT_EQ(topIds(index, s("küche living mode")), std::vector<int>{24});

    send({msg(23, OM_CHILDREMOVED, {24}), msg(24, OM_UNREGISTER), msg(60, OM_UNREGISTER),
          msg(10, OM_CHILDREMOVED, {60})},
         "deleted");
    EXPECT_TRUE(topIds(index, s("fridge")).empty());
    EXPECT_TRUE(topIds(index, s("mode")).empty());
}

TEST(ObjectSearch, IndexFollowsRandomChanges)
{
    // Random renames, moves (never below itself), creations and deletions of
    // leaves, checked against a fresh index at the end.
    auto mirror = loadFixture(rankingSnapshot());
    TObjectSearchIndex index(*mirror);
    std::mt19937 rng(7);
    THVTID next = 100;
    const char* const words[] = {"Alpha", "Beta", "Gamma", "Delta", "Äpfel", "Zeta"};
    for (int step = 0; step < 400; ++step) {
        std::vector<THVTID> ids;
        for (const auto& o : mirror->ObjectList)
            if (o && o->ObjectID != 0)
                ids.push_back(o->ObjectID);
        const THVTID id = ids[rng() % ids.size()];
        const THVTObject* o = mirror->GetObject(id);
        switch (rng() % 4) {
        case 0:
            mirror->MessageSink(msg(id, OM_CHANGENAME, {s(words[rng() % 6]) + QString::number(step)}));
            break;
        case 1: {
            const THVTID target = ids[rng() % ids.size()];
            bool below = false;
            for (THVTID p = target, n = 0; n < 100; p = mirror->GetObject(p)->ParentID, ++n) {
                if (p == id)
                    below = true;
                if (p == 0)
                    break;
            }
            if (below || target == o->ParentID)
                break;
            const THVTID old = o->ParentID;
            mirror->MessageSink(msg(old, OM_CHILDREMOVED, {id}));
            mirror->MessageSink(msg(id, OM_CHANGEPARENT, {target}));
            mirror->MessageSink(msg(target, OM_CHILDADDED, {id}));
            break;
        }
        case 2:
            mirror->MessageSink(msg(next, OM_REGISTER, {int(otCategory)}));
            mirror->MessageSink(msg(next, OM_CHANGENAME, {s("New ") + QString::number(next)}));
            mirror->MessageSink(msg(next, OM_CHANGEPARENT, {id}));
            mirror->MessageSink(msg(id, OM_CHILDADDED, {next}));
            ++next;
            break;
        case 3:
            if (!o->ChildrenIDs.empty())
                break;
            mirror->MessageSink(msg(o->ParentID, OM_CHILDREMOVED, {id}));
            mirror->MessageSink(msg(id, OM_UNREGISTER));
            break;
        }
    }
    expectSameAsFresh(*mirror, index, "after random changes");
}
