// Registers the script component's windows with the shell.
#pragma once

void RegisterScriptViews();
