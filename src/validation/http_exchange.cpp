/*
 * Performs bounded HTTP GETs and POSTs through libcurl's easy interface, returning the answer's
 * body or throwing a service failure. Each request goes through openTransfer (scheme check,
 * handle, URL), then setBounds (limits, schemes, redirects, where the body goes), then perform,
 * which maps the outcome to one exception. Reception is the state shared with libcurl's write
 * callback while the transfer runs. HttpSession brackets libcurl's global setup for the process.
 */
#include "validation/http_exchange.h"

#include <curl/curl.h>

#include <memory>

#include "validation/check_failure.h"

namespace {

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

constexpr char kAllowedSchemes[] = "http,https";

struct Reception {
  Der body;
  std::size_t limit;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};  // libcurl's own words for what went wrong

  // Called by libcurl for each chunk; returning a count other than the chunk's size makes libcurl
  // abort, which cuts off a body over the limit as it arrives.
  static std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& reception = *static_cast<Reception*>(context);
    const std::size_t length = size * count;
    if (reception.body.size() + length > reception.limit) {
      reception.tooLarge = true;
      return 0;  // libcurl stops the transfer
    }
    reception.body.insert(reception.body.end(), data, data + length);
    return length;
  }
};

// The bounds of every exchange, the trust of https and where the answer goes.
void setBounds(CURL* curl, const HttpSettings& http, Reception& reception) {
  // The first request and every redirect are both limited to http and https.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, http.maximumRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, http.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, http.totalSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(http.maximumBytes));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Reception::receive);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reception);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reception.error);
  // An empty tlsCaFile leaves libcurl's default CA store in place.
  if (!http.tlsCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, http.tlsCaFile.c_str());
}

// Whole mebibytes rounded down: the default 4 << 20 bytes prints as 4 MiB, and 1.5 MiB would print
// as 1 MiB.
std::string sizeText(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

Der perform(CURL* curl, const std::string& url, const HttpSettings& http, const std::string& service,
            Reception& reception) {
  const CURLcode result = curl_easy_perform(curl);
  // The size check comes first because the callback's refusal makes curl_easy_perform fail with a
  // write error, which would otherwise be reported as unreachable.
  if (reception.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    failService(service + " at " + url + " answered more than " + sizeText(http.maximumBytes));
  }
  if (result == CURLE_OPERATION_TIMEDOUT) {
    failService(service + " at " + url + " did not answer within " + std::to_string(http.totalSeconds) + " s");
  }
  if (result != CURLE_OK) {
    // libcurl's error buffer is more specific when filled; the generic text for the code is the
    // fallback.
    const std::string why = reception.error[0] != '\0' ? reception.error : curl_easy_strerror(result);
    failService(service + " at " + url + " could not be reached: " + why);
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Checked only after a transfer succeeded; redirects have been followed, so this is the final
  // answer's status.
  if (status < 200 || status > 299) failService(service + " at " + url + " answered HTTP " + std::to_string(status));
  return std::move(reception.body);
}

CurlPtr openTransfer(const std::string& url, const std::string& service) {
  // The scheme is checked before any handle is made, so any other URL never reaches libcurl.
  if (!isHttpUrl(url)) failService(service + " has a URL that is not http or https: " + url);
  CurlPtr curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) failService("libcurl could not start a transfer");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  return curl;
}

}  // namespace

HttpSession::HttpSession() { curl_global_init(CURL_GLOBAL_DEFAULT); }
HttpSession::~HttpSession() { curl_global_cleanup(); }

bool isHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

Der httpPost(const std::string& url, const std::string& contentType, const Der& body, const HttpSettings& http,
             const std::string& service) {
  CurlPtr curl = openTransfer(url, service);
  Reception reception{{}, http.maximumBytes};
  setBounds(curl.get(), http, reception);
  const std::string header = "Content-Type: " + contentType;
  CurlListPtr headers(curl_slist_append(nullptr, header.c_str()), &curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  // CURLOPT_POSTFIELDS does not copy the body, so `body` must stay alive until perform returns;
  // the explicit size allows binary bodies with zero bytes.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  return perform(curl.get(), url, http, service, reception);
}

Der httpGet(const std::string& url, const HttpSettings& http, const std::string& service) {
  CurlPtr curl = openTransfer(url, service);
  Reception reception{{}, http.maximumBytes};
  setBounds(curl.get(), http, reception);
  return perform(curl.get(), url, http, service, reception);
}
