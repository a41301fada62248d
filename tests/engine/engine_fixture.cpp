/*
 * Gives the engine tests a signer. Before each test, a certificate and its 2048-bit RSA key go
 * into the temporary store under one label, and the certificate's PEM text is kept for the engine.
 * sign passes a template to the engine as hex, then checks and decodes the hex that comes back and
 * parses it once to see that it is well-formed. SignedDocument holds a parsed document with an
 * XPath context, so tests can count nodes or read string values. referenceWithDigest builds a
 * Reference whose DigestValue is computed from the canonical text it is given.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <map>

#include "encoding/base64_codec.h"


void EngineTest::SetUp() {
  TemporaryStore::SetUp();
  // The serial bytes 0x30 0x39 make 0x3039, which is 12345, the serial number the signed-document
  // tests expect to see written.
  signer = signerCertificate({{"C", "PL"}, {"O", "Urząd"}, {"CN", "Jan Kowalski"}}, {0x30, 0x39});
  addCertificate("0001-signer", signer.get());
  // The key is stored under the same label as the certificate; KeyOfAnotherCertificate replaces it
  // under that label to break the pair.
  addKey("0001-signer", sharedRsaKey(2048));
  certificateText = pemOf(signer.get());
}

int EngineTest::sign(const std::string& xml, Commitment commitment, std::string& signedXml) {
  std::string signedHex;
  const int code = engine.completeSignature(certificateText.c_str(), toHex(xml).c_str(), commitment, signedHex);
  if (code == 0) {
    // Only upper-case hex passes, because find_first_not_of returns npos only when every character
    // is one of the sixteen listed.
    EXPECT_EQ(signedHex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_TRUE(fromHex(signedHex, signedXml));
    EXPECT_TRUE(SignedDocument(signedXml).parsed()) << "not well-formed";
  }
  return code;
}

SignedDocument::SignedDocument(const std::string& xml) {
  document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (document == nullptr) return;
  context = xmlXPathNewContext(document);
  // Queries match by namespace URI, so these prefixes work whatever prefix the parsed document
  // itself uses, such as dsig or none.
  xmlXPathRegisterNs(context, BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
  xmlXPathRegisterNs(context, BAD_CAST "xades", BAD_CAST "http://uri.etsi.org/01903/v1.3.2#");
}

SignedDocument::~SignedDocument() {
  xmlXPathFreeContext(context);
  xmlFreeDoc(document);
}

int SignedDocument::count(const std::string& expression) {
  const std::string counted = "count(" + expression + ")";
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST counted.c_str(), context);
  // Wrapping the expression in count() makes any node-set expression give a number, and -1 marks
  // an expression that fails to evaluate. For example, three matching nodes give 3.0, which is
  // cast to 3.
  const int number = result != nullptr ? static_cast<int>(xmlXPathCastToNumber(result)) : -1;
  xmlXPathFreeObject(result);
  return number;
}

std::string SignedDocument::text(const std::string& expression) {
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context);
  // XPath string conversion gives the string-value of the first node in document order, or an
  // empty string for an empty node set.
  xmlChar* value = xmlXPathCastToString(result);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  xmlXPathFreeObject(result);
  return text;
}

std::string referenceWithDigest(const std::string& uri, const std::string& canonical, const std::string& digestMethod,
                                bool enveloped) {
  // Maps each digest URI to its OpenSSL name; at throws std::out_of_range for any other URI.
  static const std::map<std::string, const char*> kDigests = {
      {kSha1Uri, "SHA1"},
      {kSha256Uri, "SHA256"},
      {"http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384"},
      {"http://www.w3.org/2001/04/xmlenc#sha512", "SHA512"}};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(canonical.data(), canonical.size(), digest, &length, EVP_get_digestbyname(kDigests.at(digestMethod)),
             nullptr);
  return "<ds:Reference URI=\"" + uri + "\">" +
         (enveloped ? "<ds:Transforms><ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                      "</ds:Transforms>"
                    : "") +
         "<ds:DigestMethod Algorithm=\"" + digestMethod + "\"/><ds:DigestValue>" +
         base64EncodeToString(digest, length, PEM_NONE) + "</ds:DigestValue></ds:Reference>";
}
