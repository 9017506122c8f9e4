/*
 * Scores lower-cased texts against a query and keeps a per-id table of prepared object texts in
 * step with the mirror. A query splits into terms, each with its character mask and the id it may
 * name. Score and the index both reduce to scoreTerm, which rejects on masks first, then tries
 * substring matches in name, ident and path in falling score order, and falls back to in-order
 * letter matching. The index fills its table in Rebuild, patches it from the mirror's listener
 * callbacks, and drops its cached last query on every change. Search reuses that cache when the
 * new query narrows the old one, then cuts and sorts to the limit.
 */
#include "core/object_search_index.h"

#include "core/hvt_soap_proxy.h"

#include <algorithm>

namespace {

constexpr int kIdScore = 1000;
constexpr int kNameExact = 900;
constexpr int kNamePrefix = 800;
constexpr int kIdentExact = 780;
constexpr int kIdentPrefix = 700;
constexpr int kNameWord = 650;
constexpr int kNameInside = 550;
constexpr int kIdentInside = 500;
constexpr int kPathWord = 400;
constexpr int kPathInside = 350;
constexpr int kFuzzyName = 200;
constexpr int kFuzzyPath = 100;
// For example, "pump" in the name "pump 2" is a prefix ending at a space, so it scores 800 + 50 =
// 850.
constexpr int kWholeWordBonus = 50;

// One entry per 16-bit id; this is also the upper bound for ids a term can name.
constexpr size_t kIdCount = 65536;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool wordStartAt(QStringView text, qsizetype pos)
{
    // For example, "b" in "a_b" starts a word, since '_' is neither letter nor digit.
    return pos == 0 || !isWordChar(text[pos - 1]);
}

bool wordEndAt(QStringView text, qsizetype end)
{
    return end >= text.size() || !isWordChar(text[end]);
}

// The first occurrence of term in text that starts a word, -1 when none.
qsizetype wordStartOccurrence(QStringView text, QStringView term, qsizetype from)
{
    // `from` must be a known occurrence (or -1); later ones come from indexOf. For example, "ump"
    // in "dump ump" is skipped at 1 and found at 5.
    for (qsizetype pos = from; pos >= 0; pos = text.indexOf(term, pos + 1))
        if (wordStartAt(text, pos))
            return pos;
    return -1;
}

// The letters of term in order within the concatenation of the parts
// (joined by '\'). Greedy from the left; -1 when they are not all there,
// else 0..99: more when the letters lie close together, start early and
// fall on word starts.
int fuzzyBonus(std::initializer_list<QStringView> parts, QStringView term)
{
    qsizetype t = 0;
    qsizetype offset = 0; // position of the current part's start in the whole
    qsizetype first = -1;
    qsizetype last = -1;
    int gaps = 0;
    int wordStarts = 0;
    bool firstPart = true;
    for (QStringView part : parts) {
        // The separator counts as one position, so a gap across parts includes it.
        if (!firstPart)
            ++offset; // the separator
        firstPart = false;
        // Greedy: each term letter takes the first remaining equal character.
        for (qsizetype i = 0; i < part.size() && t < term.size(); ++i) {
            if (part[i] != term[t])
                continue;
            const qsizetype at = offset + i;
            if (first < 0)
                first = at;
            else
                gaps += int(at - last - 1);
            // Word starts are judged within the part, so each part's first character counts as
            // one.
            if (wordStartAt(part, i))
                ++wordStarts;
            last = at;
            ++t;
        }
        if (t == term.size())
            break;
        offset += part.size();
    }
    if (t < term.size())
        return -1;
    // For example, "tr" in "temperature" finds t at 0 and r at 5, so gaps is 4 and wordStarts is
    // 1, giving 99 - 12 - 0 + 6 = 93. "tmp" gives 102, which is clamped to 99.
    const int bonus = 99 - 3 * gaps - int(first / 4) + 6 * wordStarts;
    return std::clamp(bonus, 0, 99);
}

int parseNumber(QStringView text)
{
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    // Five digits can reach 99999, so the range check below is still needed. For example, "70000"
    // gives -1 and "#42" gives 42.
    if (text.isEmpty() || text.size() > 5)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value < int(kIdCount) ? value : -1;
}

} // namespace

quint64 SearchCharMask(QStringView text)
{
    quint64 mask = 0;
    for (QChar c : text) {
        // Letters get bits 0-25 and digits 26-35; every other character shares one of bits 36-63
        // (for example '\\', 92, gives 36 + 8 = 44). Shared bits can only rule a match out, never
        // confirm one.
        const char16_t u = c.unicode();
        int bit;
        if (u >= 'a' && u <= 'z')
            bit = u - 'a';
        else if (u >= '0' && u <= '9')
            bit = 26 + (u - '0');
        else
            bit = 36 + u % 28;
        mask |= quint64(1) << bit;
    }
    return mask;
}

// ---------------------------------------------------------------- query

TSearchQuery::TSearchQuery(const QString& text)
{
    // The split is at spaces only; trimmed drops other white space, such as a tab, at the ends of
    // each word.
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        fTerms.push_back({trimmed, parseNumber(trimmed), SearchCharMask(trimmed)});
    }
}

bool TSearchQuery::Narrows(const TSearchQuery& wider) const
{
    // An empty wider query never narrows, so the next search does a full scan. For example, "pum
    // ma" narrows "pu", but "pu" does not narrow "pum".
    if (wider.fTerms.empty() || wider.fTerms.size() > fTerms.size())
        return false;
    for (size_t i = 0; i < wider.fTerms.size(); ++i)
        if (!fTerms[i].Text.contains(wider.fTerms[i].Text))
            return false;
    return true;
}

int TSearchQuery::Score(const TSearchText& text, int id) const
{
    const quint64 name = SearchCharMask(text.Name);
    // The mask includes the backslash bit when a path exists, the same rule setMasks keeps, so
    // Score and the index reject on equal masks.
    quint64 all = name | SearchCharMask(text.Ident) | SearchCharMask(text.Path);
    if (!text.Path.isEmpty())
        all |= SearchCharMask(u"\\");
    return score(text, id, all, name);
}

int TSearchQuery::score(const TSearchText& text, int id, quint64 all, quint64 name) const
{
    // An empty query matches nothing.
    if (fTerms.empty())
        return kNoMatch;
    int total = 0;
    for (const TTerm& term : fTerms) {
        const int s = scoreTerm(term, text, id, all, name);
        // One failing term rejects the whole text. Otherwise the scores add: for example, "pump
        // 12" against object 12 named "pump" gives 900 + 1000 = 1900.
        if (s < 0)
            return kNoMatch;
        total += s;
    }
    return total;
}

int TSearchQuery::scoreTerm(const TTerm& term, const TSearchText& text, int id, quint64 allMask,
                            quint64 nameMask) const
{
    // Checked before the masks, since the id's digits need not appear in any text.
    if (term.Number >= 0 && term.Number == id)
        return kIdScore;
    // Letters the texts do not have: no match of any kind.
    if (term.Mask & ~allMask)
        return kNoMatch;
    // When the name lacks some of the term's characters, neither a name substring nor a name fuzzy
    // match is possible, so both are skipped.
    const bool inName = (term.Mask & ~nameMask) == 0;
    const QStringView t(term.Text);
    int best = kNoMatch;

    const QStringView name(text.Name);
    if (const qsizetype pos = inName ? name.indexOf(t) : -1; pos >= 0) {
        if (name.size() == t.size())
            return kNameExact;
        if (pos == 0)
            best = kNamePrefix + (wordEndAt(name, t.size()) ? kWholeWordBonus : 0);
        else if (const qsizetype word = wordStartOccurrence(name, t, pos); word >= 0)
            best = kNameWord + (wordEndAt(name, word + t.size()) ? kWholeWordBonus : 0);
        else
            best = kNameInside;
    }
    // Name results of 800 or more cannot be beaten, since the ident's best is 780.
    if (best >= kIdentExact)
        return best;

    const QStringView ident(text.Ident);
    if (!ident.isEmpty())
        if (const qsizetype pos = ident.indexOf(t); pos >= 0)
            best = std::max(best, ident.size() == t.size() ? kIdentExact
                                  : pos == 0               ? kIdentPrefix
                                                           : kIdentInside);
    // Any name or ident hit is at least 500, above the path's best of 400. So path and fuzzy
    // matching run only when neither contains the term.
    if (best >= kPathWord)
        return best;

    const QStringView path(text.Path);
    if (const qsizetype pos = path.indexOf(t); pos >= 0)
        return wordStartOccurrence(path, t, pos) >= 0 ? kPathWord : kPathInside;

    if (inName)
        if (const int bonus = fuzzyBonus({name}, t); bonus >= 0)
            return kFuzzyName + bonus;
    if (!path.isEmpty())
        if (const int bonus = fuzzyBonus({path, name}, t); bonus >= 0)
            return kFuzzyPath + bonus;
    return kNoMatch;
}

bool SearchRanksBefore(int sa, const TSearchText& a, int sb, const TSearchText& b)
{
    if (sa != sb)
        return sa > sb;
    if (a.Name.size() != b.Name.size())
        return a.Name.size() < b.Name.size();
    if (a.Depth != b.Depth)
        return a.Depth < b.Depth;
    return a.Name < b.Name;
}

// ---------------------------------------------------------------- index

TObjectSearchIndex::TObjectSearchIndex(THVTSOAPProxy& mirror) : fMirror(mirror)
{
    // The table is filled before listening, so callbacks find entries in place.
    Rebuild();
    fMirror.AddChangeListener(this);
}

TObjectSearchIndex::~TObjectSearchIndex()
{
    fMirror.RemoveChangeListener(this);
}

void TObjectSearchIndex::Rebuild()
{
    fLastQuery.reset();
    // Resets every id's entry, not only those of present objects.
    fEntries.assign(kIdCount, TEntry());
    fCount = 0;
    for (const auto& object : fMirror.ObjectList) {
        if (!object)
            continue;
        fEntries[object->ObjectID].Present = true;
        ++fCount;
        // Masks computed here lack paths; the final loop recomputes them.
        setNames(object->ObjectID);
    }
    // Paths from the root down, each parent's once for all its children
    // (the string is shared); objects the root does not reach (a missing
    // parent) start their own walk.
    std::vector<bool> placed(kIdCount, false);
    // A child is taken only when it names this id as parent and is not yet placed, so cycles and
    // duplicate child listings cannot loop.
    auto walk = [&](THVTID top) {
        std::vector<THVTID> stack{top};
        placed[top] = true;
        while (!stack.empty()) {
            const THVTID id = stack.back();
            stack.pop_back();
            const THVTObject* object = fMirror.GetObject(id);
            if (!object)
                continue;
            QString path;
            int depth = 0;
            childPlace(id, path, depth);
            for (THVTID child : object->ChildrenIDs) {
                const THVTObject* c = fMirror.GetObject(child);
                if (!c || placed[child] || c->ParentID != id || child == id)
                    continue;
                placed[child] = true;
                fEntries[child].Text.Path = path;
                fEntries[child].Text.Depth = depth;
                stack.push_back(child);
            }
        }
    };
    if (fEntries[0].Present)
        walk(0);
    // An object the walks have not reached takes its path from its parent's entry, which is empty
    // when that parent is absent. Its subtree is then walked; placed keeps ids from being walked
    // twice.
    for (size_t id = 0; id < kIdCount; ++id)
        if (fEntries[id].Present && !placed[id]) {
            QString path;
            int depth = 0;
            childPlace(fMirror.GetObject(THVTID(id))->ParentID, path, depth);
            fEntries[id].Text.Path = path;
            fEntries[id].Text.Depth = depth;
            walk(THVTID(id));
        }
    // Paths are final only now, so every mask is redone.
    for (size_t id = 0; id < kIdCount; ++id)
        if (fEntries[id].Present)
            setMasks(THVTID(id));
}

void TObjectSearchIndex::setMasks(THVTID id)
{
    TEntry& entry = fEntries[id];
    entry.NameMask = SearchCharMask(entry.Text.Name);
    entry.AllMask = entry.NameMask | SearchCharMask(entry.Text.Ident) | SearchCharMask(entry.Text.Path);
    if (!entry.Text.Path.isEmpty())
        entry.AllMask |= SearchCharMask(u"\\");
}

void TObjectSearchIndex::setNames(THVTID id)
{
    const THVTObject* object = fMirror.GetObject(id);
    if (!object)
        return;
    TSearchText& text = fEntries[id].Text;
    text.Name = object->ObjectName.toLower();
    text.Ident = object->ObjectIdent.toLower();
    setMasks(id);
}

void TObjectSearchIndex::childPlace(THVTID parent, QString& path, int& depth) const
{
    // The root's name is no part of a location.
    if (parent == 0 || !fEntries[parent].Present) {
        path.clear();
        depth = 0;
        return;
    }
    const TSearchText& p = fEntries[parent].Text;
    // For example, a parent with path "plant\hall", name "pump" and depth 2 gives its children
    // path "plant\hall\pump" and depth 3.
    path = p.Path.isEmpty() ? p.Name : p.Path + QLatin1Char('\\') + p.Name;
    depth = p.Depth + 1;
}

void TObjectSearchIndex::placeSubtree(THVTID top)
{
    const THVTObject* object = fMirror.GetObject(top);
    if (!object || !fEntries[top].Present)
        return;
    // A self-parented object is placed as a child of the root, with an empty path.
    childPlace(object->ParentID == top ? THVTID(0) : object->ParentID, fEntries[top].Text.Path,
               fEntries[top].Text.Depth);
    setMasks(top);
    // Bounded: a damaged parent chain must not keep this going.
    std::vector<THVTID> stack{top};
    size_t visits = 0;
    while (!stack.empty() && visits++ < kIdCount) {
        const THVTID id = stack.back();
        stack.pop_back();
        const THVTObject* node = fMirror.GetObject(id);
        if (!node || node->ChildrenIDs.empty())
            continue;
        QString path;
        int depth = 0;
        childPlace(id, path, depth);
        for (THVTID child : node->ChildrenIDs) {
            const THVTObject* c = fMirror.GetObject(child);
            // Skipping top keeps a child list that loops back to the start from re-placing it.
            if (!c || c->ParentID != id || child == id || child == top || !fEntries[child].Present)
                continue;
            fEntries[child].Text.Path = path;
            fEntries[child].Text.Depth = depth;
            setMasks(child);
            stack.push_back(child);
        }
    }
}

void TObjectSearchIndex::objectAdded(THVTID id)
{
    fLastQuery.reset();
    TEntry& entry = fEntries[id];
    // A repeated add for a present id does not count it twice.
    if (!entry.Present)
        ++fCount;
    entry.Present = true;
    setNames(id);
    // Also sets the paths of children the mirror already holds under this id.
    placeSubtree(id);
}

void TObjectSearchIndex::objectRemoved(THVTID id, THVTID)
{
    fLastQuery.reset();
    TEntry& entry = fEntries[id];
    if (entry.Present)
        --fCount;
    // Only this entry is cleared; entries below it are left as they are.
    entry = TEntry();
}

void TObjectSearchIndex::parentChanged(const TMirrorMove& move)
{
    fLastQuery.reset();
    placeSubtree(move.id);
}

void TObjectSearchIndex::objectChanged(THVTID id, TMirrorFields fields)
{
    // Values change all the time and are not searched.
    if (!fEntries[id].Present ||
        !fields.hasAny(TMirrorField::Name | TMirrorField::Ident | TMirrorField::Record))
        return;
    fLastQuery.reset();
    // Record changes refresh name and ident too; only a name change alters the paths below.
    setNames(id);
    // Children joining later are placed when their own parent change comes.
    if (fields.has(TMirrorField::Name))
        placeSubtree(id);
}

const TSearchText* TObjectSearchIndex::Entry(THVTID id) const
{
    return fEntries[id].Present ? &fEntries[id].Text : nullptr;
}

std::vector<TSearchHit> TObjectSearchIndex::Search(const TSearchQuery& query, size_t limit) const
{
    std::vector<TSearchHit> hits;
    if (query.isEmpty() || limit == 0)
        return hits;
    // Score, name length and depth packed into one number, made while the
    // entry is at hand: the cut below compares numbers only.
    struct TCandidate
    {
        quint64 Key;
        TSearchHit Hit;
    };
    std::vector<TCandidate> found;
    auto consider = [&](THVTID id) {
        const TEntry& entry = fEntries[id];
        if (!entry.Present)
            return;
        const int score = query.score(entry.Text, int(id), entry.AllMask, entry.NameMask);
        if (score < 0)
            return;
        // A higher key ranks higher. For example, score 850 with a 5-character name at depth 2
        // gives 850<<32 | 65530<<16 | 65533.
        const quint64 key = (quint64(quint32(score)) << 32) |
                            (quint64(0xFFFF - std::min<qsizetype>(entry.Text.Name.size(), 0xFFFF)) << 16) |
                            quint64(0xFFFF - std::clamp(entry.Text.Depth, 0, 0xFFFF));
        found.push_back({key, {id, score}});
    };
    // Only ids matched last time can match a narrower query's text.
    if (fLastQuery && query.Narrows(*fLastQuery)) {
        // A match of a term is a match of any part of it, except for the
        // id a number names: those ids are looked at on their own.
        for (THVTID id : fLastMatches)
            consider(id);
        for (const TSearchQuery::TTerm& term : query.fTerms)
            if (term.Number >= 0 &&
                !std::binary_search(fLastMatches.begin(), fLastMatches.end(), THVTID(term.Number)) &&
                std::none_of(found.begin(), found.end(),
                             [&](const TCandidate& c) { return c.Hit.Id == THVTID(term.Number); }))
                consider(THVTID(term.Number));
    } else {
        found.reserve(fCount);
        for (size_t id = 0; id < kIdCount; ++id)
            consider(THVTID(id));
    }
    // The cache is stored after a full scan too; fLastMatches is sorted for the binary_search
    // above.
    fLastQuery = std::make_unique<TSearchQuery>(query);
    fLastMatches.clear();
    fLastMatches.reserve(found.size());
    for (const TCandidate& c : found)
        fLastMatches.push_back(c.Hit.Id);
    std::sort(fLastMatches.begin(), fLastMatches.end());

    // For example, with limit 20 and 100 found, nth_element places the 20 best keys first. The
    // partition then keeps only the rest that tie the 20th key, because the key cannot order equal
    // names or ids.
    if (found.size() > limit) {
        auto higher = [](const TCandidate& a, const TCandidate& b) { return a.Key > b.Key; };
        std::nth_element(found.begin(), found.begin() + qsizetype(limit - 1), found.end(), higher);
        const quint64 cut = found[limit - 1].Key;
        // Everything above the cut and all rows with the cut's key: their
        // names and ids decide which of them make it.
        auto tail = std::partition(found.begin() + qsizetype(limit), found.end(),
                                   [cut](const TCandidate& c) { return c.Key == cut; });
        found.erase(tail, found.end());
    }
    hits.reserve(found.size());
    for (const TCandidate& c : found)
        hits.push_back(c.Hit);
    // Calling SearchRanksBefore both ways detects a full tie, which the lower id then decides.
    std::sort(hits.begin(), hits.end(), [this](const TSearchHit& a, const TSearchHit& b) {
        const TSearchText& ta = fEntries[a.Id].Text;
        const TSearchText& tb = fEntries[b.Id].Text;
        if (SearchRanksBefore(a.Score, ta, b.Score, tb))
            return true;
        if (SearchRanksBefore(b.Score, tb, a.Score, ta))
            return false;
        return a.Id < b.Id;
    });
    // Ties kept at the cut may exceed the limit until here.
    if (hits.size() > limit)
        hits.resize(limit);
    return hits;
}
