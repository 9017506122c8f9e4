// What every view may read about the running console: the mirror, the ids of
// four core server modules and the command-line switches. The application
// sets them at start.
#pragma once

#include "core/hvt_types.h"

#include <QString>
#include <QStringList>

class THVTSOAPProxy;

// The program's mirror of the server.
THVTSOAPProxy* HVTProxy();
void SetHVTProxy(THVTSOAPProxy* proxy);

// The first active instance of four core server modules, 0 when the server
// has none; filled once after the mirror is loaded.
struct TCoreModuleIDs
{
    THVTID ArchiveControlID = 0;
    THVTID UtilsControlID = 0;
    THVTID SkinControlID = 0;
    THVTID NotificationControlID = 0;
};
const TCoreModuleIDs& CoreModuleIDs();
void SetCoreModuleIDs(const TCoreModuleIDs& ids);

// Command-line switches of the running console ("/debug", "/record", ...),
// for components that change behaviour with them.
bool HasSwitch(const QString& name);
void SetProgramArguments(const QStringList& arguments);
const QStringList& ProgramArguments(); // with the program path first
