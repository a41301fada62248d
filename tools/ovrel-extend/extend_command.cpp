#include "extend_command.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char kExtendUsage[] =
    "Usage: ovrel-extend --level T|LT [--tsa URL] [--tsa-ca FILE]... [--ca FILE]...\n"
    "                    [--digest sha256|sha384|sha512] [--timeout SECONDS] [--signature ID]\n"
    "                    [--signing-time-tolerance SECONDS] IN.xml OUT.xml\n"
    "\n"
    "Extends the XAdES signature of IN.xml for the long term and writes the result to OUT.xml.\n"
    "Nothing that is signed changes: the added elements go into UnsignedSignatureProperties\n"
    "and every other byte of the document stays as it was.\n"
    "\n"
    "  --level T      adds a SignatureTimeStamp: an RFC 3161 time-stamp over ds:SignatureValue\n"
    "                 in Canonical XML 1.0, from the authority at --tsa (baseline B-T).\n"
    "  --level LT     adds the time-stamp where there is none yet, then CertificateValues (the\n"
    "                 signer's and the time-stamping unit's chains up to their trust anchors)\n"
    "                 and RevocationValues (an OCSP response for each, or a CRL where a\n"
    "                 certificate names no responder) (baseline B-LT).\n"
    "  --tsa URL      the time-stamping authority (http or https).\n"
    "  --tsa-ca FILE  certificates (PEM or DER) trusted for the time-stamping unit's chain.\n"
    "  --ca FILE      certificates of the chains; self-issued ones are trust anchors. Missing\n"
    "                 issuers are fetched from the certificates' caIssuers URLs. The system's\n"
    "                 trust store is trusted too.\n"
    "  --digest NAME  the time-stamp's digest (default sha256).\n"
    "  --timeout S    the most any one exchange with a server may take (default 30).\n"
    "  --signature ID the signature to extend, by its Id: one of several side by side, or a\n"
    "                 counter-signature. Without it the document must hold one signature\n"
    "                 (counter-signatures inside it aside).\n"
    "  --signing-time-tolerance S  how far the signature's SigningTime (the signer's own clock)\n"
    "                 may lie after the time-stamp's time, in seconds (default 300).\n"    "\n"
    "Every answer is checked before it is used: the time-stamp's status, digest, nonce,\n"
    "signature and time-stamping usage, and its time (not ahead of this machine's clock by more\n"
    "than five minutes, within the unit's certificate's validity, not before SigningTime by\n"
    "more than the tolerance; a time-stamp already in the signature too); each OCSP response's signature and responder, status\n"
    "good and currency; each CRL's signature and currency. OUT.xml is written only on success,\n"
    "whole or not at all.\n"
    "\n"
    "Exit status: 0 done; 1 a time-stamping, OCSP, network or validation failure (the message\n"
    "says which and why); 2 bad usage or a file that cannot be read or written; 3 IN.xml is\n"
    "not a signature this tool can extend.\n";

namespace {

const EVP_MD* digestNamed(const std::string& name) {
  if (name == "sha256") return EVP_sha256();
  if (name == "sha384") return EVP_sha384();
  if (name == "sha512") return EVP_sha512();
  return nullptr;
}

bool isWholeNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool setOption(ExtendCommand& command, const std::string& name, const std::string& value) {
  ExtendOptions& options = command.options;
  if (name == "--level" && (value == "T" || value == "LT")) {
    options.level = value == "T" ? ExtensionLevel::T : ExtensionLevel::LT;
  } else if (name == "--tsa") {
    options.tsaUrl = value;
  } else if (name == "--tsa-ca") {
    options.tsaCaFiles.push_back(value);
  } else if (name == "--ca") {
    options.caFiles.push_back(value);
  } else if (name == "--digest" && digestNamed(value) != nullptr) {
    options.digest = digestNamed(value);
  } else if (name == "--signature" && !value.empty()) {
    options.signatureId = value;
  } else if (name == "--timeout" && std::atol(value.c_str()) > 0) {
    options.limits.totalSeconds = std::atol(value.c_str());
    options.limits.connectSeconds = std::min(options.limits.connectSeconds, options.limits.totalSeconds);
  } else if (name == "--signing-time-tolerance" && isWholeNumber(value)) {
    options.signingTimeTolerance = std::atol(value.c_str());
  } else {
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
    if (argument == "-h" || argument == "--help") {
      command.help = true;
      return command;
    }
    if (argument.rfind("--", 0) != 0) {
      files.push_back(argument);
      continue;
    }
    if (i + 1 >= argc) {
      command.error = argument + " needs a value";
      return command;
    }
    if (!setOption(command, argument, argv[++i])) return command;
    levelGiven = levelGiven || argument == "--level";
  }
  if (!levelGiven) command.error = "--level T or --level LT is needed";
  if (files.size() != 2) command.error = "IN.xml and OUT.xml are needed";
  if (command.options.level == ExtensionLevel::T && command.options.tsaUrl.empty()) command.error = "--level T needs --tsa URL";
  if (!command.options.tsaUrl.empty() && !isHttpUrl(command.options.tsaUrl)) {
    command.error = "the --tsa URL is not http or https: " + command.options.tsaUrl;
  }
  if (files.size() == 2) {
    command.input = files[0];
    command.output = files[1];
  }
  return command;
}
