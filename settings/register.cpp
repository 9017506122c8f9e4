/*
 * Installs the main window's hooks for the Expert Options, Modules and Security Options dialogs.
 * Each hook builds its dialog on the stack with the given parent and runs it through ExecModal, so
 * the dialog is destroyed when the hook returns.
 */
#include "settings/register.h"

#include "settings/expert_options.h"
#include "settings/module_list.h"
#include "settings/security_options.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"

void RegisterSettingsViews()
{
    auto& ext = TMainExtensions::instance();
    ext.AddExpertOptionsView = [](QWidget* parent) {
        TfrmExpertOptions dialog(parent);
        ExecModal(dialog);
    };
    ext.AddModuleView = [](QWidget* parent) {
        TfrmModuleList dialog(parent);
        ExecModal(dialog);
    };
    ext.SecurityOptions = [](QWidget* parent) {
        TfrmSecurityOptions dialog(parent);
        ExecModal(dialog);
    };
}
