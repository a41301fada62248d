// The messages between the browser extension and the host, as JSON.
//
// A request:  {"id": ID, "method": NAME, "args": [TEXT, ...], "origin": "https://host:port",
//              "tab": TAB, "document": DOCUMENT}
//             where TAB (a whole number) and DOCUMENT (a text) are the browser's own ids of the
//             tab and the document in it that asked; getVersion needs neither.
//             Long arguments follow their request: the request gives {"parts": N} in place of
//             each, and each one's text comes after it, argument by argument, in N frames:
//             {"id": ID, "part": I, "parts": N, "data": TEXT}
//             (the text is joined as it comes; no JSON text of the size of a document is
//             parsed, which would hold it three times over)
// A cancel:   {"cancel": ID}: the page that sent ID has gone; its request is dropped, or its
//             window closed, and answered with an error.
// Page gone:  {"pageGone": {"tab": TAB, "document": DOCUMENT}}: every request of that page is
//             cancelled and its certificate choices forgotten.
// Greeting:   {"hello": {...}} both ways, first (peer_versions.h).
// An answer:  {"id": ID, "answer": TEXT}, the page's answer text, or parts of that text in
//             frames of at most 1 MiB: {"id": ID, "part": I, "parts": N, "data": TEXT}
// An error:   {"id": ID or null, "error": MESSAGE} for a message the host cannot serve. Every
//             message the extension writes begins with its id ({"id":ID,...}): a message the
//             host cannot read (not JSON, a lone surrogate, over the limit) is answered for
//             the id at its start, so that it fails that call alone; null only when there is none.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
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

// Joins the long arguments of requests to them, per id, up to the request limit. At most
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
  struct LongArgument {
    std::size_t index;
    std::size_t parts;
  };
  struct Pending {
    nlohmann::json request;            // its long arguments filled in as their parts come
    nlohmann::json id;
    std::deque<LongArgument> awaited;  // the arguments still to come, the one filling first
    std::size_t received = 0;          // parts of that one
    std::size_t bytes = 0;
    std::uint64_t arrival = 0;
  };
  static std::deque<LongArgument> longArguments(const nlohmann::json& request);
  void awaitArguments(nlohmann::json request, std::deque<LongArgument> announced, std::vector<MessageError>& errors);
  std::optional<nlohmann::json> takePart(nlohmann::json& part, std::string_view data, std::vector<MessageError>& errors);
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

std::string errorFrame(const MessageError& error);

// The id a message begins with ({"id":NUMBER or {"id":"TEXT"), whatever follows it; null when
// it begins otherwise.
nlohmann::json leadingId(std::string_view message);

// The error for a frame over the limit, of which `start` was read.
std::string oversizedFrameError(std::string_view start);
// The answer to a frame the host had no memory to take: 7 for the id at its start.
std::string noMemoryFrameAnswer(std::string_view start);
