#include "settings/register.h"

void RegisterSettingsViews()
{
    // Views and main-window operations are added here as they are built.
}
