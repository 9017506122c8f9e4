/*
 * Backs the program-wide registries and globals that views share: function-local static singletons
 * for the view registry and the main-window extensions, and file-scope pointers, module IDs and
 * arguments behind plain setters and getters. Each getter returns whatever was last set, null or
 * empty before any setter ran.
 */
#include "main_interfaces.h"

#include <algorithm>

TViewHandler& TViewHandler::instance()
{
    static TViewHandler handler;
    return handler;
}

void TViewHandler::AddView(const TView& view)
{
    fViews.push_back(view);
}

const TView* TViewHandler::FindByTitle(const QString& title) const
{
    auto it = std::find_if(fViews.begin(), fViews.end(), [&](const TView& v) { return v.Title == title; });
    // Returns a pointer into fViews, which a later AddView or clear can invalidate; with duplicate
    // titles the first registered wins.
    return it == fViews.end() ? nullptr : &*it;
}

TMainExtensions& TMainExtensions::instance()
{
    static TMainExtensions extensions;
    return extensions;
}

namespace {
THVTSOAPProxy* gProxy = nullptr;
IMainInterface* gMain = nullptr;
TCoreModuleIDs gCoreModuleIDs;
QStringList gArguments;
} // namespace

THVTSOAPProxy* HVTProxy()
{
    return gProxy;
}

void SetHVTProxy(THVTSOAPProxy* proxy)
{
    gProxy = proxy;
}

IMainInterface* MainInterface()
{
    return gMain;
}

void SetMainInterface(IMainInterface* main)
{
    gMain = main;
}

const TCoreModuleIDs& CoreModuleIDs()
{
    return gCoreModuleIDs;
}

void SetCoreModuleIDs(const TCoreModuleIDs& ids)
{
    gCoreModuleIDs = ids;
}

bool HasSwitch(const QString& name)
{
    return std::any_of(gArguments.begin(), gArguments.end(),
                       [&](const QString& a) { return a.compare(name, Qt::CaseInsensitive) == 0; });
}

void SetProgramArguments(const QStringList& arguments)
{
    gArguments = arguments;
}

const QStringList& ProgramArguments()
{
    return gArguments;
}
