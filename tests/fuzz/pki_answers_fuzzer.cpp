// What ovrel-extend reads from servers and from signatures: a time-stamping authority's
// response, a time-stamp token already in a signature, an OCSP response and a CRL, each
// through the checks it meets there. The first byte chooses which.
#include <cstddef>
#include <cstdint>

#include "validation/check_failure.h"
#include "validation/revocation.h"
#include "validation/time_stamp.h"
#include "test_pki.h"

namespace {

struct Askings {
  X509StorePtr trust{X509_STORE_new()};
  X509Ptr issuer;
  X509Ptr subject;
  TimeStampRequest timeStamp;
  OcspQuery ocsp;

  Askings() {
    EVP_PKEY* key = sharedRsaKey(2048);
    issuer = makeCertificate({{{"CN", "Fuzz CA"}}}, key, nullptr, key);
    subject = makeCertificate({{{"CN", "Fuzz signer"}}, {0x02}}, key, issuer.get(), key);
    X509_STORE_add_cert(trust.get(), issuer.get());
    timeStamp = makeTimeStampRequest(Der(32, 0x5a), EVP_sha256());
    ocsp = makeOcspQuery(subject.get(), issuer.get());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Askings askings;
  if (size == 0) return 0;
  const Der answer(data + 1, data + size);
  try {
    switch (data[0] % 4) {
      case 0:
        checkTimeStampResponse(answer, askings.timeStamp, askings.trust.get());
        break;
      case 1:
        readTimeStampToken(answer);
        break;
      case 2:
        checkOcspResponse(answer, askings.ocsp, askings.trust.get(), nullptr, "the fuzzed certificate", 0);
        break;
      default:
        checkCrl(answer, askings.subject.get(), askings.issuer.get(), 0);
        break;
    }
  } catch (const CheckFailure&) {
  }
  return 0;
}
