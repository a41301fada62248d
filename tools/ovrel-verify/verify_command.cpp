/*
 * Turns ovrel-verify's arguments into a VerifyCommand. Plain flags are set directly, --url-map
 * takes two values, and every other "--" option takes the next argument through setOption.
 * Anything else is an input file. The first error stops parsing and is left in command.error for
 * run to print with the usage; -h or --help returns at once unless an earlier argument already
 * stopped parsing with an error.
 */
#include "verify_command.h"

#include <vector>

#include "server_options.h"

const char kVerifyUsage[] =
    "Usage: ovrel-verify [--ca FILE]... [--trusted-list FILE --trusted-list-signer CERT] [--offline]\n"
    "                    [--url-map URL FILE]... [--timeout SECONDS] [--signature ID] [--json] IN.xml\n"
    "\n"
    "Validates every XAdES signature of IN.xml, counter-signatures included, and reports for\n"
    "each an ETSI EN 319 102-1 indication (TOTAL-PASSED, TOTAL-FAILED or INDETERMINATE) with its\n"
    "sub-indication, and the baseline level it reaches (B-B, B-T, B-LT, B-LTA).\n"
    "\n"
    "  --ca FILE      certificates (PEM or DER) of the chains; self-issued ones are trust\n"
    "                 anchors. The system's trust store is trusted too.\n"
    "  --trusted-list FILE  an ETSI TS 119 612 trusted list, whose signature must verify with\n"
    "                 the certificate of --trusted-list-signer CERT: its qualified CA services\n"
    "                 with status granted are trust anchors, and each result says whether the\n"
    "                 signature is qualified (the signer's certificate from such a service,\n"
    "                 QcCompliance, its key on a QSCD by QcSSCD or the list's QCWithSSCD).\n"
    "  --offline      no network: revocation only from what the signature keeps, no issuer\n"
    "                 fetched; a certificate without kept revocation data is INDETERMINATE\n"
    "                 (TRY_LATER).\n"
    "  --url-map URL FILE  the file that holds what a reference to URL (outside the document)\n"
    "                 signs; such references are SIGNED_DATA_NOT_FOUND without one.\n"
    "  --timeout S    the most any one exchange with a server may take (default 30).\n"
    "  --signature ID only the signature with that Id.\n"
    "  --json         a JSON document instead of the report:\n"
    "                 {\"signatures\":[{\"id\",\"indication\",\"subIndication\",\"level\",\"signer\",\n"
    "                 \"signingTime\",\"timeStamp\",\"commitment\",\"qualified\",\"problems\":[...]}]}\n"
    "\n"
    "Checked for each signature: every reference (enveloped-signature, XPath Filter 2.0, the\n"
    "canonicalizations, base64), the signature value, the signing certificate against\n"
    "SigningCertificate(V2), the XAdES structure (QualifyingProperties' Target, SignedProperties\n"
    "signed, SigningTime, IssuerSerial), the baseline profile's rules (SigningCertificateV2, a\n"
    "SigningTime in UTC, a DataObjectFormat with a MimeType per signed data object, no SHA-1 or\n"
    "MD5, Ids that are NCNames: a signature outside it reaches no level), the signature\n"
    "time-stamp (its token over the SignatureValue, its unit's chain, its time not before\n"
    "SigningTime), the signer's chain to a trust anchor at the best signature time (the\n"
    "time-stamp's, else now), each of its certificates' revocation status (kept in the\n"
    "signature, or fetched from the OCSP responders and CRL distribution points they name),\n"
    "and every archive time-stamp over its own input.\n"
    "\n"
    "Exit status: 0 every signature TOTAL-PASSED; 1 one is TOTAL-FAILED; 3 one is INDETERMINATE\n"
    "and none failed; 2 bad usage, an unreadable input, one that is not XML or holds no\n"
    "signature, or a trusted list that cannot be read or whose signature does not verify.\n";

namespace {

// --ca may repeat and accumulates, while the other options keep their last value. An unknown name,
// an empty --signature, or a --timeout that setTimeout rejects (not a positive number) sets the
// error.
bool setOption(VerifyCommand& command, const std::string& name, const std::string& value) {
  ValidationSettings& settings = command.settings;
  if (name == "--ca") {
    settings.caFiles.push_back(value);
  } else if (name == "--trusted-list") {
    command.trustedList = value;
  } else if (name == "--trusted-list-signer") {
    command.trustedListSigner = value;
  } else if (name == "--signature" && !value.empty()) {
    command.signatureId = value;
  } else if (name != "--timeout" || !setTimeout(settings.http, value)) {
    command.error = "bad option or value: " + name + " " + value;
    return false;
  }
  return true;
}

}  // namespace

VerifyCommand parseVerifyCommand(int argc, char** argv) {
  VerifyCommand command;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      command.help = true;
      return command;
    }
    // An argument not starting with "--" counts as a file, including "-" or "-x"; a file count
    // other than one is reported after the loop.
    if (argument.rfind("--", 0) != 0) {
      files.push_back(argument);
    } else if (argument == "--offline") {
      command.settings.offline = true;
    } else if (argument == "--json") {
      command.json = true;
    } else if (argument == "--url-map") {
      if (!takeUrlMap(command.settings.urls, argc, argv, i, command.error)) return command;
    } else if (i + 1 >= argc) {
      command.error = argument + " needs a value";
      return command;
    } else if (!setOption(command, argument, argv[++i])) {
      return command;
    }
  }
  // Checked after the loop; when both checks fail, the trusted-list message replaces the
  // file-count one.
  if (files.size() != 1) command.error = "one IN.xml is needed";
  if (command.trustedList.empty() != command.trustedListSigner.empty()) {
    command.error = "--trusted-list and --trusted-list-signer go together";
  }
  if (files.size() == 1) command.input = files[0];
  return command;
}
