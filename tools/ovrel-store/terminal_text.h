// Names as the store tool shows them on a terminal: what could move the cursor, change
// colours or reorder the line is made visible, and columns line up by display width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Control characters and invalid bytes as "\x1b", bidirectional marks and C1 controls as
// "\u202e"; everything else as it is.
std::string visibleText(std::string_view utf8);

// The columns the text takes on a terminal.
std::size_t displayWidth(std::string_view utf8);

// `text` made visible and padded with blanks to `width` columns.
std::string column(std::string_view text, std::size_t width);
