// Inputs a hostile or broken page may send: each gets a clear result code and no crash.
#include "engine_fixture.h"

namespace {

using HostileInput = EngineTest;

// 100000 nested a elements inside a ds:Object; the expected 33 is the same code that invalid UTF-8
// and non-XML hex get below.
TEST_F(HostileInput, DeepNestingIsRefused) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  TemplateParts parts;
  parts.afterSignedInfo = "<ds:Object>" + deep + "</ds:Object>";
  EXPECT_EQ(sign(templateText(parts)), 33);
}

TEST_F(HostileInput, InvalidUtf8IsRefused) {
  TemplateParts parts;
  parts.afterSignedInfo = "<ds:Object>\xC3\x28 \xFF\xFE</ds:Object>";
  EXPECT_EQ(sign(templateText(parts)), 33);
}

TEST_F(HostileInput, HundredMegabytesOfHexThatIsNoXml) {
  // 100u << 20 is 104857600 'A' characters, which is valid hex that decodes to no XML. It goes
  // straight to completeSignature, bypassing sign's hex encoding.
  const std::string hex(100u << 20, 'A');
  std::string output;
  EXPECT_EQ(engine.completeSignature(certificateText.c_str(), hex.c_str(), Commitment::ProofOfApproval, output), 33);
}

TEST_F(HostileInput, CertificateOf64Kilobytes) {
  CertificateSpec spec{{{"CN", "Large Certificate"}}, {0x05}, 64 * 1024};
  // The serial byte 0x05 must show up as 5 in X509SerialNumber, and the certificate's PEM must
  // exceed 64 KiB.
  X509Ptr large = makeCertificate(spec, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
  addCertificate("0002-large", large.get());
  addKey("0002-large", sharedRsaKey(2048));
  certificateText = pemOf(large.get());
  EXPECT_GT(certificateText.size(), 64u * 1024);
  std::string xml;
  ASSERT_EQ(sign(templateText(), Commitment::ProofOfApproval, xml), 0);
  EXPECT_NE(xml.find("<ds:X509SerialNumber>5</ds:X509SerialNumber>"), std::string::npos);
}

TEST_F(HostileInput, KeyOfAnotherCertificate) {
  // Key index 2 differs from the signer certificate's key, so the pair no longer matches and the
  // engine returns 34.
  addKey("0001-signer", sharedRsaKey(2048, 2));
  EXPECT_EQ(sign(templateText()), 34);
}

}  // namespace
