// The independent verdicts: xmlsec1 --verify over a signed document, with the signer's
// certificate as the key, and xml-security-c's checksig.
#pragma once

#include <filesystem>
#include <string>

// True when xmlsec1 accepts every reference and the signature value; otherwise the test
// fails with xmlsec1's own words.
bool verifiedByXmlsec(const std::string& signedXml, const std::string& signerPem,
                      const std::filesystem::path& workDirectory);

// True when xml-security-c's checksig, a second implementation, accepts the document with the
// certificate its KeyInfo carries.
bool verifiedByXsec(const std::string& signedXml, const std::filesystem::path& workDirectory);
