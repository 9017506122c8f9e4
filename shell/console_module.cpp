// The console's window part (halvetra-console-ui.so): the application with
// every view component of this build tree. The launcher (main.cpp) loads it
// after it has begun the connection.
#include "shell/application.h"
#include "shell/head_start.h"

#ifdef HVT_HAVE_MONITOR
#include "monitor/register.h"
#endif
#ifdef HVT_HAVE_TREE
#include "tree/register.h"
#endif
#ifdef HVT_HAVE_DIALOGS
#include "dialogs/register.h"
#endif
#ifdef HVT_HAVE_CONFIG
#include "config/register.h"
#endif
#ifdef HVT_HAVE_SCRIPT
#include "script/register.h"
#endif
#ifdef HVT_HAVE_SETTINGS
#include "settings/register.h"
#endif

extern "C" __attribute__((visibility("default"))) int HvtRunConsole(int argc, char** argv, TEarlyStart* early)
{
    return RunConsole(
        argc, argv,
        [] {
#ifdef HVT_HAVE_MONITOR
            RegisterMonitorViews();
#endif
#ifdef HVT_HAVE_TREE
            RegisterTreeViews();
#endif
#ifdef HVT_HAVE_DIALOGS
            RegisterObjectDialogs();
#endif
#ifdef HVT_HAVE_CONFIG
            RegisterConfigViews();
#endif
#ifdef HVT_HAVE_SCRIPT
            RegisterScriptViews();
#endif
#ifdef HVT_HAVE_SETTINGS
            RegisterSettingsViews();
#endif
        },
        early);
}
