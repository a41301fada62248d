// The one way the server-side code reaches a time-stamping authority, an OCSP responder or a
// certificate's issuer: plain HTTP or HTTPS through libcurl, bounded in time, size and
// redirects. No other scheme is ever used, not even after a redirect.
#pragma once

#include <string>

#include "validation/pki_handles.h"

// libcurl honours the proxy variables (http_proxy, https_proxy, no_proxy) as it always does.
struct HttpSettings {
  long connectSeconds = 10;
  long totalSeconds = 30;
  std::size_t maximumBytes = std::size_t{4} << 20;
  long maximumRedirects = 2;
  std::string tlsCaFile;  // certificates trusted for https instead of the system's; empty: the system's
};

// Process-wide libcurl state for the lifetime of one object; the tool makes one in main.
class HttpSession {
 public:
  HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  ~HttpSession();
};

// The body of a 2xx answer. Anything else is a service failure whose message starts with
// `service` ("the time-stamping authority") and names the URL and what went wrong.
Der httpPost(const std::string& url, const std::string& contentType, const Der& body, const HttpSettings& http,
             const std::string& service);
Der httpGet(const std::string& url, const HttpSettings& http, const std::string& service);

// True for an http:// or https:// URL, the only ones the server-side code follows.
bool isHttpUrl(const std::string& url);
