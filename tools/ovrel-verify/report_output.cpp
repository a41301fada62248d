/*
 * Formats validation reports two ways: an indented text block per signature for people, and a JSON
 * document with fixed keys for programs. Empty strings are left out of the text and become null in
 * the JSON. An unset qualified flag is likewise omitted or null.
 */
#include "report_output.h"

#include <nlohmann/json.hpp>

namespace {

void addLine(std::string& text, const char* label, const std::string& value) {
  // An empty value prints nothing, so a field a signature lacks leaves no bare label.
  if (!value.empty()) text += std::string("  ") + label + ": " + value + "\n";
}

}  // namespace

std::string textReport(const std::vector<SignatureReport>& reports) {
  std::string text;
  for (const SignatureReport& report : reports) {
    const std::string sub = nameOf(report.subIndication);
    const std::string level = nameOf(report.level);
    // An empty sub-indication or level drops its part, giving for example "Signature "S1":
    // INDETERMINATE (TRY_LATER), level B-T".
    text += "Signature " + (report.id.empty() ? std::string("(no Id)") : "\"" + report.id + "\"") + ": " +
            nameOf(report.indication) + (sub.empty() ? "" : " (" + sub + ")") +
            (level.empty() ? "" : ", level " + level) + "\n";
    addLine(text, "signer", report.signer);
    addLine(text, "signing time", report.signingTime);
    addLine(text, "time-stamp", report.timeStamp);
    addLine(text, "commitment", report.commitment);
    // qualified is optional: unset prints no line, and set prints yes or no.
    if (report.qualified) addLine(text, "qualified", *report.qualified ? "yes" : "no");
    for (const std::string& problem : report.problems) text += "  problem: " + problem + "\n";
  }
  return text;
}

std::string jsonReport(const std::vector<SignatureReport>& reports) {
  // Starts as an empty array, so an empty report list still gives "signatures": [].
  nlohmann::json signatures = nlohmann::json::array();
  for (const SignatureReport& report : reports) {
    const auto orNull = [](const std::string& value) { return value.empty() ? nlohmann::json() : nlohmann::json(value); };
    signatures.push_back({{"id", orNull(report.id)},
                          {"indication", nameOf(report.indication)},
                          {"subIndication", orNull(nameOf(report.subIndication))},
                          {"level", orNull(nameOf(report.level))},
                          {"signer", orNull(report.signer)},
                          {"signingTime", orNull(report.signingTime)},
                          {"timeStamp", orNull(report.timeStamp)},
                          {"commitment", orNull(report.commitment)},
                          {"qualified", report.qualified ? nlohmann::json(*report.qualified) : nlohmann::json()},
                          {"problems", report.problems}});
  }
  // Invalid UTF-8 in a certificate's name is replaced rather than thrown on.
  return nlohmann::json{{"signatures", signatures}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
