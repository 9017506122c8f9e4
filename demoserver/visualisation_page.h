// The small visualisation page served at GET "/": the server's variables
// grouped by their parent's location, with live values. The page reads
// everything through the server's own JSON-RPC interface (same origin, so
// the browser's login for the page covers its calls too).
#pragma once

#include <string>

namespace demo {

// The whole HTML document (style and script inline).
const std::string& visualisationPage();
// The Content-Security-Policy header for it: only its own inline style and
// script (by their SHA-256), network calls to its own origin, nothing else.
const std::string& visualisationPagePolicy();

} // namespace demo
