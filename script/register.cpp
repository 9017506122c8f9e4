#include "script/register.h"

void RegisterScriptViews()
{
    // Views and main-window operations are added here as they are built.
}
