// The lines in which the windows that ask for consent say what a signature covers, in Polish,
// the same in every toolkit.
#pragma once

#include <cstddef>
#include <string>

#include "certs/signature_disclosure.h"

// At most this much of a document's text is shown; a larger one in part, with its size.
inline constexpr std::size_t kShownDocumentBytes = std::size_t{256} << 10;

// "Dokument: ELEMENT (SIZE)".
std::string documentLine(const SignatureDisclosure& disclosure);

// "Podpisywane dane:" and a line for each data reference.
std::string dataLines(const SignatureDisclosure& disclosure);

// "Pokazano początek dokumentu (SHOWN z SIZE)."
std::string shownInPartLine(std::size_t shownBytes, std::size_t documentBytes);

// A size as a person reads it: "812 B", "12,3 kB", "4,0 MB".
std::string sizeText(std::size_t bytes);
