/*
 * Registers the timer info and script thread views, plus the RPC debug view only when the "/debug"
 * switch is present, each through a local helper that fills and adds one TView. It then sets the
 * main window's hooks that build an events view or a status variables view already opened on a
 * given object id.
 */
#include "monitor/register.h"

#include "monitor/view_events.h"
#include "monitor/view_rpc.h"
#include "monitor/view_status_variables.h"
#include "monitor/view_thread_info.h"
#include "monitor/view_timer_info.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>

void RegisterDiagnosticViews()
{
    // The strings at the call sites are only marked with QT_TRANSLATE_NOOP so the translation
    // tools collect them; the translation itself happens here at run time, in the context passed
    // in.
    auto add = [](QLatin1String id, const char* context, const char* title, const char* description,
                  const char* image, int position, std::function<QWidget*()> create) {
        TView view;
        view.Id = id;
        view.Title = QCoreApplication::translate(context, title);
        view.Description = QCoreApplication::translate(context, description);
        view.Image = QLatin1String(image);
        view.Position = position;
        view.ViewClass = std::move(create);
        TViewHandler::instance().AddView(view);
    };
    add(kViewTimerInfo, "TfrmViewTimerInfo", QT_TRANSLATE_NOOP("TfrmViewTimerInfo", "Timer Info"),
        QT_TRANSLATE_NOOP("TfrmViewTimerInfo", "Shows timers instances have created"), "appointment", 11,
        [] { return new TfrmViewTimerInfo; });
    add(kViewPHPInfo, "TfrmViewThreadInfo", QT_TRANSLATE_NOOP("TfrmViewThreadInfo", "PHP Info"),
        QT_TRANSLATE_NOOP("TfrmViewThreadInfo", "Shows scripts beeing currently executed"),
        "format_indent_more", 12, [] { return new TfrmViewThreadInfo; });
    // The console's own traffic is for developers only.
    if (HasSwitch(QStringLiteral("/debug")))
        add(kViewRPCDebug, "TfrmViewRPC", QT_TRANSLATE_NOOP("TfrmViewRPC", "RPC Debug"),
            QT_TRANSLATE_NOOP("TfrmViewRPC", "Shows RPC requests"), "network_server", 20,
            [] { return new TfrmViewRPC; });

    auto& ext = TMainExtensions::instance();
    // The view is opened on the object before it is returned, so the caller gets it already
    // showing that object's data.
    ext.EventView = [](THVTID id) -> QWidget* {
        auto* view = new TfrmViewEvents;
        view->OpenObject(id);
        return view;
    };
    ext.StatusVariablesView = [](THVTID id) -> QWidget* {
        auto* view = new TfrmViewStatusVariables;
        view->OpenObject(id);
        return view;
    };
}
