/*
 * Converts distinguished-name text into a reversed order or into the slash form. Both public
 * functions split the text with separatorAfter, which ignores commas and line feeds inside
 * double-quoted values. They then step past the ", " after each component with skipSeparatorRest.
 * reverseNameOrder collects views into the caller's string and builds the result in a separate
 * string, moving it in only after every view has been read. toSlashName splits each component at
 * its first '=' and passes key and value to slashPiece, which renames the few keys that the slash
 * form spells differently.
 */
#include "certs/distinguished_name.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "result_codes.h"

namespace {

// The next ',' or line feed that is not inside a quoted value, or the end of the text.
// A doubled quote inside a quoted value toggles twice and so stays inside.
std::size_t separatorAfter(std::string_view text, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == '\n')) {
      return i;
    }
  }
  return text.size();
}

// After a component: one comma, then one blank, as the platform writes ", ".
std::size_t skipSeparatorRest(std::string_view text, std::size_t position) {
  // At `position` an optional comma and then one optional blank are passed over. A second blank
  // stays part of the next component, so "A=1,  B=2" gives the component " B=2".
  if (position < text.size() && text[position] == ',') ++position;
  if (position < text.size() && text[position] == ' ') ++position;
  return position;
}

std::string slashPiece(std::string_view key, std::string_view value) {
  struct Translation {
    std::string_view key;
    std::string_view slashKey;
  };
  static constexpr Translation kTranslations[] = {
      {"E", "Email"}, {"OID.2.5.4.5", "SN"}, {"S", "ST"}, {"SN", "S"}};
  // Keys missing from the table pass through unchanged. The lookup stops at the first match, so
  // "SN" becomes "S" while "OID.2.5.4.5" becomes "SN".
  std::string_view slashKey = key;
  for (const Translation& translation : kTranslations) {
    if (key == translation.key) {
      slashKey = translation.slashKey;
      break;
    }
  }
  std::string piece;
  piece.reserve(slashKey.size() + value.size() + 2);
  piece.append("/").append(slashKey).append("=").append(value);
  return piece;
}

}  // namespace

int reverseNameOrder(std::string& text) {
  const std::string_view name = text;
  std::vector<std::string_view> components;
  for (std::size_t position = 0; position < name.size();) {
    const std::size_t end = separatorAfter(name, position);
    // An empty span, as between two adjacent separators, is skipped rather than kept as an empty
    // component.
    if (end > position) {
      components.push_back(name.substr(position, end - position));
    }
    // end + 1 steps over the separator. At the end of the text it lands one past size, which
    // skipSeparatorRest leaves as it is, and the loop ends.
    position = skipSeparatorRest(name, end + 1);
  }
  if (components.empty()) {
    return kMissingArgument;
  }
  std::string reversed;
  reversed.reserve(name.size() + components.size());
  for (auto component = components.rbegin(); component != components.rend(); ++component) {
    if (!reversed.empty()) reversed += ", ";
    reversed += *component;
  }
  text = std::move(reversed);
  return kOk;
}

int toSlashName(const char* text, std::string& result) {
  if (text == nullptr) {
    return kMissingArgument;
  }
  const std::string_view name(text, std::strlen(text));
  std::string slashName;
  for (std::size_t position = 0; position < name.size();) {
    const std::size_t equals = name.find('=', position);
    // Each component must begin with a key. If no '=' is left, or '=' stands at `position`, the
    // whole name fails and result is not written.
    if (equals == std::string_view::npos || equals == position) {
      return kMissingArgument;
    }
    const std::size_t valueEnd = separatorAfter(name, equals + 1);
    if (valueEnd == equals + 1) {
      return kMissingArgument;
    }
    slashName += slashPiece(name.substr(position, equals - position), name.substr(equals + 1, valueEnd - equals - 1));
    position = skipSeparatorRest(name, valueEnd);
  }
  // This is reached only for empty text, since the loop body then never runs.
  if (slashName.empty()) {
    return kMissingArgument;
  }
  result = std::move(slashName);
  return kOk;
}
