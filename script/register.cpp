/*
 * Hooks the script editor view into the shell's EditScriptView extension point.
 */
#include "script/register.h"

#include "script/view_script_editor.h"
#include "viewkit/main_extensions.h"

void RegisterScriptViews()
{
    TMainExtensions::instance().EditScriptView = [](THVTID id, int line, int column) {
        return CreateScriptEditorView(id, line, column);
    };
}
