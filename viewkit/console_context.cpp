/*
 * Keeps the mirror pointer, the core module ids and the program arguments in file-scope variables
 * that the application sets at start and every view reads through the getters.
 */
#include "viewkit/console_context.h"

#include <algorithm>

namespace {
THVTSOAPProxy* gProxy = nullptr;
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

const TCoreModuleIDs& CoreModuleIDs()
{
    return gCoreModuleIDs;
}

void SetCoreModuleIDs(const TCoreModuleIDs& ids)
{
    gCoreModuleIDs = ids;
}

// Compares whole arguments without regard to case, so "/DEBUG" matches "/debug" but "/debug=1"
// does not; the program path in the list is compared too.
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
