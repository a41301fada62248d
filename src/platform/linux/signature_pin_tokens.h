// The tokens known to have a PIN of their own for signatures (a qualified signature card's
// second PIN), by serial number, for the process's life: once a card turned the user's PIN
// away for a signature, the user is asked for the signature PIN straight away, and no try of it
// is spent on a PIN the user did not type for it.
#pragma once

#include <mutex>
#include <set>
#include <string>

class SignaturePinTokens {
 public:
  bool known(const std::string& serial) const {
    const std::lock_guard<std::mutex> held(lock);
    return serials.count(serial) > 0;
  }
  void remember(const std::string& serial) {
    const std::lock_guard<std::mutex> held(lock);
    serials.insert(serial);
  }

 private:
  mutable std::mutex lock;
  std::set<std::string> serials;
};
