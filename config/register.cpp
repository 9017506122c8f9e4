#include "config/register.h"

#include "config/property_page.h"

void RegisterConfigViews()
{
    // Module pages and the main window's operations are added here as they
    // are built; the registry itself exists from the first call.
    (void)TPropertyPageHandler::instance();
}
