/*
 * Sets two main window hooks: one builds a watch view for an object, titled with the object's name
 * when the proxy knows the object, and the other shows the logged values of a variable in an
 * archive, from a start time, as a modal dialog.
 */
#include "monitor/variable_views.h"

#include "core/hvt_soap_proxy.h"
#include "monitor/ac_view.h"
#include "monitor/watch.h"
#include "viewkit/console_context.h"
#include "viewkit/main_extensions.h"
#include "viewkit/message_dlg.h"

#include <memory>

void RegisterVariableViews()
{
    TMainExtensions& ext = TMainExtensions::instance();
    ext.ExecuteVariableView = [](THVTID id) -> QWidget* {
        auto view = std::make_unique<TfrmWatch>();
        // With no proxy or an unknown id the title keeps its default, and the view is still
        // opened.
        if (const THVTSOAPProxy* proxy = HVTProxy())
            if (const THVTObject* o = proxy->GetObject(id))
                view->setWindowTitle(o->ObjectName);
        view->OpenObject(id); // a failure destroys the view and passes on
        return view.release();
    };
    ext.LoggedValuesView = [](QWidget* parent, THVTID archiveID, THVTID variableID, qint64 start) {
        // The dialog lives on the stack and is destroyed when ExecModal returns.
        TfrmACView view(archiveID, variableID, start, parent);
        ExecModal(view);
    };
}
