// halvetra-console: the Halvetra Management Console.
#include "shell/application.h"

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

int main(int argc, char** argv)
{
    return RunConsole(argc, argv, [] {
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
    });
}
