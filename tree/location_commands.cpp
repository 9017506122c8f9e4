/*
 * Runs the location tree's object commands: add, delete, copy/cut/link marking and paste,
 * duplicate or link into a picked target, execute, sort, reference search and drag-and-drop. Each
 * command reads the selection from fView, asks questions through MessageDlg, looks objects up
 * through HVTProxy() and changes them with the HVT_ and UC_ calls. MarkSelection leaves ids and an
 * action in fTreeActionIDs and fTreeAction for Paste to use later. CanDropOn caches a
 * compatibility answer in fCompatKey and fCompatible, and DropObjects clears that cache.
 * Selections are turned into ids before any dialog, since dialogs run the event loop and the tree
 * may change meanwhile.
 */
#include "tree/location_commands.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "tree/object_references.h"
#include "tree/sort_objects.h"
#include "tree/view_locations.h"
#include "viewkit/busy.h"
#include "viewkit/console_context.h"
#include "viewkit/main_interface.h"
#include "viewkit/message_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

// True only for an instance whose module type is core, I/O, splitter or configurator. An id the
// proxy does not know counts as not grouped.
bool isGroupedInstance(THVTID id)
{
    const THVTInstance* inst = HVTProxy()->GetInstance(id);
    if (!inst)
        return false;
    const THVTModuleType t = inst->ModuleInfo.ModuleType;
    return t == mtCore || t == mtIO || t == mtSplitter || t == mtConfigurator;
}

} // namespace

// The first selected node's id becomes the parent for the add view, or 0 when nothing is selected.
void TLocationCommands::AddObject(THVTObjectType kind)
{
    IMainInterface* main = MainInterface();
    if (!main)
        return;
    const auto nodes = fView.selectedNodes();
    TLocationNode* first = nodes.empty() ? nullptr : nodes.front();
    const THVTID parent = first ? first->id : 0;
    switch (kind) {
    case otCategory:
        main->CreateAddCategoryView(parent);
        break;
    case otVariable:
        main->CreateAddVariableView(parent);
        break;
    case otScript:
        main->CreateAddScriptView(parent);
        break;
    case otMedia:
        main->CreateAddMediaView(parent, mtImage, false);
        break;
    case otLink:
        main->CreateAddLinkView(parent, 0);
        break;
    case otEvent:
        // An event needs a first node that is not a group and names an object the proxy knows;
        // otherwise Fail is called with the message.
        if (!first || first->isGroup() || !HVTProxy()->GetObject(first->id))
            Fail(tr("Object cannot have an event"));
        main->CreateAddEventView(etTrigger, first->id, false);
        break;
    // Selecting one of the four group nodes sends a filter label and parent 0 instead. For
    // example, the I/O group sends "(I/O)" and 0, while an ordinary node sends its own id and an
    // empty filter.
    case otInstance: {
        QString filter;
        if (first) {
            switch (first->group) {
            case TNodeGroup::Core:
                filter = tr("(Core)");
                break;
            case TNodeGroup::IO:
                filter = tr("(I/O)");
                break;
            case TNodeGroup::Splitter:
                filter = tr("(Splitter)");
                break;
            case TNodeGroup::Configurator:
                filter = tr("(Configurator)");
                break;
            default:
                break;
            }
        }
        main->CreateAddInstanceView(filter.isEmpty() ? parent : 0, filter);
        break;
    }
    }
}

// This is a post-order walk. Each stack entry holds a node and the index of its next child, and a
// node is emitted once all its children are done. For example, top A with child B, which has child
// C, appends C and then B; A itself and group nodes are left out.
void TLocationCommands::collectSubtree(const TLocationNode* top, std::vector<THVTID>& out)
{
    // Each child's own subtree before the child, in node order. A loop, not
    // recursion: the depth comes from the server's data.
    std::vector<std::pair<const TLocationNode*, size_t>> stack{{top, 0}};
    while (!stack.empty()) {
        // The reference into stack.back() is used only before emplace_back, because the push may
        // reallocate the vector and leave the reference dangling.
        auto& [node, next] = stack.back();
        if (next < node->children.size()) {
            const TLocationNode* child = node->children[next++].get();
            stack.emplace_back(child, 0);
            continue;
        }
        const TLocationNode* done = node;
        stack.pop_back();
        if (done != top && !done->isGroup())
            out.push_back(done->id);
    }
}

// Chooses the delete call by the object's type. An id the proxy no longer knows is skipped, which
// matters when an earlier delete has already removed it with its parent.
void TLocationCommands::deleteObject(THVTID id)
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    if (!o)
        return;
    switch (o->ObjectType) {
    case otCategory:
        HVT_DeleteCategory(id);
        break;
    case otInstance:
        HVT_DeleteInstance(id);
        break;
    case otVariable:
        HVT_DeleteVariable(id);
        break;
    case otScript:
        HVT_DeleteScript(id, false);
        break;
    case otEvent:
        HVT_DeleteEvent(id);
        break;
    case otMedia:
        HVT_DeleteMedia(id, false);
        break;
    case otLink:
        HVT_DeleteLink(id);
        break;
    }
}

void TLocationCommands::DeleteSelected(bool askSingle)
{
    // Everything about the selection is read before the first question: the
    // boxes run the event loop, and messages may change the tree meanwhile.
    const auto nodes = fView.selectedNodes();
    if (nodes.empty()) {
        MessageDlg(tr("No object selected!"), TMsgDlgType::Information, QMessageBox::Ok, &fView);
        return;
    }
    std::vector<THVTID> ids;
    // Duplicate ids from several nodes showing the same object are dropped, keeping the first
    // order.
    for (const TLocationNode* n : nodes)
        if (std::find(ids.begin(), ids.end(), n->id) == ids.end())
            ids.push_back(n->id);
    // Group nodes stand for the root as well.
    const bool root =
        std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) { return n->id == 0; });
    const bool statusVariable = std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) {
        const THVTObject* o = HVTProxy()->GetObject(n->id);
        return o && o->ObjectType == otVariable && o->ObjectIsReadOnly;
    });
    // The child check uses the tree as it is shown now, not the server's child lists.
    const bool children =
        std::any_of(nodes.begin(), nodes.end(), [](const TLocationNode* n) { return !n->children.empty(); });
    const size_t count = nodes.size();

    // Return and Escape both keep the objects.
    auto yes = [this](const QString& text) {
        return MessageDlg(text, TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, &fView,
                          QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    // Several selected objects always get one question; a single object is asked about only when
    // askSingle is set. The root refusal comes after that first question.
    if (count > 1) {
        if (!yes(tr("You have selected more than one object. Continue?")))
            return;
    } else if (askSingle && !yes(tr("Do you really want to delete this object?"))) {
        return;
    }
    if (root) {
        MessageDlg(tr("Cannot delete root!"), TMsgDlgType::Information, QMessageBox::Ok, &fView);
        return;
    }
    if (statusVariable && !yes(tr("Deleting status variables is not recommended. Those variables will be "
                                  "recreated on each Halvetra startup. Continue?")))
        return;
    if (children && !yes(tr("Selected objects have child objects, which will be deleted aswell. Continue?")))
        return;

    // The order is fixed before the first call: each subtree as shown now,
    // deepest first, the selected object last.
    std::vector<THVTID> order;
    // For each selected id still in the model, its subtree is added deepest first and then the id
    // itself. An id already placed by an earlier selected ancestor's subtree is skipped here.
    for (THVTID id : ids) {
        const TLocationNode* n = fView.model()->nodeOf(id);
        if (!n || std::find(order.begin(), order.end(), id) != order.end())
            continue;
        collectSubtree(n, order);
        order.push_back(id);
    }
    fView.tree()->selectionModel()->clearSelection();
    std::vector<THVTID> done;
    for (THVTID id : order) {
        // If a child was selected before its ancestor, the ancestor's subtree adds it again, so
        // done keeps each id to one delete call. For example, selecting B and then its parent A
        // gives B, C?, B, A, and the second B is skipped.
        if (std::find(done.begin(), done.end(), id) != done.end())
            continue;
        done.push_back(id);
        deleteObject(id);
    }
}

void TLocationCommands::MarkSelection(TTreeAction action)
{
    const auto nodes = fView.selectedNodes();
    // Cut and link with no selection keep the previous marks. Copy with no selection clears them,
    // which ends in taNone.
    if ((action == taCut || action == taLink) && nodes.empty())
        return;
    fTreeActionIDs.clear();
    for (const TLocationNode* n : nodes)
        fTreeActionIDs.push_back(n->id);
    fTreeAction = action;
    for (THVTID id : fTreeActionIDs) {
        // The root id, which group nodes also carry, voids the whole mark before Fail is called.
        if (id == 0) {
            fTreeActionIDs.clear();
            fTreeAction = taNone;
            Fail(tr("Cannot copy/cut/duplicate special categories"));
        }
        // A grouped instance clears every mark without a message, so the action falls back to
        // taNone below.
        if (isGroupedInstance(id)) {
            fTreeActionIDs.clear();
            break;
        }
    }
    if (fTreeActionIDs.empty())
        fTreeAction = taNone;
}

// Walks parent links through the proxy until it reaches object id 0 or a missing object. The guard
// caps the walk at 65536 steps, so a parent cycle in server data still ends. Returns true when any
// parent on the way equals ancestor.
bool TLocationCommands::objectBelow(THVTID id, THVTID ancestor) const
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    for (int guard = 0; o && o->ObjectID != 0 && guard < 65536; ++guard) {
        if (o->ParentID == ancestor)
            return true;
        o = HVTProxy()->GetObject(o->ParentID);
    }
    return false;
}

// Keeps only the ids with no other listed id above them. For example, {A, B} with B under A gives
// {A}, so B moves with A and is not reparented on its own.
std::vector<THVTID> TLocationCommands::topmost(const std::vector<THVTID>& ids) const
{
    std::vector<THVTID> out;
    for (THVTID id : ids)
        if (std::none_of(ids.begin(), ids.end(),
                         [&](THVTID other) { return other != id && objectBelow(id, other); }))
            out.push_back(id);
    return out;
}

void TLocationCommands::duplicateInto(THVTID id, THVTID newParent)
{
    const THVTObject* o = HVTProxy()->GetObject(id);
    if (!o)
        return;
    bool recursive = false;
    // Recursion is offered only if some child has an empty ObjectIdent. Otherwise the duplicate is
    // made without children, and the question's default is No.
    const bool plainChild = std::any_of(o->ChildrenIDs.begin(), o->ChildrenIDs.end(), [](THVTID c) {
        const THVTObject* child = HVTProxy()->GetObject(c);
        return child && child->ObjectIdent.isEmpty();
    });
    if (plainChild)
        recursive = MessageDlg(tr("Selected object has child objects. Do you want to duplicate recursively?"),
                               TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, &fView,
                               QMessageBox::No) == QMessageBox::Yes;
    UC_DuplicateObject(CoreModuleIDs().UtilsControlID, id, newParent, recursive);
}

// The link is named after its target, or gets an empty name if the target is unknown. It is
// created first, then given its target, parent and name.
void TLocationCommands::createLink(THVTID target, THVTID parent)
{
    const THVTObject* o = HVTProxy()->GetObject(target);
    const QString name = o ? o->ObjectName : QString();
    const int link = HVT_CreateLink();
    HVT_SetLinkTargetID(link, target);
    HVT_SetParent(link, parent);
    HVT_SetName(link, name);
}

void TLocationCommands::Paste()
{
    if (fTreeAction == taNone || fTreeActionIDs.empty())
        return;
    const auto nodes = fView.selectedNodes();
    if (nodes.empty())
        return;
    const THVTID target = nodes.front()->id;
    // The marks are copied because duplicateInto may show a box that runs the event loop, during
    // which MarkSelection could replace fTreeActionIDs.
    const std::vector<THVTID> marks = fTreeActionIDs;
    switch (fTreeAction) {
    case taCopy: {
        TStatusGuard busy;
        for (THVTID id : marks) {
            THVTID parent = target;
            // Copying an object onto itself puts the duplicate beside it, under the object's
            // parent.
            if (id == target)
                if (const THVTObject* o = HVTProxy()->GetObject(target))
                    parent = o->ParentID;
            duplicateInto(id, parent);
        }
        break;
    }
    case taCut: {
        // Cutting onto a link does nothing and shows no message.
        if (const THVTObject* t = HVTProxy()->GetObject(target); t && t->ObjectType == otLink)
            return;
        // Every mark is checked before the first HVT_SetParent. A mark equal to the target, or one
        // the target lies below, leads to Fail.
        for (THVTID id : marks) {
            if (id == target)
                Fail(tr("Cannot assign self as a parent object"));
            if (objectBelow(target, id))
                Fail(tr("Cannot assign a parent object to his child"));
        }
        TStatusGuard busy;
        for (THVTID id : topmost(marks))
            HVT_SetParent(id, target);
        break;
    }
    case taLink: {
        TStatusGuard busy;
        for (THVTID id : marks)
            createLink(id, target);
        break;
    }
    case taNone:
        break;
    }
}

void TLocationCommands::applyToPickedTarget(const std::function<void(THVTID id, THVTID target)>& apply)
{
    // Ids, not nodes: the picker runs the event loop.
    std::vector<THVTID> ids;
    for (const TLocationNode* n : fView.selectedNodes())
        ids.push_back(n->id);
    if (ids.empty() || !MainInterface())
        return;
    // The picker starts at fView.fSelected and writes the pick back there. If the picker is
    // cancelled, nothing is applied. Every selected id goes to the same target.
    THVTID picked = fView.fSelected;
    if (!MainInterface()->CreateSelectTree(TObjectTypes{}, TVarTypes{}, picked))
        return;
    fView.fSelected = picked;
    for (THVTID id : ids)
        apply(id, picked);
}

void TLocationCommands::DuplicateSelected()
{
    applyToPickedTarget([this](THVTID id, THVTID target) { duplicateInto(id, target); });
}

void TLocationCommands::LinkSelected()
{
    applyToPickedTarget([this](THVTID id, THVTID target) { createLink(id, target); });
}

void TLocationCommands::CopyObjectIDs()
{
    QStringList lines;
    for (const TLocationNode* n : fView.selectedNodes()) {
        QString path;
        try {
            // When the location lookup throws, the exception text takes the place of the path.
            path = HVTProxy()->GetLocation(n->id);
        } catch (const std::exception& e) {
            path = QString::fromUtf8(e.what());
        }
        path.remove(QStringLiteral("]*/"));
        lines << QString::number(n->id) + QLatin1Char(' ') + QStringLiteral("/*[") + path +
                     QStringLiteral("]*/");
    }
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral(",\r\n")));
}

void TLocationCommands::ExecuteSelected()
{
    // Only a single selected, non-group node is executed; the object type then picks the view or
    // action.
    TLocationNode* node = fView.singleSelected();
    if (!node || node->isGroup())
        return;
    const THVTObject* o = HVTProxy()->GetObject(node->id);
    if (!o || !MainInterface())
        return;
    switch (o->ObjectType) {
    case otInstance:
        MainInterface()->CreateExecuteInstanceView(node->id);
        break;
    case otVariable:
        MainInterface()->CreateExecuteVariableView(node->id);
        break;
    case otScript: {
        QString output;
        {
            // The busy guard ends before the output box appears. The script runs to completion
            // with SENDER set to "Execute".
            TStatusGuard busy;
            output = HVT_RunScriptWaitEx(node->id, nlohmann::json{{"SENDER", "Execute"}});
        }
        if (!output.trimmed().isEmpty()) {
            // Anything shaped like a tag is stripped before the output is shown, and output that
            // is blank after trimming shows no box at all.
            static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
            output.remove(tags);
            ShowMessage(output, &fView);
        }
        break;
    }
    case otLink:
        // A link focuses its target's node only if that node is in the model.
        if (const THVTLink* l = HVTProxy()->GetLink(node->id))
            if (TLocationNode* target = fView.model()->nodeOf(l->TargetID))
                fView.focusNode(target);
        break;
    default:
        break;
    }
}

void TLocationCommands::SortSelected()
{
    const auto nodes = fView.selectedNodes();
    if (nodes.empty())
        return;
    std::vector<THVTID> siblings;
    // The dialog gets the first selected node's siblings, skipping group nodes and ids the proxy
    // does not know.
    for (const auto& c : nodes.front()->parent->children)
        if (!c->isGroup() && HVTProxy()->GetObject(c->id))
            siblings.push_back(c->id);
    TfrmSortObjects dialog(siblings, &fView);
    ExecModal(dialog);
}

void TLocationCommands::SearchReferences()
{
    TLocationNode* node = fView.singleSelected();
    if (!node || node->isGroup())
        return;
    int line = 0;
    // A result of 0 means nothing was picked. The found object is focused only if RevealFiltered
    // can make it visible.
    const THVTID picked = SearchObjectReferences(&fView, node->id, line);
    if (picked == 0)
        return;
    TLocationNode* target = fView.model()->nodeOf(picked);
    if (!target || !RevealFiltered(target))
        return;
    fView.focusNode(target);
    fView.tree()->setFocus();
}

bool TLocationCommands::RevealFiltered(TLocationNode* target)
{
    TLocationModel* model = fView.model();
    // The object counts as hidden when it or any ancestor below the root node has shown set to
    // false.
    const auto hidden = [&] {
        for (const TLocationNode* n = target; n && n != model->rootNode(); n = n->parent)
            if (!n->shown)
                return true;
        return false;
    };
    if (!hidden())
        return true;
    // The kinds whose filter items hide the object or one of its ancestors.
    std::vector<int> kinds;
    // Collects, without repeats, the object types whose kind filter rejects the target or one of
    // its ancestors. One question then covers all of them.
    for (const TLocationNode* n = target; n && n != model->rootNode(); n = n->parent) {
        const THVTObject* o = n->isGroup() ? nullptr : HVTProxy()->GetObject(n->id);
        if (o && !model->passesKindFilter(n->id) &&
            std::find(kinds.begin(), kinds.end(), int(o->ObjectType)) == kinds.end())
            kinds.push_back(int(o->ObjectType));
    }
    if (!kinds.empty()) {
        QStringList names;
        for (int kind : kinds)
            names << fView.fFilterActions[size_t(kind)]->text();
        if (MessageDlg(
                tr("Your current filter (%1) hides the desired object. Do you want to show these objects "
                   "to properly highlight the object?")
                    .arg(names.join(QStringLiteral(", "))),
                TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, &fView,
                QMessageBox::No) != QMessageBox::Yes)
            return false;
        for (int kind : kinds)
            fView.fFilterActions[size_t(kind)]->setChecked(true);
        fView.ApplyFilters();
        if (!hidden())
            return true;
    }
    // The quick filter is offered only if the kind filters were not the cause or did not help.
    // Declining either question returns false.
    if (fView.actQuickFilter->isChecked()) {
        if (MessageDlg(
                tr("Your current quick filter hides the desired object. Do you want to disable the quick "
                   "filter to properly highlight the object?"),
                TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No, &fView,
                QMessageBox::No) != QMessageBox::Yes)
            return false;
        fView.actQuickFilter->setChecked(false);
        fView.ApplyFilters();
    }
    return !hidden();
}

bool TLocationCommands::CanDropOn(const std::vector<THVTID>& ids, const TLocationNode* target)
{
    // Drops are allowed only in the default tree mode and outside the list view. A link, or an
    // object the proxy does not know, never takes a drop.
    if (ids.empty() || !target || fView.fTreeMode != tmDefault || fView.fTreeView == tvList)
        return false;
    const THVTObject* t = HVTProxy()->GetObject(target->id);
    if (!t || t->ObjectType == otLink)
        return false;
    for (THVTID id : ids) {
        const TLocationNode* dragged = fView.model()->nodeOf(id);
        // A node cannot be dropped on itself or on its own descendant, judged by the model's
        // current tree.
        if (dragged && (dragged == target || fView.model()->isBelow(target, dragged)))
            return false;
    }
    // In the physical view, the server is asked whether the first dragged id fits the target. The
    // answer is cached per (first id, target) pair, so repeated drag-move events do not repeat the
    // call. fCompatible is set to false before the call, so if the call throws, that pair reads
    // false afterwards.
    if (fView.fTreeView == tvPhysical && target->id != 0) {
        const std::pair<int, int> key{ids.front(), target->id};
        if (key != fCompatKey) {
            fCompatKey = key;
            fCompatible = false;
            fCompatible = HVT_IsInstanceCompatible(ids.front(), target->id);
        }
        return fCompatible;
    }
    return true;
}

void TLocationCommands::DropObjects(const std::vector<THVTID>& ids, const TLocationNode* target)
{
    // Clearing the cache makes the next drag ask the server again.
    fCompatKey = {-1, -1};
    const THVTID targetID = target->id;
    if (fView.fTreeView == tvLogical) {
        for (THVTID id : topmost(ids))
            HVT_SetParent(id, targetID);
    } else if (fView.fTreeView == tvPhysical) {
        for (THVTID id : ids) {
            const THVTInstance* inst = HVTProxy()->GetInstance(id);
            if (!inst)
                continue;
            // Dropping on id 0 only disconnects the instance. Otherwise an existing connection is
            // dropped first and the new one is made. Ids that are not instances are skipped.
            if (targetID == 0) {
                HVT_DisconnectInstance(id);
                continue;
            }
            if (inst->ConnectionID != 0)
                HVT_DisconnectInstance(id);
            HVT_ConnectInstance(id, targetID);
        }
    }
}
