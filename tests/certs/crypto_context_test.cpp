// The certificate list as the dialog sees it, from a real store on disk.
#include <gtest/gtest.h>

#include "certs/crypto_context.h"
#include "encoding/base64_codec.h"
#include "temporary_store.h"

namespace {

class CertificateList : public TemporaryStore {
 protected:
  CryptoContext& context = CryptoContext::process();
};

TEST_F(CertificateList, MissingStoreIsEmpty) {
  EXPECT_EQ(context.listCertificates(), 0);
  EXPECT_TRUE(context.certificates.empty());
}

TEST_F(CertificateList, UnreadableStoreIsCode12AndEmptiesTheList) {
  addCertificate("0001-a", signerCertificate({{"CN", "A"}}).get());
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 1u);
  std::filesystem::remove_all(store);
  writeFile(store, std::string("not a directory"));
  EXPECT_EQ(context.listCertificates(), 12);
  EXPECT_TRUE(context.certificates.empty());
}

TEST_F(CertificateList, EntriesInFileNameOrderWithTheirTexts) {
  X509Ptr second = signerCertificate({{"C", "PL"}, {"CN", "Zofia Nowak"}}, {0x70, 0x01, 0x2F});
  X509Ptr first = signerCertificate({{"C", "PL"}, {"O", "Org"}}, {0x07});
  addCertificate("0002-zofia", second.get());
  addCertificate("0001-org", first.get());
  writeFile(store / "0003-notes.txt", std::string("ignored"));
  writeFile(store / "0004-broken.crt", std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"));

  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 2u);
  const CertificateEntry& org = context.certificates[0];
  EXPECT_EQ(org.subjectName, "Org");
  EXPECT_EQ(org.issuerName, "Test CA");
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
  EXPECT_EQ(context.certificates.at(0).serialText, "008001");
}

TEST_F(CertificateList, LongCertificatesAreListedWithTheirWholeText) {
  CertificateSpec spec{{{"CN", "Long"}}, {0x01}, 3000};
  X509Ptr longCertificate = makeCertificate(spec, sharedRsaKey(2048), authority.get(), sharedRsaKey(2048, 1));
  const std::vector<unsigned char> der = derOf(longCertificate.get());
  ASSERT_GT(der.size(), 2982u);
  addCertificate("0001-long", longCertificate.get());
  ASSERT_EQ(context.listCertificates(), 0);
  ASSERT_EQ(context.certificates.size(), 1u);
  EXPECT_GT(context.certificates[0].certificateText.size(), 4096u);
  EXPECT_EQ(context.certificates[0].certificateText, base64EncodeToString(der.data(), der.size(), PEM_CERTIFICATE));
}

TEST_F(CertificateList, IssuerWithoutSlashFormIsLeftOut) {
  // An issuer with an empty name has no slash form.
  X509Ptr noIssuerName = makeCertificate({{}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  addCertificate("0001-empty", noIssuerName.get());
  addCertificate("0002-fine", signerCertificate({{"CN", "Fine"}}).get());
  ASSERT_EQ(context.listCertificates(), 0);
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
  EXPECT_EQ(context.certificates[0].issuerName, "Firma, Sp. z o.o.");
}

}  // namespace
