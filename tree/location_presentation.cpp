/*
 * Works out how each location-tree cell looks whenever it is asked: its type picture, status
 * picture, background tint, text colour and tooltip. Every method looks the node's id up in the
 * proxy on each call, so nothing is cached and an object that has gone shows as missing. Group
 * caption nodes have no object and mostly get nothing. foreground() calls background() to learn
 * whether the cell is tinted, then adjusts its chosen colour so it stays readable. Node status,
 * timestamps and chain errors come from the structure's TLocationTexts.
 */
#include "tree/location_presentation.h"

#include "core/hvt_soap_proxy.h"
#include "tree/tree_icons.h"
#include "viewkit/status_colours.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QTimeZone>

#include <algorithm>
#include <climits>

namespace {

// The tree's text colours by meaning, as they are on a light base.
namespace colours {
constexpr QRgb navy = qRgb(0, 0, 128);     // "Core Instances", "Configurator Instances"
constexpr QRgb purple = qRgb(128, 0, 128); // "Media Files"
constexpr QRgb maroon = qRgb(128, 0, 0);   // failed instance, broken script, missing file or target
constexpr QRgb red = qRgb(255, 0, 0);      // instance in error
constexpr QRgb chainError = qRgb(191, 127, 127);
constexpr QRgb noFile = qRgb(0, 128, 0); // script without a file
} // namespace colours

} // namespace

QIcon TLocationPresentation::picture(const TLocationNode* node) const
{
    if (node->isGroup())
        return TreeIcon(imgGroup);
    // A node whose id no longer resolves to an object gets no picture at all.
    const THVTObject* o = proxy()->GetObject(node->id);
    if (!o)
        return {};
    switch (o->ObjectType) {
    case otCategory:
        return TreeIcon(imgCategory);
    case otInstance:
        return TreeIcon(imgInstance);
    case otVariable:
        return TreeIcon(imgVariable);
    case otScript:
        return TreeIcon(imgScript);
    case otEvent:
        // Cyclic and schedule events have their own pictures. Every other event type uses the
        // picture at imgTriggerEvent plus its TriggerType, clamped to 0..4, so a TriggerType of 7
        // gives imgTriggerEvent + 4.
        if (const THVTEvent* e = proxy()->GetEvent(node->id)) {
            if (e->EventType == etCyclic)
                return TreeIcon(imgCyclicEvent);
            if (e->EventType == etSchedule)
                return TreeIcon(imgScheduleEvent);
            return TreeIcon(imgTriggerEvent + std::clamp(int(e->TriggerType), 0, 4));
        }
        // An event object without an event record still gets the first trigger picture.
        return TreeIcon(imgTriggerEvent);
    case otMedia:
        return TreeIcon(imgMedia);
    case otLink:
        return TreeIcon(imgLink);
    }
    return {};
}

QIcon TLocationPresentation::statusPicture(const TLocationNode* node) const
{
    if (node->isGroup())
        return {};
    // The status comes from the texts helper. TNodeStatus::None and group nodes leave the status
    // column without a picture.
    switch (texts().nodeStatus(node->id)) {
    case TNodeStatus::Error:
        return TreeIcon(imgError);
    case TNodeStatus::Inactive:
        return TreeIcon(imgInactive);
    case TNodeStatus::ParentError:
        return TreeIcon(imgParentError);
    case TNodeStatus::ParentInactive:
        return TreeIcon(imgParentInactive);
    case TNodeStatus::None:
        break;
    }
    return {};
}

QVariant TLocationPresentation::background(const TLocationNode* node, int column) const
{
    if (node->isGroup())
        return {};
    // The missing tone marks a node whose object or typed record is not in the proxy.
    const QColor missing = StatusBackground(TStatusTone::Missing);
    const THVTObject* o = proxy()->GetObject(node->id);
    if (!o)
        return missing;
    switch (o->ObjectType) {
    case otCategory:
        return {};
    case otInstance:
        // An object that exists but has no instance record is tinted as missing. Scripts, media
        // and links below follow the same rule.
        return proxy()->GetInstance(node->id) ? QVariant() : QVariant(missing);
    case otVariable: {
        const THVTVariable* v = proxy()->GetVariable(node->id);
        if (!v)
            return missing;
        // The boolean tone is checked before the lock. A locked boolean variable therefore shows
        // its value tone in the value column and the Locked tone in the other columns.
        if (column == colValue && v->VariableValue.ValueType == vtBoolean)
            return StatusBackground(v->VariableValue.ValueBoolean ? TStatusTone::Good : TStatusTone::Error);
        if (v->VariableIsLocked)
            return StatusBackground(TStatusTone::Locked);
        return {};
    }
    case otScript:
        return proxy()->GetScript(node->id) ? QVariant() : QVariant(missing);
    case otEvent: {
        const THVTEvent* e = proxy()->GetEvent(node->id);
        if (!e)
            return missing;
        // An event that is present but inactive is tinted; an active one is not.
        return e->EventActive ? QVariant() : QVariant(StatusBackground(TStatusTone::Inactive));
    }
    case otMedia:
        return proxy()->GetMedia(node->id) ? QVariant() : QVariant(missing);
    case otLink:
        return proxy()->GetLink(node->id) ? QVariant() : QVariant(missing);
    }
    return {};
}

QVariant TLocationPresentation::foreground(const TLocationNode* node, int column) const
{
    // This gray is both a colour and a marker: it is compared by value further down to choose how
    // it is adjusted.
    const QColor gray = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    QColor c;
    // Disallowed objects in select mode are grayed before anything else, which overrides every
    // type colour.
    if (fStructure.selectMode() && !node->isGroup() && !fStructure.isAllowed(node->id)) {
        c = gray;
    } else if (node->isGroup()) {
        // Group captions are coloured only in the logical mode's name column. In all other cases
        // they keep the default colour.
        if (column == colName && fStructure.treeView() == tvLogical) {
            switch (node->group) {
            case TNodeGroup::IO:
            case TNodeGroup::Splitter:
                c = gray;
                break;
            case TNodeGroup::Core:
            case TNodeGroup::Configurator:
                c = QColor(colours::navy);
                break;
            case TNodeGroup::Media:
                c = QColor(colours::purple);
                break;
            default:
                break;
            }
        }
    } else if (const THVTObject* o = proxy()->GetObject(node->id)) {
        if (column == colName) {
            // A hidden object is first grayed, but the type cases below may still replace the gray
            // with a status colour.
            if (o->ObjectIsHidden)
                c = gray;
            switch (o->ObjectType) {
            case otInstance:
                if (const THVTInstance* inst = proxy()->GetInstance(node->id)) {
                    // An instance status equal to the error value gives maroon, and any higher
                    // status gives red. Only when neither applies does an error in the instance's
                    // chain give the chain colour.
                    if (inst->InstanceStatus == HVT_INSTANCE_STATUS_ERROR)
                        c = QColor(colours::maroon);
                    else if (inst->InstanceStatus > HVT_INSTANCE_STATUS_ERROR)
                        c = QColor(colours::red);
                    else if (texts().chainHasError(node->id))
                        c = QColor(colours::chainError);
                }
                break;
            case otScript:
                if (const THVTScript* s = proxy()->GetScript(node->id)) {
                    if (s->ScriptFile.isEmpty())
                        c = QColor(colours::noFile);
                    else if (s->IsBroken)
                        c = QColor(colours::maroon);
                }
                break;
            case otMedia:
                if (const THVTMedia* m = proxy()->GetMedia(node->id); m && !m->IsAvailable)
                    c = QColor(colours::maroon);
                break;
            case otLink:
                if (const THVTLink* l = proxy()->GetLink(node->id); l && !proxy()->GetObject(l->TargetID))
                    c = QColor(colours::maroon);
                break;
            default:
                break;
            }
        } else if (column == colUpdated) {
            // A timestamp of LLONG_MIN gets no colour. Any other timestamp before midnight UTC of
            // the current local date is grayed, e.g. yesterday's update.
            const qint64 t = texts().timestamp(node->id);
            if (t != LLONG_MIN) {
                const qint64 today =
                    QDateTime(QDate::currentDate(), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
                if (t < today)
                    c = gray;
            }
        }
    }
    // Calling background() here keeps the text colour in step with whatever tint the same cell is
    // painted with.
    if (const QVariant b = background(node, column); b.isValid()) {
        // Tinted cells: the tint's text colour, or the wanted colour made
        // readable on the tint.
        const QColor tint = b.value<QColor>();
        if (!c.isValid())
            return TextOnTint(tint);
        // The palette's disabled gray may not read on a tint, so a mid gray made readable on the
        // tint replaces it.
        if (c == gray)
            return ReadableOn(QColor::fromHsl(0, 0, 128), tint, 3.0);
        return ReadableOn(c, tint);
    }
    if (!c.isValid())
        return {};
    // The gray comes from the current palette, so it is returned unchanged on both light and dark
    // palettes.
    if (c == gray)
        return c;
    // The colours above are the ones the names have on a light base; other
    // palettes get them moved until they read.
    return IsDarkPalette(CurrentPalette()) ? ReadableText(c) : c;
}

QVariant TLocationPresentation::toolTip(const TLocationNode* node, int column) const
{
    if (node->isGroup())
        return {};
    // The full location path: the name column may be too narrow for deep
    // or long names, and the other modes show only part of the path.
    if (column == colName)
        return node->id == 0 || !proxy()->GetObject(node->id) ? QVariant()
                                                              : QVariant(proxy()->GetLocation(node->id));
    // Columns other than the name and updated columns have no tooltip. The root object (id 0) and
    // ids without an object get none in the name column either.
    if (column != colUpdated)
        return {};
    const THVTObject* o = proxy()->GetObject(node->id);
    if (!o)
        return {};
    // Instances and links have no meaningful update time, so they show "N/A" instead of a date.
    if (o->ObjectType == otInstance || o->ObjectType == otLink)
        return tr("N/A");
    const qint64 t = texts().timestamp(node->id);
    // Both LLONG_MIN and a zero timestamp give an empty tooltip rather than a date.
    if (t == LLONG_MIN || t == 0)
        return QString();
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::LongFormat);
}
