#include "ui/certificate_remarks.h"

const char* const kRemarksColumnTitle = "Uwagi:";

namespace {

const char* const kQualified = "Kwalifikowany";

// Lower case: after the qualified mark; the first letter (ASCII in each) is raised when alone.
const char* reasonText(SigningBar bar) {
  switch (bar) {
    case SigningBar::KeyUsage:
      return "nie służy do podpisu";
    case SigningBar::Expired:
      return "wygasł";
    case SigningBar::NotYetValid:
      return "jeszcze nieważny";
    case SigningBar::None:
      break;
  }
  return "";
}

}  // namespace

std::string certificateRemarks(const SigningFitness& fitness) {
  if (fitness.maySign()) return fitness.qualified ? kQualified : "";
  std::string reason = reasonText(fitness.bar);
  if (fitness.qualified) return std::string(kQualified) + ", " + reason;
  reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  return reason;
}
