#include "tree/register.h"

#include "shell/main_interfaces.h"
#include "tree/select_tree.h"
#include "tree/view_locations.h"

#include <QCoreApplication>

void RegisterTreeViews()
{
    TView view;
    view.Title = QCoreApplication::translate("TfrmViewLocations", "Location Tree");
    view.Description =
        QCoreApplication::translate("TfrmViewLocations", "Instances, Variables, Script together in one tree");
    view.Image = QStringLiteral("applications_other");
    view.Position = 2;
    view.ViewClass = [] { return new TfrmViewLocations; };
    TViewHandler::instance().AddView(view);

    TMainExtensions& ext = TMainExtensions::instance();
    // The main window sets the mode (which builds the tree) before docking.
    ext.LocationView = [](TTreeView) -> QWidget* { return new TfrmViewLocations; };
    ext.SelectTree = [](QWidget* parent, TObjectTypes allowed, TVarTypes allowedVars, THVTID& id) {
        return SelectTree(parent, allowed, allowedVars, id);
    };
}
