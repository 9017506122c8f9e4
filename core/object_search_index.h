// Typing a few letters to find an object or a command: a fuzzy ranking of
// lower-cased texts, and an index of the mirror's objects (name, ident and
// location path, lower-cased once) that the mirror's change events keep
// current, so that a query only scans prepared strings.
#pragma once

#include "core/mirror_listener.h"

#include <QString>

#include <memory>
#include <vector>

class THVTSOAPProxy;

// What the ranking looks at, all lower-cased.
struct TSearchText
{
    QString Name;  // an object's name, a command's title
    QString Ident; // an object's ident, a command's extra words
    QString Path;  // an object's parents joined by '\' (the root left out), a command's group
    int Depth = 0; // how many parents the path names
};

// Which characters a text holds, one bit per letter, digit or group of other
// characters: a term whose bits the text lacks cannot match it in any way, so
// most objects are passed over with one test.
quint64 SearchCharMask(QStringView text);

// A query: the text lower-cased and split at white space; every term must
// match. Ranking, per term, the best of these (higher first):
//   1000  the term is a number (optionally after '#') equal to the object id
//    900  the whole name
//    800  the start of the name (850 when it ends at a word end)
//    780  the whole ident
//    700  the start of the ident
//    650  the start of a word in the name (700 when it is the whole word)
//    550  anywhere in the name
//    500  anywhere in the ident
//    400  the start of a word in the path
//    350  anywhere in the path
//    200+ the letters in order within the name (up to 99 more when they
//         are close together, start early and fall on word starts)
//    100+ the letters in order within the path and name
// The scores of the terms add up. Equal scores go to the shorter name, then
// the shallower path, then the name in code-point order (then, for the
// caller, the lower id).
class TSearchQuery
{
public:
    explicit TSearchQuery(const QString& text);

    bool isEmpty() const { return fTerms.empty(); }
    // True when everything this query matches, the ids its numbers name
    // aside, also matches `wider` (each of its terms lies within this one's
    // term at the same place; this one may have more).
    bool Narrows(const TSearchQuery& wider) const;
    // -1 when some term does not match; id -1 for texts that are no object.
    int Score(const TSearchText& text, int id = -1) const;

    static constexpr int kNoMatch = -1;

private:
    struct TTerm
    {
        QString Text;
        int Number = -1; // the id the term names, -1 when it is no number
        quint64 Mask = 0;
    };
    friend class TObjectSearchIndex;
    // all: SearchCharMask of name, ident and path; name: of the name alone.
    int scoreTerm(const TTerm& term, const TSearchText& text, int id, quint64 all, quint64 name) const;
    int score(const TSearchText& text, int id, quint64 all, quint64 name) const;
    std::vector<TTerm> fTerms;
};

// True when a (with score sa) ranks before b (score sb); false for full ties.
bool SearchRanksBefore(int sa, const TSearchText& a, int sb, const TSearchText& b);

struct TSearchHit
{
    THVTID Id = 0;
    int Score = 0;
};

// The mirror's objects, searchable. Built once from the mirror, then kept
// current by its change events (added, removed, renamed, re-identified,
// moved; a rename or move updates the paths below). Main thread only, like
// the mirror; it must go before the mirror does.
class TObjectSearchIndex : public IMirrorListener
{
public:
    explicit TObjectSearchIndex(THVTSOAPProxy& mirror);
    ~TObjectSearchIndex() override;
    TObjectSearchIndex(const TObjectSearchIndex&) = delete;
    TObjectSearchIndex& operator=(const TObjectSearchIndex&) = delete;

    // The best `limit` matches, best first; none for an empty query.
    std::vector<TSearchHit> Search(const TSearchQuery& query, size_t limit) const;
    // The prepared texts of an object; nullptr when it is not indexed.
    const TSearchText* Entry(THVTID id) const;
    size_t size() const { return fCount; }
    // Builds everything again from the mirror (a new snapshot).
    void Rebuild();

    void objectAdded(THVTID id) override;
    void objectRemoved(THVTID id, THVTID parent) override;
    void parentChanged(const TMirrorMove& move) override;
    void objectChanged(THVTID id, TMirrorFields fields) override;

private:
    struct TEntry
    {
        TSearchText Text;
        quint64 AllMask = 0;  // name, ident and path
        quint64 NameMask = 0; // the name alone
        bool Present = false;
    };
    void setMasks(THVTID id);
    void setNames(THVTID id);
    // The path and depth that children of `parent` get.
    void childPlace(THVTID parent, QString& path, int& depth) const;
    // Sets the path of id from its parent's entry, then of everything below.
    void placeSubtree(THVTID id);

    THVTSOAPProxy& fMirror;
    std::vector<TEntry> fEntries; // by object id
    size_t fCount = 0;
    // Every match of the last query, while no change came in since: the
    // next keystroke usually only adds letters and looks among them alone.
    mutable std::unique_ptr<TSearchQuery> fLastQuery;
    mutable std::vector<THVTID> fLastMatches;
};
