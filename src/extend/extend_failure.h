// Why a signature could not be extended. Thrown inside the extension code and turned into the
// tool's exit status and message at its one public entry, extendSignature.
#pragma once

#include <stdexcept>
#include <string>

enum class FailureKind {
  Service = 1,        // a time-stamping authority, an OCSP responder, the network, or a check of their answers
  Usage = 2,          // the command's arguments (an unreadable file, a time-stamp needed and no authority named)
  NotExtendable = 3,  // the input is not a signature this tool can extend
};

class ExtendFailure : public std::runtime_error {
 public:
  ExtendFailure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// A certificate a responder or a CRL says is revoked: no other source is asked then.
class RevokedCertificate : public ExtendFailure {
 public:
  explicit RevokedCertificate(const std::string& message) : ExtendFailure(FailureKind::Service, message) {}
};

[[noreturn]] inline void failService(const std::string& message) { throw ExtendFailure(FailureKind::Service, message); }
[[noreturn]] inline void failRevoked(const std::string& message) { throw RevokedCertificate(message); }
[[noreturn]] inline void failNotExtendable(const std::string& message) {
  throw ExtendFailure(FailureKind::NotExtendable, message);
}
