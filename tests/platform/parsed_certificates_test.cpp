// The process's parsed certificates: the same bytes give the same certificate, bytes that are
// not exactly one certificate give none, and a store larger than the cache still parses.
#include "platform/linux/parsed_certificates.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_pki.h"

namespace {

// Each number gives its own subject name and a two-byte serial, high byte first (258 gives 0x01
// 0x02); the key is shared, so only name and serial tell the certificates apart.
X509Ptr certificateNumbered(int number) {
  EVP_PKEY* key = sharedRsaKey(2048);
  CertificateSpec spec{{{"CN", "Certyfikat " + std::to_string(number)}},
                       {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)}};
  return makeCertificate(spec, key, nullptr, key);
}

TEST(ParsedCertificates, SameBytesSameCertificateAndOnlyWholeCertificates) {
  ParsedCertificates parsed;
  const std::vector<unsigned char> der = derOf(certificateNumbered(1).get());
  const X509Ptr first = parsed.parse(der.data(), der.size());
  ASSERT_TRUE(first);
  // Parsing the same bytes again gives back the very same object, not an equal copy.
  EXPECT_EQ(parsed.parse(der.data(), der.size()).get(), first.get());

  std::vector<unsigned char> longer = der;
  longer.push_back(0);
  // One trailing byte is enough to refuse the bytes, as is dropping the last one.
  EXPECT_FALSE(parsed.parse(longer.data(), longer.size())) << "a byte after the certificate";
  EXPECT_FALSE(parsed.parse(der.data(), der.size() - 1)) << "cut short";
  EXPECT_FALSE(parsed.parse(nullptr, 0));
}

// Three hundred distinct certificates; once the cache is full, the first one must still come back,
// and comparing its DER shows it is the right one.
TEST(ParsedCertificates, MoreCertificatesThanItKeepsStillParse) {
  ParsedCertificates parsed;
  std::vector<std::vector<unsigned char>> ders;
  for (int number = 0; number < 300; ++number) ders.push_back(derOf(certificateNumbered(number).get()));
  for (const auto& der : ders) ASSERT_TRUE(parsed.parse(der.data(), der.size()));
  const X509Ptr again = parsed.parse(ders.front().data(), ders.front().size());
  ASSERT_TRUE(again);
  EXPECT_EQ(derOf(again.get()), ders.front());
  // After clear, parsing works again from an empty cache.
  parsed.clear();
  EXPECT_TRUE(parsed.parse(ders.back().data(), ders.back().size()));
}

}  // namespace
