/*
 * Writes a signed document into the work directory and runs an external verifier over it, and the
 * result is whether that command exited with status zero. Both verifiers go through runs, which
 * sends the command's standard output and error to a log file and, on failure, adds a non-fatal
 * test failure that carries the log's text. The xmlsec1 check also writes the signer's PEM
 * certificate beside the document and maps the sample's detached URL to the local sample file.
 */
#include "xmlsec_verifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The log is overwritten (">") by each call, so after a failure it holds only that command's
// output. ADD_FAILURE does not stop the test, so the caller still gets false and decides what to
// do next.
bool runs(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
  if (status != 0) {
    std::ifstream in(log);
    ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return status == 0;
}

}  // namespace

bool verifiedByXsec(const std::string& signedXml, const fs::path& workDirectory) {
  const fs::path document = workDirectory / "signed-for-xsec.xml";
  // Written in binary mode so the signed bytes reach the verifier unchanged; the temporary stream
  // is flushed and closed before the command runs.
  std::ofstream(document, std::ios::binary) << signedXml;
  // XAdES names SignedProperties by its Id attribute, which no DTD declares.
  return runs(std::string(XSEC_CHECKSIG) + " --id Id " + document.string(), workDirectory / "xsec.log");
}

bool verifiedByXmlsec(const std::string& signedXml, const std::string& signerPem, const fs::path& workDirectory) {
  // OVREL_SOURCE_DIR is a build-time definition, so the samples are read from the source tree, not
  // from the work directory.
  const fs::path samples = fs::path(OVREL_SOURCE_DIR) / "samples" / "templates";
  const fs::path document = workDirectory / "signed.xml";
  const fs::path certificate = workDirectory / "signer.pem";
  const fs::path log = workDirectory / "xmlsec.log";
  std::ofstream(document, std::ios::binary) << signedXml;
  std::ofstream(certificate) << signerPem;
  // The samples' detached data and DTD-declared ID are given to xmlsec1 as a verifier would have them.
  const std::string command = std::string(XMLSEC1) + " --verify --insecure --pubkey-cert-pem " + certificate.string() +
                              " --id-attr:nr dokument --url-map:http://example.com/dokumenty/umowa.txt " +
                              (samples / "umowa.txt").string() + " " + document.string();
  // The certificate is given with --pubkey-cert-pem, so the key that verifies is the one passed
  // in, not one found in the document.
  return runs(command, log);
}
