/*
 * Turns TTreeImage picture numbers into icons. sourceOf names an optional theme icon and a bundled
 * SVG file for each number. TreeIcon builds the icon once per number and caches it. ObjectKindIcon
 * maps an object kind ordinal to its picture number.
 */
#include "tree/tree_icons.h"

#include "viewkit/theme_icon.h"

#include <QHash>

namespace {

struct TIconSource
{
    const char* theme; // freedesktop name, or nullptr
    const char* file;  // bundled picture
};

// Trigger pictures are numbered imgTriggerEvent plus an offset of 0 to 4, each with its own file.
// Numbers not listed get no file and so an empty icon.
TIconSource sourceOf(int image)
{
    switch (image) {
    case imgCyclicEvent:
        return {nullptr, "cyclic"};
    case imgScheduleEvent:
        return {nullptr, "schedule"};
    case imgCategory:
        return {"folder", "category"};
    case imgInstance:
        return {nullptr, "instance"};
    case imgVariable:
        return {nullptr, "variable"};
    case imgScript:
        return {"text-x-script", "script"};
    case imgTriggerEvent:
        return {nullptr, "trigger_update"};
    case imgTriggerEvent + 1:
        return {nullptr, "trigger_change"};
    case imgTriggerEvent + 2:
        return {nullptr, "trigger_exceed"};
    case imgTriggerEvent + 3:
        return {nullptr, "trigger_drop"};
    case imgTriggerEvent + 4:
        return {nullptr, "trigger_value"};
    case imgMedia:
        return {"image-x-generic", "media"};
    case imgLink:
        return {nullptr, "link"};
    case imgGroup:
        return {nullptr, "group"};
    case imgInactive:
        return {nullptr, "inactive"};
    case imgParentInactive:
        return {nullptr, "parent_inactive"};
    case imgError:
        return {"dialog-error", "error"};
    case imgParentError:
        return {nullptr, "parent_error"};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

QIcon TreeIcon(int image)
{
    // A static cache that nothing clears. Numbers with no picture are cached too, as empty icons,
    // so each number is looked up only once.
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(image);
    if (it != cache.constEnd())
        return *it;
    const TIconSource src = sourceOf(image);
    QIcon icon;
    if (src.file)
        icon = ThemeIcon(src.theme ? QString::fromLatin1(src.theme) : QString(),
                         QStringLiteral(":/tree/icons/%1.svg").arg(QLatin1String(src.file)));
    cache.insert(image, icon);
    return icon;
}

QIcon ObjectKindIcon(int objectType)
{
    // Indexed by kind ordinal; for example, entry 3 is imgScript. Every event kind gets the first
    // trigger picture here.
    static const int images[] = {imgCategory,     imgInstance, imgVariable, imgScript,
                                 imgTriggerEvent, imgMedia,    imgLink};
    // A negative or too-large ordinal gives an empty icon.
    if (objectType < 0 || objectType >= int(std::size(images)))
        return {};
    return TreeIcon(images[objectType]);
}
