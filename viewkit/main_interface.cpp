/*
 * Stores the main-window pointer that SetMainInterface installs and MainInterface returns; it is
 * null until set.
 */
#include "viewkit/main_interface.h"

namespace {
IMainInterface* gMain = nullptr;
} // namespace

IMainInterface* MainInterface()
{
    return gMain;
}

void SetMainInterface(IMainInterface* main)
{
    gMain = main;
}
