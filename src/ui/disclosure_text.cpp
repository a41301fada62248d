/*
 * Formats the Polish lines the consent windows show, with sizes in B, kB or MB rounded to tenths
 * with a decimal comma.
 */
#include "ui/disclosure_text.h"

std::string sizeText(std::size_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const bool mega = bytes >= std::size_t{1} << 20;
  const std::size_t unit = mega ? std::size_t{1} << 20 : 1024;
  // Rounds to the nearest tenth. 12,600 bytes gives (126000 + 512) / 1024 = 123, which prints as
  // "12,3 kB". Just under 1 MiB, 1,048,575 bytes prints as "1024,0 kB".
  const std::size_t tenths = (bytes * 10 + unit / 2) / unit;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + (mega ? " MB" : " kB");
}

std::string documentLine(const SignatureDisclosure& disclosure) {
  return "Dokument: " + disclosure.rootElement + " (" + sizeText(disclosure.documentBytes) + ")";
}

std::string dataLines(const SignatureDisclosure& disclosure) {
  std::string lines = "Podpisywane dane:";
  for (const std::string& reference : disclosure.dataReferences) lines += "\n" + reference;
  return lines;
}

std::string shownInPartLine(std::size_t shownBytes, std::size_t documentBytes) {
  return "Pokazano pocz\xC4\x85tek dokumentu (" + sizeText(shownBytes) + " z " + sizeText(documentBytes) + ").";
}
