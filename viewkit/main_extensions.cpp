/*
 * Provides the one process-wide TMainExtensions, built on first use as a function-local static.
 */
#include "viewkit/main_extensions.h"

TMainExtensions& TMainExtensions::instance()
{
    static TMainExtensions extensions;
    return extensions;
}
