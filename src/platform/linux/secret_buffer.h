// A password or PIN: wiped when it is released, never copied. Its text is zero-terminated,
// for the interfaces that take a C string.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <string_view>
#include <vector>

class SecretBuffer {
 public:
  SecretBuffer() = default;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() { clear(); }

  void assign(std::string_view text) {
    clear();
    bytes.reserve(text.size() + 1);  // one allocation, so no unwiped copy is left behind
    bytes.assign(text.begin(), text.end());
    bytes.push_back('\0');
  }

  void clear() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
  }

  const char* data() const { return bytes.empty() ? "" : bytes.data(); }
  std::size_t size() const { return bytes.empty() ? 0 : bytes.size() - 1; }
  bool empty() const { return size() == 0; }

 private:
  std::vector<char> bytes;
};
