// The messages between the browser extension and the host, as JSON.
//
// A request:  {"id": ID, "method": NAME, "args": [TEXT, ...], "origin": "https://host:port",
//              "tab": TAB, "document": DOCUMENT}
//             where TAB (a whole number) and DOCUMENT (a text) are the browser's own ids of the
//             tab and the document in it that asked; getVersion needs neither.
//             When it is large, the request travels as parts of its JSON text, in order:
//             {"id": ID, "part": I, "parts": N, "data": TEXT}
// A cancel:   {"cancel": ID}: the page that sent ID has gone; its request is dropped, or its
//             window closed, and answered with an error.
// Page gone:  {"pageGone": {"tab": TAB, "document": DOCUMENT}}: every request of that page is
//             cancelled and its certificate choices forgotten.
// An answer:  {"id": ID, "answer": TEXT}, the page's answer text, or parts of that text in
//             frames of at most 1 MiB: {"id": ID, "part": I, "parts": N, "data": TEXT}
// An error:   {"id": ID or null, "error": MESSAGE} for a message the host cannot serve.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The browser's tab and document that a request came from.
struct PageTag {
  std::int64_t tab = -1;
  std::string document;  // empty when the request carried no tag

  bool tagged() const { return !document.empty(); }
  std::string key() const { return std::to_string(tab) + '/' + document; }
  bool operator==(const PageTag& other) const { return tab == other.tab && document == other.document; }
};

struct HostRequest {
  nlohmann::json id;
  std::string method;
  std::vector<std::optional<std::string>> args;  // absent where the argument is not a string
  std::string origin;
  PageTag page;
};

// A message the host cannot serve, with the id it carried (null when none could be read).
struct MessageError {
  nlohmann::json id;
  std::string message;
};

// Deeper JSON than any message needs is refused before it is parsed.
inline constexpr int kMaxJsonNesting = 64;

// Joins the parts of large requests, per id, up to the request limit. At most
// kMaxPendingRequests requests and kMaxRequestFrame bytes wait for their parts; beyond either,
// the oldest are dropped, each with an error.
class RequestAssembler {
 public:
  static constexpr std::size_t kMaxPendingRequests = 8;

  // A whole message, parsed, when `message` completes one (or is one); nothing while parts
  // are outstanding. Adds to `errors` for a message that is not JSON, too deep or not a
  // well-formed part, and for requests dropped to make room.
  std::optional<nlohmann::json> take(std::string_view message, std::vector<MessageError>& errors);

  std::size_t pendingBytes() const { return bytes; }

 private:
  struct Pending {
    nlohmann::json id;
    std::size_t parts = 0;
    std::size_t received = 0;
    std::uint64_t arrival = 0;
    std::string text;
  };
  std::optional<nlohmann::json> takePart(nlohmann::json& part, std::vector<MessageError>& errors);
  void makeRoom(std::size_t incoming, bool adding, const std::string& keep, std::vector<MessageError>& errors);
  void drop(std::map<std::string, Pending>::iterator request);

  std::map<std::string, Pending> pending;  // by the id's JSON text
  std::size_t bytes = 0;
  std::uint64_t arrivals = 0;
};

// The control messages; false when `message` is not one of them.
bool readCancel(const nlohmann::json& message, nlohmann::json& id);
bool readPageGone(const nlohmann::json& message, PageTag& page);

// Reads a whole request, moving its texts out of `message`; false with the error when a field
// is missing or of the wrong type, or the method is unknown.
bool parseRequest(nlohmann::json& message, HostRequest& request, MessageError& error);

// Hands `write` the frames that carry `answerText` for `id`, in order: one, or parts of at
// most kMaxAnswerFrame each, made one at a time.
void writeAnswerFrames(const nlohmann::json& id, std::string_view answerText,
                       const std::function<void(const std::string&)>& write);

std::string errorFrame(const MessageError& error);
