// The messages between the browser extension and the host, as JSON.
//
// A request:  {"id": ID, "method": NAME, "args": [TEXT, ...], "origin": "https://host:port"}
// or, when it is large, parts of its JSON text in order:
//             {"id": ID, "part": I, "parts": N, "data": TEXT}
// An answer:  {"id": ID, "answer": TEXT}, the page's answer text, or parts of that text in
//             frames of at most 1 MiB: {"id": ID, "part": I, "parts": N, "data": TEXT}
// An error:   {"id": ID or null, "error": MESSAGE} for a message the host cannot serve.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HostRequest {
  nlohmann::json id;
  std::string method;
  std::vector<std::optional<std::string>> args;  // absent where the argument is not a string
  std::string origin;
};

// A message the host cannot serve, with the id it carried (null when none could be read).
struct MessageError {
  nlohmann::json id;
  std::string message;
};

// Joins the parts of large requests, per id, up to the request limit.
class RequestAssembler {
 public:
  // A whole request, parsed, when `message` completes one (or is one); nothing while parts
  // are outstanding, or with `error` set for a message that is not JSON or not a well-formed part.
  std::optional<nlohmann::json> take(std::string_view message, std::optional<MessageError>& error);

 private:
  struct Pending {
    std::size_t parts = 0;
    std::size_t received = 0;
    std::string text;
  };
  std::map<std::string, Pending> pending;  // by the id's JSON text
};

// Reads a whole request, moving its texts out of `message`; false with the error when a field
// is missing or of the wrong type, or the method is unknown.
bool parseRequest(nlohmann::json& message, HostRequest& request, MessageError& error);

// Hands `write` the frames that carry `answerText` for `id`, in order: one, or parts of at
// most kMaxAnswerFrame each, made one at a time.
void writeAnswerFrames(const nlohmann::json& id, std::string_view answerText,
                       const std::function<void(const std::string&)>& write);

std::string errorFrame(const MessageError& error);
