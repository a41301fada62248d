// The platform's name texts for real certificates, and what the certificate list and the
// signature make of them.
#include <gtest/gtest.h>

#include "certs/certificate_texts.h"
#include "certs/distinguished_name.h"
#include "platform/cryptoapi_handles.h"
#include "test_pki.h"

namespace {

// issuer is the issuer's name as built; x500Text is what issuerNameText must return, and
// displayName is the platform's display text for the issuer.
struct NameCase {
  const char* name;
  DistinguishedName issuer;
  std::string x500Text;
  std::string displayName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class IssuerNameText : public ::testing::TestWithParam<NameCase> {};

TEST_P(IssuerNameText, AsThePlatformWritesIt) {
  // The issuer is self-issued under the case's name and signs the certificate. The texts come from
  // the platform's parse of the DER, not from OpenSSL.
  X509Ptr issuer = makeCertificate({GetParam().issuer}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  X509Ptr certificate = makeCertificate({{{"CN", "Signer"}}}, sharedRsaKey(2048), issuer.get(), sharedRsaKey(2048));
  const std::vector<unsigned char> der = derOf(certificate.get());
  CertContextPtr context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(issuerNameText(context.get()), GetParam().x500Text);
  EXPECT_EQ(displayName(context.get(), CERT_NAME_ISSUER_FLAG), GetParam().displayName);
  EXPECT_EQ(displayName(context.get(), 0), "Signer");
  std::string slashName;
  // Every X.500 text the platform writes must also convert to a slash name, which ties the list's
  // conversion to the platform's output.
  EXPECT_EQ(toSlashName(GetParam().x500Text.c_str(), slashName), 0);
}

// The table shows that known attributes get the platform's short keys, unknown ones appear as OID.
// and their dotted number, and values with commas, quotes, edge blanks, '+', '=', '<', '#' or ';'
// are quoted with inner quotes doubled. Some bytes are written as backslash hex while a tab and
// 0x7F stay as they are, a multi-valued name is joined with " + ", and the display text falls back
// from CN to OU to E.
INSTANTIATE_TEST_SUITE_P(
    Table, IssuerNameText,
    ::testing::Values(
        NameCase{"Plain", {{"C", "PL"}, {"O", "Org"}, {"CN", "Name"}}, "C=PL, O=Org, CN=Name", "Name"},
        NameCase{"PlatformKeys",
                 {{"C", "PL"}, {"ST", "mazowieckie"}, {"L", "Warszawa"}, {"street", "Prosta 1"}, {"O", "Org"},
                  {"OU", "IT"}, {"title", "Dr"}, {"GN", "Jan"}, {"SN", "Kowalski"}, {"initials", "JK"},
                  {"DC", "example"}, {"emailAddress", "jan@example.pl"}, {"2.5.4.5", "PESEL:123"},
                  {"1.2.3.4.5", "other"}, {"CN", "Jan Kowalski"}},
                 "C=PL, S=mazowieckie, L=Warszawa, STREET=Prosta 1, O=Org, OU=IT, T=Dr, G=Jan, SN=Kowalski, I=JK, "
                 "DC=example, E=jan@example.pl, OID.2.5.4.5=PESEL:123, OID.1.2.3.4.5=other, CN=Jan Kowalski",
                 "Jan Kowalski"},
        NameCase{"NonAscii",
                 {{"C", "PL"}, {"O", "Zakład Usług Łączności"}, {"CN", "Żółć Gęślą"}},
                 "C=PL, O=Zakład Usług Łączności, CN=Żółć Gęślą", "Żółć Gęślą"},
        NameCase{"QuotedValues",
                 {{"C", "PL"}, {"O", "Firma, Sp. z o.o."}, {"OU", "Say \"hi\""}, {"CN", " padded "}},
                 "C=PL, O=\"Firma, Sp. z o.o.\", OU=\"Say \"\"hi\"\"\", CN=\" padded \"", " padded "},
        NameCase{"SpecialCharacters",
                 {{"O", "a+b"}, {"OU", "x=y"}, {"CN", "<tag>#1;"}},
                 "O=\"a+b\", OU=\"x=y\", CN=\"<tag>#1;\"", "<tag>#1;"},
        NameCase{"CharactersXmlCannotCarry",
                 {{"O", "a\x01" "b\tc"}, {"OU", "\xEF\xBF\xBE"}, {"CN", "x\x1B[31my\x7F"}},
                 "O=a\\01b\tc, OU=\\EF\\BF\\BE, CN=x\\1B[31my\x7F", "x\\1B[31my\x7F"},
        NameCase{"MultiValued", {{"C", "PL"}, {"CN", "A"}, {"SN", "B", true}}, "C=PL, CN=A + SN=B", "A"},
        NameCase{"DisplayFallsBackToOU", {{"C", "PL"}, {"O", "Org"}, {"OU", "Unit"}}, "C=PL, O=Org, OU=Unit", "Unit"},
        NameCase{"DisplayFallsBackToEmail", {{"C", "PL"}, {"emailAddress", "a@b.pl"}}, "C=PL, E=a@b.pl", "a@b.pl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IssuerNameText, CutToTheCallersBufferWithItsZero) {
  X509Ptr certificate = makeCertificate({{{"C", "PL"}, {"CN", "Name"}}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  const std::vector<unsigned char> der = derOf(certificate.get());
  CertContextPtr context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  const CERT_NAME_BLOB* issuer = &context->pCertInfo->Issuer;
  // A null buffer returns the size needed: "C=PL, CN=Name" is 13 characters, plus the terminating
  // zero makes 14.
  EXPECT_EQ(CertNameToStrA(X509_ASN_ENCODING, issuer, CERT_X500_NAME_STR, nullptr, 0), 14u);
  char buffer[8];
  // With an 8-byte buffer the return is 8, and the text is cut to 7 characters followed by the
  // zero.
  EXPECT_EQ(CertNameToStrA(X509_ASN_ENCODING, issuer, CERT_X500_NAME_STR, buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "C=PL, C");
}

TEST(CertificateContext, RefusesWhatIsNotExactlyOneCertificate) {
  X509Ptr certificate = makeCertificate({{{"CN", "Name"}}}, sharedRsaKey(2048), nullptr, sharedRsaKey(2048));
  std::vector<unsigned char> der = derOf(certificate.get());
  // A DER one byte short, the same DER with one byte appended, and five bytes that are not a
  // certificate all give no context.
  EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size() - 1)), nullptr);
  der.push_back(0);
  EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())), nullptr);
  const unsigned char notACertificate[] = {0x30, 0x03, 0x02, 0x01, 0x05};
  EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, notACertificate, sizeof notACertificate), nullptr);
}

}  // namespace
