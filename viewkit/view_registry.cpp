/*
 * Keeps the program's single list of view kinds, rejecting blank or repeated ids, and looks kinds
 * up by id with a linear search.
 */
#include "viewkit/view_registry.h"

#include <algorithm>
#include <stdexcept>

TViewHandler& TViewHandler::instance()
{
    static TViewHandler handler;
    return handler;
}

void TViewHandler::AddView(const TView& view)
{
    if (view.Id.isEmpty())
        throw std::invalid_argument("A view kind needs an id");
    // Ids must be unique because FindById returns the first match.
    if (FindById(view.Id))
        throw std::invalid_argument("View kind registered twice: " + view.Id.toStdString());
    fViews.push_back(view);
}

const TView* TViewHandler::FindById(const QString& id) const
{
    auto it = std::find_if(fViews.begin(), fViews.end(), [&](const TView& v) { return v.Id == id; });
    // A later AddView may reallocate the vector, so this pointer should not be kept across
    // registrations.
    return it == fViews.end() ? nullptr : &*it;
}
