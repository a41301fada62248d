// The text that names a requesting page in a window of fixed width. The registrable domain
// (the public suffix and the label before it) says whose a site is, so it is never what gets
// cut: a host too long for the line loses characters in front of it, and the scheme, the
// registrable domain and the port stay whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Whether a text fits on one line of the window.
using FitsOnLine = std::function<bool(std::string_view text)>;

// The origin ("scheme://host[:port]", ASCII) as shown: whole when it fits, else with "…" in
// the host in front of its registrable domain, keeping as many of the labels before that whole
// and then as many of the host's first characters as fit. When even the scheme, "…", the
// registrable domain and the port do not fit, that much is shown broken into lines ("\n")
// after dots, and inside a label only where one label alone is wider than a line. A host with
// no registrable domain (an IP address, "localhost", a public suffix) is shown whole, in lines.
std::string elideOrigin(std::string_view origin, const FitsOnLine& fits);
