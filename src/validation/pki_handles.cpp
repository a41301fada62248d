/*
 * Turns OpenSSL names, errors and ASN.1 times into text and seconds since 1970, for messages and
 * time comparisons.
 */
#include "validation/pki_handles.h"

#include <openssl/err.h>

#include <ctime>

#include "encoding/utc_time_text.h"

std::string nameLine(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // RFC 2253 order, with the name's own UTF-8 rather than escapes.
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  // A name that prints nothing becomes the placeholder text.
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : "(no name)";
}

std::string subjectLine(const X509* certificate) { return nameLine(X509_get_subject_name(certificate)); }

std::string openSslReason() {
  const unsigned long error = ERR_peek_last_error();
  // Takes the most recent error and empties the queue, so that an old error cannot appear in a
  // later report.
  ERR_clear_error();
  const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
  return reason != nullptr ? reason : "unknown reason";
}

std::optional<long long> secondsOf(const ASN1_TIME* time) {
  std::tm parts{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
  // tm counts years from 1900 and months from 0. So tm_mon 0 becomes month 1, and tm_year is added
  // to 1900.
  return utcSeconds(parts.tm_year + 1900LL, static_cast<unsigned>(parts.tm_mon + 1), static_cast<unsigned>(parts.tm_mday),
                    static_cast<unsigned>(parts.tm_hour), static_cast<unsigned>(parts.tm_min),
                    static_cast<unsigned>(parts.tm_sec));
}
