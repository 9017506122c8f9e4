/*
 * Adds the location tree to the shell. It registers the "Location Tree" view kind, whose factory
 * makes a new TfrmViewLocations. It also fills the main extension hooks that other parts call to
 * create a tree, open media, pick an object and search references. Each hook only adapts its
 * arguments to the functions of this folder.
 */
#include "tree/register.h"

#include "tree/media_opener.h"
#include "tree/object_references.h"
#include "tree/select_tree.h"
#include "tree/view_locations.h"
#include "viewkit/main_extensions.h"
#include "viewkit/view_registry.h"

#include <QCoreApplication>

void RegisterTreeViews()
{
    TView view;
    view.Id = kViewLocations;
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
    // The hook's argument order (parent, id) is swapped to match TMediaOpener::Open.
    ext.OpenMedia = [](QWidget* parent, THVTID id) { TMediaOpener::Open(id, parent); };
    ext.SelectTree = [](QWidget* parent, TObjectTypes allowed, TVarTypes allowedVars, THVTID& id) {
        return SelectTree(parent, allowed, allowedVars, id);
    };
    ext.SearchReferences = [](QWidget* parent, THVTID id, int& line) {
        return SearchObjectReferences(parent, id, line);
    };
}
