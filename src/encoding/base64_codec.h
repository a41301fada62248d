// Base64 (RFC 4648 alphabet, "=" padding) in lines of 64 characters joined by a line feed,
// bare or inside the PEM certificate lines. The caller supplies the output buffers.
#pragma once

#include <cstddef>

enum PemKind : int { PEM_CERTIFICATE = 2, PEM_NONE = 5 };

// The codec's own result codes.
inline constexpr int kBase64BadArgument = 1;   // unknown kind (encoder); text shorter than the header (decoder)
inline constexpr int kBase64OutputTooSmall = 2;
inline constexpr int kBase64HeaderNotFound = 3;
inline constexpr int kBase64KindNotDecodable = 4;

// Characters base64Encode writes for `length` bytes of `kind`, header and trailer included,
// without a terminating zero; SIZE_MAX for an unknown kind or a text that cannot be represented.
std::size_t base64EncodedLength(std::size_t length, int kind);

// Writes header, body and trailer into `text` without a terminating zero. *textLength holds
// the buffer's capacity on entry and the number of characters written on success. Result 0;
// 1 for an unknown kind, 2 when the text would not fit; nothing is written on failure.
int base64Encode(const unsigned char* bytes, std::size_t length, char* text, std::size_t* textLength, int kind);

// Decodes the body that follows the PEM certificate header found within the first
// textLength characters of the zero-terminated `text`. *length holds the capacity of
// `bytes` on entry (at least 1) and the number of bytes decoded on success; it is left
// unchanged on every failure, which callers may rely on. When the decoded data reaches
// capacity - 1 bytes the decoder writes "ERROR_TO_SMALL_OUTPUT_BUFFER" on standard output
// and returns 2. Other results: 1 text shorter than the header, 3 header not found,
// 4 kind other than PEM_CERTIFICATE.
int base64Decode(const char* text, std::size_t textLength, unsigned char* bytes, std::size_t* length, int kind);

#include <string>
#include <vector>

// The DER bytes of a PEM certificate text, decoded into room for the text's length + 1, which
// always suffices; false when the decoder refuses it.
bool decodePemCertificate(const char* certificateText, std::vector<unsigned char>& der);

// The encoder's text as a string; empty for an unknown kind (a bare encoding of no bytes is empty too).
std::string base64EncodeToString(const unsigned char* bytes, std::size_t length, int kind);
