// A canonical sink that digests what it receives, or keeps it: how checks take the octets a
// canonicalization or a reference's processing gives.
#pragma once

#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/canonical_xml.h"
#include "platform/linux/openssl_handles.h"

class DigestSink : public CanonicalSink {
 public:
  explicit DigestSink(const EVP_MD* digest);
  void write(std::string_view piece) override;
  std::vector<unsigned char> finish();

 private:
  EvpMdCtxPtr context;
  bool failed = false;
};

class TextSink : public CanonicalSink {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};
