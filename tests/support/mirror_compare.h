// Two mirrors compared field by field, for tests that check that a mirror
// kept by messages (or brought up to date by a re-sync) equals a fresh load.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <gtest/gtest.h>

#include <QSet>

#include <set>

namespace mirror_compare {

inline std::set<THVTID> asSet(const THVTIDs& ids)
{
    return {ids.begin(), ids.end()};
}

// Two invalid variants are equal, and an invalid variant never equals a valid one. Valid ones must
// also share a type id, so values of different types count as different even where == alone would
// accept them.
inline bool sameVariant(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || (a.typeId() == b.typeId() && a == b));
}

// Every field of every record; children and profiles as sets (their order
// carries no meaning).
inline void expectSameMirror(const THVTSOAPProxy& a, const THVTSOAPProxy& b)
{
    // Stops here if the object id sets differ. The loop below dereferences a's object for each of
    // b's ids without a null check.
    ASSERT_EQ(asSet(a.GetObjectList()), asSet(b.GetObjectList()));
    for (THVTID id : b.GetObjectList()) {
        SCOPED_TRACE("object " + std::to_string(id));
        const THVTObject *x = a.GetObject(id), *y = b.GetObject(id);
        EXPECT_EQ(x->ParentID, y->ParentID);
        EXPECT_EQ(x->ObjectType, y->ObjectType);
        EXPECT_EQ(x->ObjectIdent, y->ObjectIdent);
        EXPECT_EQ(x->ObjectName, y->ObjectName);
        EXPECT_EQ(x->ObjectInfo, y->ObjectInfo);
        EXPECT_EQ(x->ObjectIcon, y->ObjectIcon);
        EXPECT_EQ(x->ObjectSummary, y->ObjectSummary);
        EXPECT_EQ(x->ObjectPosition, y->ObjectPosition);
        EXPECT_EQ(x->ObjectIsHidden, y->ObjectIsHidden);
        EXPECT_EQ(x->ObjectIsDisabled, y->ObjectIsDisabled);
        EXPECT_EQ(x->ObjectIsReadOnly, y->ObjectIsReadOnly);
        // Comparing as sets ignores order. The size check that follows catches a child listed
        // twice, which the set would hide.
        EXPECT_EQ(asSet(x->ChildrenIDs), asSet(y->ChildrenIDs));
        EXPECT_EQ(x->ChildrenIDs.size(), y->ChildrenIDs.size()) << "a child listed twice";
        // Kind-specific records are checked only where b has one. A record kind present in a but
        // absent in b is not compared.
        if (const THVTInstance* j = b.GetInstance(id)) {
            const THVTInstance* i = a.GetInstance(id);
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(i->ConnectionID, j->ConnectionID);
            EXPECT_EQ(i->InstanceStatus, j->InstanceStatus);
            EXPECT_EQ(i->ModuleInfo.ModuleID, j->ModuleInfo.ModuleID);
            EXPECT_EQ(i->ModuleInfo.ModuleName, j->ModuleInfo.ModuleName);
            EXPECT_EQ(i->ModuleInfo.ModuleType, j->ModuleInfo.ModuleType);
        }
        if (const THVTVariable* w = b.GetVariable(id)) {
            const THVTVariable* v = a.GetVariable(id);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->VariableValue.ValueType, w->VariableValue.ValueType);
            EXPECT_EQ(v->VariableValue.ValueBoolean, w->VariableValue.ValueBoolean);
            EXPECT_EQ(v->VariableValue.ValueInteger, w->VariableValue.ValueInteger);
            EXPECT_EQ(v->VariableValue.ValueFloat, w->VariableValue.ValueFloat);
            EXPECT_EQ(v->VariableValue.ValueString, w->VariableValue.ValueString);
            EXPECT_EQ(v->VariableUpdated, w->VariableUpdated);
            EXPECT_EQ(v->VariableChanged, w->VariableChanged);
            EXPECT_EQ(v->VariableProfile, w->VariableProfile);
            EXPECT_EQ(v->VariableCustomProfile, w->VariableCustomProfile);
            EXPECT_EQ(v->VariableAction, w->VariableAction);
            EXPECT_EQ(v->VariableCustomAction, w->VariableCustomAction);
            EXPECT_EQ(v->VariableIsLocked, w->VariableIsLocked);
        }
        if (const THVTScript* t = b.GetScript(id)) {
            const THVTScript* s = a.GetScript(id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->ScriptType, t->ScriptType);
            EXPECT_EQ(s->ScriptFile, t->ScriptFile);
            EXPECT_EQ(s->IsBroken, t->IsBroken);
            EXPECT_EQ(s->LastExecute, t->LastExecute);
        }
        if (const THVTEvent* f = b.GetEvent(id)) {
            const THVTEvent* e = a.GetEvent(id);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->EventType, f->EventType);
            EXPECT_EQ(e->EventActive, f->EventActive);
            EXPECT_EQ(e->EventLimit, f->EventLimit);
            EXPECT_EQ(e->EventScript, f->EventScript);
            EXPECT_EQ(e->TriggerType, f->TriggerType);
            EXPECT_EQ(e->TriggerVariableID, f->TriggerVariableID);
            // Trigger values go through sameVariant, so a type mismatch counts as a difference.
            EXPECT_TRUE(sameVariant(e->TriggerValue, f->TriggerValue));
            EXPECT_EQ(e->TriggerSubsequentExecution, f->TriggerSubsequentExecution);
            EXPECT_EQ(e->CyclicDateType, f->CyclicDateType);
            EXPECT_EQ(e->CyclicDateValue, f->CyclicDateValue);
            EXPECT_EQ(e->CyclicTimeType, f->CyclicTimeType);
            EXPECT_EQ(e->CyclicTimeValue, f->CyclicTimeValue);
            // From these composite fields only the hour and the year are compared.
            EXPECT_EQ(e->CyclicTimeFrom.Hour, f->CyclicTimeFrom.Hour);
            EXPECT_EQ(e->CyclicDateTo.Year, f->CyclicDateTo.Year);
            EXPECT_EQ(e->LastRun, f->LastRun);
            EXPECT_EQ(e->NextRun, f->NextRun);
            // Counts are asserted before indexing, so the loops never read past the shorter list.
            ASSERT_EQ(e->EventConditions.size(), f->EventConditions.size());
            for (size_t c = 0; c < e->EventConditions.size(); ++c) {
                const auto &p = e->EventConditions[c], &q = f->EventConditions[c];
                EXPECT_EQ(p.ID, q.ID);
                EXPECT_EQ(p.ParentID, q.ParentID);
                EXPECT_EQ(p.Operation, q.Operation);
                ASSERT_EQ(p.VariableRules.size(), q.VariableRules.size());
                for (size_t r = 0; r < p.VariableRules.size(); ++r) {
                    EXPECT_EQ(p.VariableRules[r].VariableID, q.VariableRules[r].VariableID);
                    EXPECT_TRUE(sameVariant(p.VariableRules[r].Value, q.VariableRules[r].Value));
                }
                // Date and time rules are compared by count only, not by content.
                EXPECT_EQ(p.DateRules.size(), q.DateRules.size());
                EXPECT_EQ(p.TimeRules.size(), q.TimeRules.size());
            }
            ASSERT_EQ(e->ScheduleActions.size(), f->ScheduleActions.size());
            for (size_t i = 0; i < e->ScheduleActions.size(); ++i) {
                EXPECT_EQ(e->ScheduleActions[i].ID, f->ScheduleActions[i].ID);
                EXPECT_EQ(e->ScheduleActions[i].Name, f->ScheduleActions[i].Name);
            }
            ASSERT_EQ(e->ScheduleGroups.size(), f->ScheduleGroups.size());
            for (size_t i = 0; i < e->ScheduleGroups.size(); ++i) {
                EXPECT_EQ(e->ScheduleGroups[i].Days, f->ScheduleGroups[i].Days);
                // Schedule points are compared by count only.
                EXPECT_EQ(e->ScheduleGroups[i].Points.size(), f->ScheduleGroups[i].Points.size());
            }
        }
        if (const THVTMedia* n = b.GetMedia(id)) {
            const THVTMedia* m = a.GetMedia(id);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->MediaType, n->MediaType);
            EXPECT_EQ(m->MediaFile, n->MediaFile);
            EXPECT_EQ(m->MediaCRC, n->MediaCRC);
            EXPECT_EQ(m->MediaSize, n->MediaSize);
            EXPECT_EQ(m->IsAvailable, n->IsAvailable);
            EXPECT_EQ(m->LastUpdate, n->LastUpdate);
        }
        if (const THVTLink* k = b.GetLink(id)) {
            // Only the link target is compared.
            ASSERT_NE(a.GetLink(id), nullptr);
            EXPECT_EQ(a.GetLink(id)->TargetID, k->TargetID);
        }
    }
    const QStringList names = b.GetVariableProfiles();
    const QStringList mine = a.GetVariableProfiles();
    // The profile names must match as sets. q comes from b's own names, and p is asserted non-null
    // before use.
    EXPECT_EQ(QSet<QString>(mine.begin(), mine.end()), QSet<QString>(names.begin(), names.end()));
    for (const QString& name : names) {
        SCOPED_TRACE("profile " + name.toStdString());
        const THVTVarProfile *p = a.GetVariableProfile(name), *q = b.GetVariableProfile(name);
        // Stops this profile's checks if a lacks a profile that b has.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ProfileType, q->ProfileType);
        EXPECT_EQ(p->Prefix, q->Prefix);
        EXPECT_EQ(p->Suffix, q->Suffix);
        EXPECT_EQ(p->MinValue, q->MinValue);
        EXPECT_EQ(p->MaxValue, q->MaxValue);
        EXPECT_EQ(p->StepSize, q->StepSize);
        EXPECT_EQ(p->Digits, q->Digits);
        EXPECT_EQ(p->Icon, q->Icon);
        EXPECT_EQ(p->IsReadOnly, q->IsReadOnly);
        // Associations are compared in order, so the same entries in another order count as a
        // difference.
        ASSERT_EQ(p->Associations.size(), q->Associations.size());
        for (size_t i = 0; i < p->Associations.size(); ++i) {
            EXPECT_EQ(p->Associations[i].Value, q->Associations[i].Value);
            EXPECT_EQ(p->Associations[i].Name, q->Associations[i].Name);
            EXPECT_EQ(p->Associations[i].Color, q->Associations[i].Color);
        }
    }
}

} // namespace mirror_compare
