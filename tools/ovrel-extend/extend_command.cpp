/*
 * Turns ovrel-extend's arguments into an ExtendCommand: a help request, or options and two file
 * paths, or an error message. parseExtendCommand walks argv once. It handles the valueless flag
 * and --url-map itself and passes every other "--" flag, with the argument after it, to setOption.
 * Rules that concern the whole command are checked after the loop. kExtendUsage is the text main
 * prints for --help and after any error.
 */
#include "extend_command.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "server_options.h"

const char kExtendUsage[] =
    "Usage: ovrel-extend --level T|LT|LTA [--tsa URL] [--tsa-ca FILE]... [--ca FILE]... [--no-aia]\n"
    "                    [--tls-ca FILE] [--url-map URL FILE]... [--digest sha256|sha384|sha512]\n"
    "                    [--timeout SECONDS] [--signature ID] [--signing-time-tolerance SECONDS]\n"
    "                    IN.xml OUT.xml\n"
    "\n"
    "Verifies the XAdES signature of IN.xml, extends it for the long term and writes the result\n"
    "to OUT.xml. Nothing that is signed changes: the added elements go into\n"
    "UnsignedSignatureProperties and every other byte of the document stays as it was.\n"
    "\n"
    "  --level T      adds a SignatureTimeStamp: an RFC 3161 time-stamp over ds:SignatureValue\n"
    "                 in Canonical XML 1.0, from the authority at --tsa (baseline B-T).\n"
    "  --level LT     adds the time-stamp where there is none yet, then CertificateValues (the\n"
    "                 signer's and the time-stamping unit's chains up to their trust anchors)\n"
    "                 and RevocationValues (for every certificate of both chains but the\n"
    "                 anchors: an OCSP response, or a CRL where a certificate names no\n"
    "                 responder) (baseline B-LT).\n"
    "  --level LTA    does what LT does where it is not done yet, then adds an ArchiveTimeStamp\n"
    "                 over the whole signature (baseline B-LTA). Run again on a B-LTA, it adds\n"
    "                 TimeStampValidationData for the last archive time-stamp and a new one.\n"
    "  --tsa URL      the time-stamping authority (http or https).\n"
    "  --tsa-ca FILE  certificates (PEM or DER) trusted for the time-stamping unit's chain.\n"
    "  --ca FILE      certificates of the chains; self-issued ones are trust anchors. The\n"
    "                 system's trust store is trusted too.\n"
    "  --no-aia       never fetch a chain's missing issuer from a certificate's caIssuers URL\n"
    "                 (by default at most four are fetched per chain, each trusted only\n"
    "                 through the chain it completes).\n"
    "  --tls-ca FILE  certificates trusted for https services instead of the system's.\n"
    "  --url-map URL FILE  the file that holds what a reference to URL (outside the document)\n"
    "                 signs; such references are refused without one.\n"
    "  --digest NAME  the time-stamps' digest (default sha256).\n"
    "  --timeout S    the most any one exchange with a server may take (default 30).\n"
    "  --signature ID the signature to extend, by its Id: one of several side by side, or a\n"
    "                 counter-signature. Without it the document must hold one signature\n"
    "                 (counter-signatures inside it aside).\n"
    "  --signing-time-tolerance S  how far the signature's SigningTime (the signer's own clock)\n"
    "                 may lie after the time-stamp's time, in seconds (default 300).\n"
    "\n"
    "Before anything is asked of a server, the signature is verified: every reference (the\n"
    "enveloped-signature and XPath Filter 2.0 transforms, the canonicalizations, base64), the\n"
    "signature value with its KeyInfo certificate, that certificate against SigningCertificate,\n"
    "and the time-stamps already there. Every answer is checked before it is used: the\n"
    "time-stamp's status, digest, nonce, signature and time-stamping usage, and its time (not\n"
    "ahead of this machine's clock by more than five minutes, within the unit's certificate's\n"
    "validity, not before SigningTime by more than the tolerance); each chain at the\n"
    "signature time-stamp's time; each OCSP response's signature, responder, status good,\n"
    "currency and production after the time-stamp; each CRL's signature, issue by the\n"
    "time-stamp's time and currency. OUT.xml is written only on success, whole or not at all.\n"
    "Network access goes through libcurl, which honours http_proxy, https_proxy and no_proxy.\n"
    "\n"
    "Exit status: 0 done; 1 the signature does not verify, or a time-stamping, OCSP, network or\n"
    "validation failure (the message says which and why); 2 bad usage or a file that cannot be\n"
    "read or written; 3 IN.xml is not a signature this tool can extend.\n";

namespace {

// Names are matched exactly and are case-sensitive; any other name gives null, which setOption
// treats as a bad value.
const EVP_MD* digestNamed(const std::string& name) {
  if (name == "sha256") return EVP_sha256();
  if (name == "sha384") return EVP_sha384();
  if (name == "sha512") return EVP_sha512();
  return nullptr;
}

// Exact, case-sensitive match: "lt" is not a level.
std::optional<ExtensionLevel> levelNamed(const std::string& name) {
  if (name == "T") return ExtensionLevel::T;
  if (name == "LT") return ExtensionLevel::LT;
  if (name == "LTA") return ExtensionLevel::LTA;
  return std::nullopt;
}

// At most nine digits, so atol cannot overflow even with a 32-bit long (999999999 is below 2^31).
// "300" passes; "", "-5", "1e3" and "1234567890" fail.
bool isWholeNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A branch is taken only when both the name and the value are acceptable. A known name with an
// unacceptable value falls to the final else and is reported like an unknown name. On false,
// command.error is set.
bool setOption(ExtendCommand& command, const std::string& name, const std::string& value) {
  ExtendOptions& options = command.options;
  if (name == "--level" && levelNamed(value)) {
    options.level = *levelNamed(value);
  } else if (name == "--tsa") {
    options.tsaUrl = value;
  } else if (name == "--tsa-ca") {
    // --tsa-ca and --ca add up over repeats. A repeated --tsa, --tls-ca, --signature or --digest
    // replaces the earlier value.
    options.tsaCaFiles.push_back(value);
  } else if (name == "--ca") {
    options.caFiles.push_back(value);
  } else if (name == "--digest" && digestNamed(value) != nullptr) {
    options.digest = digestNamed(value);
  } else if (name == "--signature" && !value.empty()) {
    options.signatureId = value;
  } else if (name == "--tls-ca") {
    options.http.tlsCaFile = value;
  } else if (name == "--signing-time-tolerance" && isWholeNumber(value)) {
    options.signingTimeTolerance = std::atol(value.c_str());
  } else if (name != "--timeout" || !setTimeout(options.http, value)) {
    command.error = "bad option or value: " + name + " " + value;
    return false;
  }
  return true;
}

}  // namespace

ExtendCommand parseExtendCommand(int argc, char** argv) {
  ExtendCommand command;
  std::vector<std::string> files;
  bool levelGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Help returns at once, so the arguments after it are not examined.
    if (argument == "-h" || argument == "--help") {
      command.help = true;
      return command;
    }
    // Any argument not starting with "--" is a file, "-x" included. The first file is IN.xml and
    // the second is OUT.xml.
    if (argument.rfind("--", 0) != 0) {
      files.push_back(argument);
      continue;
    }
    if (argument == "--no-aia") {
      command.options.fetchIssuers = false;
      continue;
    }
    if (argument == "--url-map") {
      // takeUrlMap consumes its own arguments by advancing i. On failure it leaves its message in
      // command.error.
      if (!takeUrlMap(command.options.urls, argc, argv, i, command.error)) return command;
      continue;
    }
    // A flag that needs a value is the last argument.
    if (i + 1 >= argc) {
      command.error = argument + " needs a value";
      return command;
    }
    // The next argument is always taken as the value, even if it starts with "--": "--tsa --ca"
    // sets the TSA URL to "--ca".
    if (!setOption(command, argument, argv[++i])) return command;
    // Counted only after setOption accepted it, so a rejected level does not count as given.
    levelGiven = levelGiven || argument == "--level";
  }
  // Each check below overwrites command.error, so the last failing one is reported. With no level
  // and three files, the file count is named.
  if (!levelGiven) command.error = "--level T, LT or LTA is needed";
  if (files.size() != 2) command.error = "IN.xml and OUT.xml are needed";
  // Only LT may go without --tsa. Every other level gets the LTA message unless it is T.
  if (command.options.level != ExtensionLevel::LT && command.options.tsaUrl.empty()) {
    command.error = command.options.level == ExtensionLevel::T ? "--level T needs --tsa URL" : "--level LTA needs --tsa URL";
  }
  // Checked whenever a URL is given, also for LT.
  if (!command.options.tsaUrl.empty() && !isHttpUrl(command.options.tsaUrl)) {
    command.error = "the --tsa URL is not http or https: " + command.options.tsaUrl;
  }
  // The paths are set only when there are exactly two; otherwise an error is already recorded.
  if (files.size() == 2) {
    command.input = files[0];
    command.output = files[1];
  }
  return command;
}
