// What the user's store keeps between one opening and the next in a process: the token
// modules, loaded on first use (loading and finalising every module on each opening cost
// more than the signature), and the parsed contents of its files while they are unchanged.
// Decrypted keys are never kept: an encrypted key is unlocked for each signature.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/linux/openssl_handles.h"
#include "platform/linux/parsed_certificates.h"
#include "platform/linux/parsed_file_cache.h"
#include "platform/linux/private_key_file.h"
#include "platform/linux/signature_pin_tokens.h"
#include "platform/linux/token_modules.h"

// A key file as read: its bytes, and the key itself when the file holds it unencrypted.
struct KeyFile {
  std::vector<unsigned char> data;
  KeyDecoding decoding = KeyDecoding::WrongPasswordOrNotAKey;
  EvpPkeyPtr plainKey;

  static std::shared_ptr<const KeyFile> read(std::vector<unsigned char> data);
};

class StoreCache {
 public:
  // The one cache of the process.
  static StoreCache& process();
  ~StoreCache();

  // The loaded modules; loaded again when one of them failed since. Null when p11-kit gives none.
  std::shared_ptr<TokenModules> tokenModules();

  ParsedFileCache<std::vector<unsigned char>> certificateFiles;  // the DER bytes each file holds
  ParsedFileCache<KeyFile> keyFiles;
  ParsedCertificates certificates;  // every certificate the process reads, the page's too
  SignaturePinTokens signaturePinTokens;

  // Lets go of everything (the modules once no key holds them): the plugin's shutdown, the host's exit.
  void release();

 private:
  std::mutex modulesMutex;
  std::shared_ptr<TokenModules> modules;
};
