// Which pages get the API through the browser extension: the origin a browser writes for a
// page, exactly, so that what the user is shown is what the browser means. Anything else (user
// info, a path or a slash, characters that turn or break a line, a default port spelled out)
// is refused before any window names it.
#pragma once

#include <string_view>

// https with a host of lower-case ASCII letters, digits, hyphens and dots (international names
// arrive as xn--) and an optional port; http only on localhost or 127.0.0.1, for development.
bool isServedOrigin(std::string_view origin);
