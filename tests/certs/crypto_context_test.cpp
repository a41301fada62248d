// The certificate list as the dialog sees it, from a real store on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "certs/crypto_context.h"
#include "encoding/base64_codec.h"
#include "temporary_store.h"

namespace {

// context refers to the process-wide CryptoContext, so every test works on the same object;
// listCertificates must replace its list on each call rather than add to it.
class CertificateList : public TemporaryStore {
 protected:
  CryptoContext& context = CryptoContext::process();
};

TEST_F(CertificateList, MissingStoreIsEmpty) {
  // A store directory that was never created gives code 0 and an empty list, not an error.
  EXPECT_EQ(context.listCertificates(), 0);
  EXPECT_TRUE(context.certificates.empty());
}

TEST_F(CertificateList, UnreadableStoreIsCode12AndEmptiesTheList) {
  addCertificate("0001-a", signerCertificate({{"CN", "A"}}).get());
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 1u);
  // Putting a regular file where the store directory was makes the read fail with 12. The list
  // filled by the first call must then be emptied, not left standing.
  std::filesystem::remove_all(store);
  writeFile(store, std::string("not a directory"));
  EXPECT_EQ(context.listCertificates(), 12);
  EXPECT_TRUE(context.certificates.empty());
}

TEST_F(CertificateList, EntriesInFileNameOrderWithTheirTexts) {
  X509Ptr second = signerCertificate({{"C", "PL"}, {"CN", "Zofia Nowak"}}, {0x70, 0x01, 0x2F});
  X509Ptr first = signerCertificate({{"C", "PL"}, {"O", "Org"}}, {0x07});
  // The files are added out of file-name order, so the expected order shows that listing follows
  // the file names, not the order of adding.
  addCertificate("0002-zofia", second.get());
  addCertificate("0001-org", first.get());
  // Neither the text file nor the certificate file with an undecodable body stops the listing: the
  // code stays 0 and only the two good certificates are counted.
  writeFile(store / "0003-notes.txt", std::string("ignored"));
  writeFile(store / "0004-broken.crt", std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"));

  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 2u);
  const CertificateEntry& org = context.certificates[0];
  // The subject has no CN, and the expected subjectName is the O value.
  EXPECT_EQ(org.subjectName, "Org");
  EXPECT_EQ(org.issuerName, "Test CA");
  // serialText is the serial's bytes in uppercase hex with leading zeros kept: {0x07} gives "07"
  // and {0x70, 0x01, 0x2F} gives "70012F".
  EXPECT_EQ(org.serialText, "07");
  EXPECT_EQ(org.certificateText, base64EncodeToString(derOf(first.get()).data(), derOf(first.get()).size(),
                                                      PEM_CERTIFICATE));
  EXPECT_EQ(context.certificates[1].subjectName, "Zofia Nowak");
  EXPECT_EQ(context.certificates[1].serialText, "70012F");

  // Listing again replaces the list.
  ASSERT_EQ(context.listCertificates(), 0);
  EXPECT_EQ(context.certificates.size(), 2u);
}

TEST_F(CertificateList, SerialWithTheTopBitSetKeepsItsSignByte) {
  addCertificate("0001-a", signerCertificate({{"CN", "A"}}, {0x80, 0x01}).get());
  ASSERT_EQ(context.listCertificates(), 0);
  // Serial bytes {0x80, 0x01} come back as "008001": the leading zero byte that DER adds to keep a
  // positive integer positive stays in the text.
  EXPECT_EQ(context.certificates.at(0).serialText, "008001");
}

TEST_F(CertificateList, LongCertificatesAreListedWithTheirWholeText) {
  CertificateSpec spec{{{"CN", "Long"}}, {0x01}, 3000};
  X509Ptr longCertificate = makeCertificate(spec, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
  const std::vector<unsigned char> der = derOf(longCertificate.get());
  // The test first makes sure the DER really is this large, so the later size check on the Base64
  // text means something.
  ASSERT_GT(der.size(), 2982u);
  addCertificate("0001-long", longCertificate.get());
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 1u);
  // The whole Base64 text, more than 4096 characters, is kept and must equal the full encoding.
  EXPECT_GT(context.certificates[0].certificateText.size(), 4096u);
  EXPECT_EQ(context.certificates[0].certificateText, base64EncodeToString(der.data(), der.size(), PEM_CERTIFICATE));
}

TEST_F(CertificateList, IssuerWithoutSlashFormIsLeftOut) {
  // An issuer with an empty name has no slash form.
  X509Ptr noIssuerName = makeCertificate({{}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  addCertificate("0001-empty", noIssuerName.get());
  addCertificate("0002-fine", signerCertificate({{"CN", "Fine"}}).get());
  ASSERT_EQ(context.listCertificates(), 0);
  // A certificate whose issuer has no slash form is dropped without failing the listing, and the
  // next file is still listed.
  ASSERT_EQ(context.certificates.size(), 1u);
  EXPECT_EQ(context.certificates[0].subjectName, "Fine");
}

TEST_F(CertificateList, QuotedIssuerNamesAreListed) {
  X509Ptr issuer = makeCertificate({{{"C", "PL"}, {"O", "Firma, Sp. z o.o."}}}, sharedRsaKey(2048, 1), nullptr,
                                   sharedRsaKey(2048, 1));
  X509Ptr signer = makeCertificate({{{"CN", "Jan"}}}, sharedRsaKey(2048), issuer.get(), sharedRsaKey(2048, 1));
  addCertificate("0001-jan", signer.get());
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 1u);
  // The comma inside the quoted O value does not split the name; issuerName is the bare value
  // without its quotes.
  EXPECT_EQ(context.certificates[0].issuerName, "Firma, Sp. z o.o.");
}

// Each entry says whether its certificate can sign now and whether it is qualified, read from
// the certificates themselves: the key usage (without the extension a key is unrestricted),
// the validity period, the QcCompliance statement among the qcStatements.
TEST_F(CertificateList, EachEntrySaysWhetherItMaySignAndWhetherItIsQualified) {
  constexpr const char* kQcCompliance = "0.4.0.1862.1.1";
  constexpr const char* kQcSscd = "0.4.0.1862.1.4";
  constexpr long kDay = 24 * 3600;
  struct Case {
    const char* name;
    CertificateSpec spec;
    SigningFitness expected;
  };
  // Each case pairs a spec with {qualified, bar}. The validity fields are offsets from now in
  // seconds: -10 days to -1 day gives Expired, and +1 to +10 days gives NotYetValid.
  // QualifiedAuthentication shows that qualification and the bar are judged independently.
  const Case cases[] = {
      {"NoKeyUsage", {{{"CN", "Bez ograniczeń"}}}, {false, SigningBar::None}},
      {"NonRepudiation", {{{"CN", "Podpis"}}, {0x02}, 0, "nonRepudiation"}, {false, SigningBar::None}},
      {"OnlyKeyEncipherment", {{{"CN", "Szyfrowanie"}}, {0x03}, 0, "keyEncipherment"}, {false, SigningBar::KeyUsage}},
      {"Expired", {{{"CN", "Stary"}}, {0x04}, 0, "", -10 * kDay, -kDay}, {false, SigningBar::Expired}},
      {"NotYetValid", {{{"CN", "Przyszły"}}, {0x05}, 0, "", kDay, 10 * kDay}, {false, SigningBar::NotYetValid}},
      {"Qualified", {{{"CN", "Kwalifikowany"}}, {0x06}, 0, "nonRepudiation", -3600, kDay, {kQcSscd, kQcCompliance}},
       {true, SigningBar::None}},
      {"QualifiedAuthentication",
       {{{"CN", "Uwierzytelnianie"}}, {0x07}, 0, "keyEncipherment", -3600, kDay, {kQcCompliance}},
       {true, SigningBar::KeyUsage}},
      {"StatementsWithoutCompliance", {{{"CN", "Tylko SSCD"}}, {0x08}, 0, "", -3600, kDay, {kQcSscd}},
       {false, SigningBar::None}},
  };
  for (const Case& c : cases) {
    X509Ptr certificate = makeCertificate(c.spec, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
    // Each file is named after its case, so the listing order differs from the table order; that
    // is why the entries are found by subject below rather than by index.
    addCertificate(c.name, certificate.get());
  }
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto entry = std::find_if(context.certificates.begin(), context.certificates.end(),
                                    [&](const CertificateEntry& e) { return e.subjectName == c.spec.subject[0].value; });
    ASSERT_NE(entry, context.certificates.end()) << c.name;
    EXPECT_EQ(entry->fitness.qualified, c.expected.qualified) << c.name;
    EXPECT_EQ(entry->fitness.bar, c.expected.bar) << c.name;
  }
}

// qcStatements as a certificate may carry them, well or badly formed: only a well-formed
// sequence naming QcCompliance counts, and nothing is read past the bytes given.
TEST(QcStatements, OnlyAWellFormedComplianceStatementCounts) {
  using Bytes = std::vector<BYTE>;
  const Bytes compliance = {0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01};
  struct Case {
    const char* name;
    Bytes statements;
    bool qualified;
  };
  Bytes withInfo = {0x30, 0x0F, 0x30, 0x0D, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x06, 0x30, 0x03, 0x06, 0x01, 0x00};
  withInfo.insert(withInfo.end(), compliance.begin(), compliance.end());
  // The second byte is set to the number of bytes after the first two, so the leading length also
  // covers the compliance bytes appended after the statement with info.
  withInfo[1] = static_cast<BYTE>(withInfo.size() - 2);
  const Case cases[] = {
      {"Compliance", {0x30, 0x0A, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01}, true},
      {"AfterAStatementWithInfo", withInfo, true},
      {"LongFormLength", {0x30, 0x81, 0x0A, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01}, true},
      {"AnotherStatement", {0x30, 0x0A, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x04}, false},
      {"LongerOid", {0x30, 0x0B, 0x30, 0x09, 0x06, 0x07, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01, 0x01}, false},
      {"Empty", {}, false},
      {"Truncated", {0x30, 0x0A, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E}, false},
      {"LengthPastTheEnd", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x30}, false},
      {"IndefiniteLength", {0x30, 0x80, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01, 0x00, 0x00}, false},
      {"NotASequence", {0x31, 0x0A, 0x30, 0x08, 0x06, 0x06, 0x04, 0x00, 0x8E, 0x46, 0x01, 0x01}, false},
  };
  // Each byte vector goes straight to statesQcCompliance; no certificate is built.
  for (const Case& c : cases) EXPECT_EQ(statesQcCompliance(c.statements), c.qualified) << c.name;
}

}  // namespace
