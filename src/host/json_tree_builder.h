// A JSON text parsed into a tree whose strings are moved in from the parser rather than copied:
// a request carries a document of up to 256 MiB as one string, and a copy would double it.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// The tree, or nothing when `text` is not JSON.
std::optional<nlohmann::json> parseJsonMovingStrings(std::string_view text);
