/*
 * Runs the certificate choice: rebuilds the context's list, asks the wired chooser, then copies
 * the chosen PEM text through the allocation seam.
 */
#include <cstring>
#include <memory>

#include "certs/byte_allocation.h"
#include "certs/certificate_chooser.h"
#include "certs/crypto_context.h"
#include "result_codes.h"

namespace {

struct ReleaseBytes {
  void operator()(char* block) const { releaseBytes(block); }
};

}  // namespace

int chooseCertificate(CryptoContext& context, std::string& certificateText) {
  // Clearing first leaves the text empty on every failure path.
  certificateText.clear();
  if (const int code = context.listCertificates(); code != kOk) return code;
  std::string chosen;
  // A null chooser, kCancelled and kNotShown all map to kNoCertificateChosen.
  if (context.chooser == nullptr || context.chooser->showModal(context, chosen) != CertificateChooser::kChosen) {
    return kNoCertificateChosen;
  }
  // The chosen text is copied for the caller: length + 1 bytes.
  std::unique_ptr<char, ReleaseBytes> copy(static_cast<char*>(allocateBytes(chosen.size() + 1)));
  // On copy failure certificateText is still empty and the result is 7.
  if (!copy) return kOutOfMemory;
  std::memcpy(copy.get(), chosen.c_str(), chosen.size() + 1);
  certificateText.assign(copy.get(), chosen.size());
  return kOk;
}
