// Registers instance configuration with the shell: the edit-instance view and
// its dialogs as main-window operations, and every module page by its
// module name.
#pragma once

void RegisterConfigViews();
