// The location tree's commands on the selected objects: add, delete, mark and
// paste (copy, cut, link), duplicate and link through the object picker,
// execute, sort, copy object ids, search references and the server side of
// drag and drop. Each ends in server calls; the tree changes only when the
// server's messages come back.
#pragma once

#include "core/hvt_records.h"

#include <QCoreApplication>

#include <functional>
#include <utility>
#include <vector>

class TfrmViewLocations;
struct TLocationNode;

enum TTreeAction : int
{
    taNone,
    taCopy,
    taCut,
    taLink
};

class TLocationCommands
{
    // The texts keep the translation context of the view.
    Q_DECLARE_TR_FUNCTIONS(TfrmViewLocations)

public:
    explicit TLocationCommands(TfrmViewLocations& view) : fView(view) {}

    void AddObject(THVTObjectType kind);
    void DeleteSelected(bool askSingle);
    void MarkSelection(TTreeAction action);
    void Paste();
    void DuplicateSelected();
    void LinkSelected();
    void CopyObjectIDs();
    void ExecuteSelected();
    void SortSelected();
    void SearchReferences();
    // Makes sure the filters show target before it is highlighted: when the
    // kind filter or the quick filter hides it, says so and offers to lift
    // that filter. False when it stays hidden (the user said No).
    bool RevealFiltered(TLocationNode* target);
    bool CanDropOn(const std::vector<THVTID>& ids, const TLocationNode* target);
    void DropObjects(const std::vector<THVTID>& ids, const TLocationNode* target);

    TTreeAction treeAction() const { return fTreeAction; }
    const std::vector<THVTID>& treeActionIDs() const { return fTreeActionIDs; }

private:
    // Asks for a target with the object picker (starting at the last picked
    // object) and applies `apply` to every selected object with it; nothing
    // happens when the picker is cancelled.
    void applyToPickedTarget(const std::function<void(THVTID id, THVTID target)>& apply);
    void deleteObject(THVTID id);
    void duplicateInto(THVTID id, THVTID newParent);
    void createLink(THVTID target, THVTID parent);
    bool objectBelow(THVTID id, THVTID ancestor) const;
    // The ids that are not below another of them.
    std::vector<THVTID> topmost(const std::vector<THVTID>& ids) const;
    static void collectSubtree(const TLocationNode* node, std::vector<THVTID>& out);

    TfrmViewLocations& fView;
    TTreeAction fTreeAction = taNone;
    std::vector<THVTID> fTreeActionIDs;
    // Drop checks ask the server; the answer is kept per dragged/target pair.
    std::pair<int, int> fCompatKey{-1, -1};
    bool fCompatible = false;
};
