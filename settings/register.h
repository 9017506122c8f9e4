// Registers the settings component's windows with the shell.
#pragma once

void RegisterSettingsViews();
