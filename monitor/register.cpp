/*
 * Registers the message view with the view registry under its id, translated title, description,
 * image and position, with a factory that builds a new TfrmViewMessage on each call. It then runs
 * the diagnostic and variable view registrations and sets the main window's hook that builds an
 * instance debug view for an id.
 */
#include "monitor/register.h"

#include "monitor/variable_views.h"
#include "monitor/view_debug_instance.h"
#include "monitor/view_message.h"
#include "viewkit/main_extensions.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>

void RegisterMonitorViews()
{
    TView view;
    view.Id = kViewMessages;
    view.Title = QCoreApplication::translate("TfrmViewMessage", "View Messages");
    view.Description = QCoreApplication::translate(
        "TfrmViewMessage", "Shows/Filters Kernel, Verbose, Debug and Custom Messages");
    view.Image = QStringLiteral("utilities_terminal");
    view.Position = 1;
    // The registry keeps this factory rather than a widget, so each opening gets a fresh view.
    view.ViewClass = [] { return new TfrmViewMessage; };
    TViewHandler::instance().AddView(view);
    RegisterDiagnosticViews();
    RegisterVariableViews();

    // The instance debug view, opened from an instance's view.
    TMainExtensions::instance().DebugInstanceView = [](THVTID id) { return CreateDebugInstanceView(id); };
}
