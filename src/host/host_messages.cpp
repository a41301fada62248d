#include "host/host_messages.h"

#include <algorithm>

#include "host/native_frames.h"

using nlohmann::json;

namespace {

// Answer text per part: the texts are ASCII (hex, PEM, digits), so a part's frame stays far
// under kMaxAnswerFrame even where JSON escapes PEM's line feeds.
constexpr std::size_t kAnswerPartBytes = 512 * 1024;
constexpr std::size_t kMaxParts = kMaxRequestFrame / 1024;

constexpr const char* kMethods[] = {"getVersion", "getCertificate", "signApproval", "signReceipt"};

json idOf(const json& message) {
  const auto id = message.find("id");
  return id != message.end() && (id->is_number() || id->is_string()) ? *id : json();
}

bool isCount(const json& message, const char* key) {
  const auto value = message.find(key);
  return value != message.end() && value->is_number_unsigned();
}

}  // namespace

std::optional<json> RequestAssembler::take(std::string_view message, std::optional<MessageError>& error) {
  json parsed = json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = MessageError{json(), "the message is not a JSON object"};
    return std::nullopt;
  }
  if (!parsed.contains("part")) return parsed;

  const json id = idOf(parsed);
  const auto data = parsed.find("data");
  if (id.is_null() || !isCount(parsed, "part") || !isCount(parsed, "parts") || data == parsed.end() ||
      !data->is_string() || parsed["parts"].get<std::size_t>() == 0 || parsed["parts"].get<std::size_t>() > kMaxParts) {
    error = MessageError{id, "a request part needs an id, part, parts and data"};
    return std::nullopt;
  }
  const std::string key = id.dump();
  Pending& request = pending[key];
  if (parsed["part"].get<std::size_t>() == 0) request = Pending{parsed["parts"].get<std::size_t>(), 0, {}};
  const std::string& piece = data->get_ref<const std::string&>();
  if (parsed["part"].get<std::size_t>() != request.received || parsed["parts"].get<std::size_t>() != request.parts ||
      request.text.size() + piece.size() > kMaxRequestFrame) {
    pending.erase(key);
    error = MessageError{id, "request parts out of order, or the request is over 256 MiB"};
    return std::nullopt;
  }
  request.text += piece;
  if (++request.received < request.parts) return std::nullopt;
  const std::string text = std::move(request.text);
  pending.erase(key);
  return take(text, error);
}

bool parseRequest(json& message, HostRequest& request, MessageError& error) {
  request.id = idOf(message);
  error.id = request.id;
  const auto method = message.find("method");
  const auto args = message.find("args");
  const auto origin = message.find("origin");
  if (request.id.is_null()) {
    error.message = "the request has no id (a number or a string)";
  } else if (method == message.end() || !method->is_string() ||
             std::find(std::begin(kMethods), std::end(kMethods), method->get<std::string>()) == std::end(kMethods)) {
    error.message = "unknown method";
  } else if (args != message.end() && !args->is_array()) {
    error.message = "args must be an array";
  } else if (origin == message.end() || !origin->is_string()) {
    error.message = "the request has no origin";
  } else {
    request.method = method->get<std::string>();
    request.origin = origin->get<std::string>();
    request.args.clear();
    for (json& argument : args != message.end() ? *args : json::array()) {
      request.args.push_back(argument.is_string() ? std::optional<std::string>(std::move(argument.get_ref<std::string&>()))
                                                  : std::nullopt);
    }
    return true;
  }
  return false;
}

namespace {

// A signed document's parts are hex digits, which JSON takes as they are; anything else is
// escaped by the library.
void appendJsonString(std::string& frame, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c != '"' && c != '\\'; });
  if (!plain) {
    frame += json(text).dump();
    return;
  }
  frame += '"';
  frame.append(text);
  frame += '"';
}

}  // namespace

void writeAnswerFrames(const json& id, std::string_view answerText, const std::function<void(const std::string&)>& write) {
  if (answerText.size() <= kAnswerPartBytes) {
    write(json{{"id", id}, {"answer", answerText}}.dump());
    return;
  }
  const std::size_t parts = (answerText.size() + kAnswerPartBytes - 1) / kAnswerPartBytes;
  const std::string head = "{\"id\":" + id.dump() + ",\"parts\":" + std::to_string(parts) + ",\"part\":";
  std::string frame;
  for (std::size_t part = 0; part < parts; ++part) {
    frame.assign(head).append(std::to_string(part)).append(",\"data\":");
    appendJsonString(frame, answerText.substr(part * kAnswerPartBytes, kAnswerPartBytes));
    frame += '}';
    write(frame);
  }
}

std::string errorFrame(const MessageError& error) { return json{{"id", error.id}, {"error", error.message}}.dump(); }
