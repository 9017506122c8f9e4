// Pictures of the location tree, by their number in the console's shared
// picture list. Each comes from the desktop theme when it has a fitting one,
// else from the pictures bundled with the tree.
#pragma once

#include <QIcon>

enum TTreeImage : int
{
    imgCyclicEvent = 21,
    imgScheduleEvent = 22,
    imgCategory = 45,
    imgInstance = 46,
    imgVariable = 47,
    imgScript = 48,
    imgTriggerEvent = 49, // 49..53 by trigger type
    imgMedia = 54,
    imgLink = 55,
    imgGroup = 56,
    imgInactive = 57,
    imgParentInactive = 58,
    imgError = 59,
    imgParentError = 60,
};

QIcon TreeIcon(int image);
// Picture of an object kind (THVTObjectType ordinal), for dialogs that list objects.
QIcon ObjectKindIcon(int objectType);
