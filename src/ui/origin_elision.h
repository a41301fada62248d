// The text that names a requesting page in a window of fixed width. The end of a host name
// says whose it is, so it is never what gets cut: a host too long for the line loses characters
// from its middle, and the scheme, at least the host's last two labels and the port stay whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Whether a text fits on one line of the window.
using FitsOnLine = std::function<bool(std::string_view text)>;

// The origin ("scheme://host[:port]", ASCII) as shown: whole when it fits, else with "…" in
// the middle of the host, keeping as many of the host's last labels whole and then as many of
// its first characters as fit. When even the scheme, "…", the last two labels and the port do
// not fit, that much is shown broken into lines ("\n") after dots, and inside a label only
// where one label alone is wider than a line.
std::string elideOrigin(std::string_view origin, const FitsOnLine& fits);
