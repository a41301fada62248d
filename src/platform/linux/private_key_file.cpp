/*
 * Decodes a private key in any format OpenSSL's decoders accept, offering a password only when the
 * decoder asks for one. The callback state records whether a password was requested, which tells a
 * missing password apart from a wrong one.
 */
#include "platform/linux/private_key_file.h"

#include <openssl/err.h>

#include <cstring>

namespace {

struct PassphraseState {
  const SecretBuffer* password;
  bool asked = false;
};

// Returning 0 fails the decode: with no password, or one longer than the decoder's buffer.
int offerPassword(char* buffer, std::size_t capacity, std::size_t* length, const OSSL_PARAM*, void* argument) {
  auto* state = static_cast<PassphraseState*>(argument);
  state->asked = true;
  if (state->password == nullptr || state->password->size() > capacity) return 0;
  std::memcpy(buffer, state->password->data(), state->password->size());
  *length = state->password->size();
  return 1;
}

}  // namespace

KeyDecoding decodePrivateKey(const std::vector<unsigned char>& data, const SecretBuffer* password, EvpPkeyPtr& key) {
  EVP_PKEY* decoded = nullptr;
  PassphraseState state{password};
  // Null format, structure and library context let the decoder try every input form; the selection
  // requires a full key pair.
  DecoderCtxPtr decoder(
      OSSL_DECODER_CTX_new_for_pkey(&decoded, nullptr, nullptr, nullptr, EVP_PKEY_KEYPAIR, nullptr, nullptr));
  if (!decoder || OSSL_DECODER_CTX_set_passphrase_cb(decoder.get(), offerPassword, &state) != 1) {
    ERR_clear_error();
    return KeyDecoding::WrongPasswordOrNotAKey;
  }
  const unsigned char* in = data.data();
  std::size_t length = data.size();
  const bool ok = OSSL_DECODER_from_data(decoder.get(), &in, &length) == 1 && decoded != nullptr;
  // The error queue is emptied on both paths so OpenSSL failures here do not show up in later
  // error reports.
  ERR_clear_error();
  if (ok) {
    key.reset(decoded);
    return KeyDecoding::Decoded;
  }
  EVP_PKEY_free(decoded);
  // NeedsPassword only when the decoder asked and no password was given; a rejected password
  // cannot be told from data that is no key.
  return state.asked && password == nullptr ? KeyDecoding::NeedsPassword : KeyDecoding::WrongPasswordOrNotAKey;
}
