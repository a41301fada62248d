// The system's only use of a private key: find the certificate in the user's store, have
// its key sign the hash of some bytes, and return the signature most significant byte first
// (for an EC key: r and s of the curve order's length each).
#pragma once

#include <cstddef>
#include <vector>

#include "certs/crypto_context.h"
#include "certs/signature_algorithm.h"

// Result 0 and the signature; otherwise 21 (certificate text not decodable), 12 (store not
// opened), 13 (certificate not in the store), 20 (no private key), or a code of hashAndSign.
// On failure the signature is empty. The context holds no key afterwards, whatever the result.
int signWithCertificate(CryptoContext& context, const char* certificateText, const unsigned char* data,
                        std::size_t dataLength, std::vector<unsigned char>& signature);

// The same with the algorithm given: a key of the other kind is 20 and signs nothing.
int signWithCertificate(CryptoContext& context, const char* certificateText, const unsigned char* data,
                        std::size_t dataLength, const SignatureAlgorithm& algorithm,
                        std::vector<unsigned char>& signature);

// With the context's acquired key: 0, or 19 (no key held), 14 (hash not created), 15 (data
// not hashed), 16 (signature size unknown), 7 (no memory), 18 (the user cancelled the key's
// prompt), 17 (signing failed).
int hashAndSign(CryptoContext& context, const unsigned char* data, std::size_t dataLength,
                std::vector<unsigned char>& signature);

// The same through the newer key interface, for a key held as an NCRYPT_KEY_HANDLE: an EC key's
// r and s, or an RSA key's PKCS #1 v1.5 signature, most significant byte first.
int hashAndSignWithNcrypt(CryptoContext& context, const unsigned char* data, std::size_t dataLength,
                          bool ellipticCurve, std::vector<unsigned char>& signature);

void reverseBytes(unsigned char* buffer, std::size_t length);
