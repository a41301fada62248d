/*
 * Turns frames from the browser into requests and control messages. RequestAssembler::take parses
 * each frame, refusing nesting deeper than kMaxJsonNesting before any parse, and returns a whole
 * request at once. A request that announces {"parts": N} arguments is instead parked in a map
 * keyed by its id's JSON text until its part frames fill those arguments in order. The count and
 * bytes of parked requests are bounded, and the oldest are dropped first. parseRequest, readCancel
 * and readPageGone then read the fields of a whole message, and leadingId recovers an id from the
 * raw start of a frame that cannot be parsed.
 */
#include "host/host_messages.h"

#include <algorithm>
#include <deque>

#include "host/json_nesting.h"
#include "host/json_tree_builder.h"
#include "host/native_frames.h"
#include "host/plain_string_member.h"
#include "result_codes.h"

using nlohmann::json;

namespace {

// An announced count above this is not taken as a long argument: the {"parts": N} object stays in
// args, and parseRequest then gives that argument as absent.
constexpr std::size_t kMaxParts = kMaxRequestFrame / 1024;
// The browsers' document ids are a few dozen characters.
constexpr std::size_t kMaxDocumentIdLength = 128;

constexpr const char* kMethods[] = {"getVersion", "getCertificate", "signApproval", "signReceipt"};

// A missing id, or one that is neither a number nor a string, gives null. A request with a null id
// is never parked, and part frames with one are refused.
json idOf(const json& message) {
  const auto id = message.find("id");
  return id != message.end() && (id->is_number() || id->is_string()) ? *id : json();
}

// The library holds non-negative integer literals as unsigned, so a negative, fractional or
// textual count fails this check.
bool isCount(const json& message, const char* key) {
  const auto value = message.find(key);
  return value != message.end() && value->is_number_unsigned();
}

// The "data" text of a parsed object; null when it has none.
const std::string* dataText(const std::optional<json>& parsed) {
  if (!parsed || !parsed->is_object()) return nullptr;
  const auto data = parsed->find("data");
  return data != parsed->end() && data->is_string() ? &data->get_ref<const std::string&>() : nullptr;
}

// Parses what nests no deeper than any message needs (a parser of a text nested hundreds of
// thousands deep would recurse that deep); nothing otherwise.
std::optional<json> parseShallow(std::string_view text) {
  if (!jsonNestingWithin(text, kMaxJsonNesting)) return std::nullopt;
  return parseJsonMovingStrings(text);
}

// The message parsed, and its "data" text where it has one: a plain one (a part's hex) read
// where it stands in the message and left empty in the tree, any other from the tree.
std::optional<json> parseWithData(std::string_view message, std::string_view& data) {
  // The span between plain->begin and plain->end is cut out and the rest is parsed, so the tree
  // sees "data" as an empty string and the hex is never copied into it. The returned view points
  // into `message` itself. Example: {"id":1,"part":0,"parts":2,"data":"ab12"} parses as
  // ..."data":"" and the view is ab12.
  if (const std::optional<PlainStringMember> plain = plainStringMember(message, "data")) {
    std::string rest;
    // The rest is the message less the cut span, so this one copy needs no reallocation.
    rest.reserve(message.size() - (plain->end - plain->begin));
    rest.append(message.substr(0, plain->begin)).append(message.substr(plain->end));
    std::optional<json> parsed = parseShallow(rest);
    const std::string* left = dataText(parsed);
    if (left != nullptr && left->empty()) {  // otherwise a later "data" of the same object holds the value
      data = message.substr(plain->begin, plain->end - plain->begin);
      return parsed;
    }
  }
  // Here `data` views the string inside `parsed`, so it is valid only while the returned json
  // lives and is not changed.
  std::optional<json> parsed = parseShallow(message);
  if (const std::string* text = dataText(parsed)) data = *text;
  return parsed;
}

}  // namespace

std::optional<json> RequestAssembler::take(std::string_view message, std::vector<MessageError>& errors) {
  std::string_view data;
  std::optional<json> parsed = parseWithData(message, data);
  // The nesting check is run on the whole message, because the fast path checked only the rest. A
  // failed parse is reported as too deep when this check fails, and as not an object otherwise.
  if (!parsed && !jsonNestingWithin(message, kMaxJsonNesting)) {
    errors.push_back({leadingId(message), "the message nests deeper than " + std::to_string(kMaxJsonNesting)});
    return std::nullopt;
  }
  if (!parsed || !parsed->is_object()) {
    errors.push_back({leadingId(message), "the message is not a JSON object"});
    return std::nullopt;
  }
  // Any message with a "part" key goes to takePart, whatever else it holds.
  if (parsed->contains("part")) return takePart(*parsed, data, errors);
  std::deque<LongArgument> announced = longArguments(*parsed);
  // Without announced arguments, or without an id that parts could be matched to, the message
  // returns at once. parseRequest then reports a missing id.
  if (announced.empty() || idOf(*parsed).is_null()) return parsed;
  awaitArguments(std::move(*parsed), std::move(announced), errors);
  return std::nullopt;
}

// The arguments a request announces as {"parts": N} in place of their text.
std::deque<RequestAssembler::LongArgument> RequestAssembler::longArguments(const json& request) {
  std::deque<LongArgument> announced;
  const auto args = request.find("args");
  if (args == request.end() || !args->is_array()) return announced;
  for (std::size_t index = 0; index < args->size(); ++index) {
    const json& argument = (*args)[index];
    if (argument.is_object() && argument.size() == 1 && isCount(argument, "parts")) {
      const auto parts = argument["parts"].get<std::size_t>();
      if (parts > 0 && parts <= kMaxParts) announced.push_back({index, parts});
    }
  }
  return announced;
}

void RequestAssembler::awaitArguments(json request, std::deque<LongArgument> announced, std::vector<MessageError>& errors) {
  const json id = idOf(request);
  const std::string key = id.dump();
  // A new request with the id of an unfinished one replaces it; its bytes are released without an
  // error.
  if (const auto earlier = pending.find(key); earlier != pending.end()) drop(earlier);
  // Only the count can be over here (zero bytes come in), so this drops at most the oldest waiting
  // requests until one more fits.
  makeRoom(0, true, key, errors);
  // Each {"parts": N} object becomes an empty string, so that takePart can append the pieces to it
  // in place.
  for (const LongArgument& argument : announced) request["args"][argument.index] = "";
  // The arrival number rises with each parked request; makeRoom drops the lowest first.
  pending.emplace(key, Pending{std::move(request), id, std::move(announced), 0, 0, ++arrivals});
}

std::optional<json> RequestAssembler::takePart(json& part, std::string_view piece, std::vector<MessageError>& errors) {
  const json id = idOf(part);
  const auto data = part.find("data");
  if (id.is_null() || !isCount(part, "part") || !isCount(part, "parts") || data == part.end() || !data->is_string()) {
    errors.push_back({id, "a request part needs an id, part, parts and data"});
    return std::nullopt;
  }
  const std::string key = id.dump();
  auto request = pending.find(key);
  // A part must carry the next index of the argument being filled and the count that argument
  // announced, and the request's total must stay within kMaxRequestFrame. Any mismatch drops the
  // whole request. Example: with parts 0 and 1 of 3 received, a frame with part 3 drops it.
  // awaited is never empty here, because a request is erased once its last argument fills.
  if (request == pending.end() || part["part"].get<std::size_t>() != request->second.received ||
      part["parts"].get<std::size_t>() != request->second.awaited.front().parts ||
      request->second.bytes + piece.size() > kMaxRequestFrame) {
    if (request != pending.end()) drop(request);
    errors.push_back({id, "a request part out of order or without its request, or the request is over 256 MiB"});
    return std::nullopt;
  }
  // This request's own total was checked above, so dropping every other request always leaves room
  // for the piece.
  makeRoom(piece.size(), false, key, errors);
  Pending& filling = request->second;
  const LongArgument argument = filling.awaited.front();
  auto& text = filling.request["args"][argument.index].get_ref<std::string&>();
  if (filling.received == 0) {  // the parts are of one size but the last; the count is the sender's word
    // The reservation is capped at the bytes left under the limit, so a false count cannot reserve
    // more than that.
    text.reserve(std::min(piece.size() * argument.parts, kMaxRequestFrame - filling.bytes));
  }
  text += piece;
  filling.bytes += piece.size();
  bytes += piece.size();
  // Once one argument has all its parts, filling moves to the next announced one. The request is
  // returned only after the last, and is then removed from pending with its bytes.
  if (++filling.received < argument.parts) return std::nullopt;
  filling.awaited.pop_front();
  filling.received = 0;
  if (!filling.awaited.empty()) return std::nullopt;
  // The request is moved out before drop erases the entry that holds it.
  json whole = std::move(filling.request);
  drop(request);
  return whole;
}

// Drops the oldest waiting requests other than `keep` until `incoming` more bytes fit and,
// when `adding`, one more request may wait.
void RequestAssembler::makeRoom(std::size_t incoming, bool adding, const std::string& keep,
                                std::vector<MessageError>& errors) {
  // Each round drops the oldest request other than `keep` and records an error for it. The loop
  // also ends when only `keep` is left, even if the bounds are still exceeded.
  for (;;) {
    const bool tooMany = adding && pending.size() >= kMaxPendingRequests;
    if (!tooMany && bytes + incoming <= kMaxRequestFrame) return;
    auto oldest = pending.end();
    for (auto request = pending.begin(); request != pending.end(); ++request) {
      if (request->first != keep && (oldest == pending.end() || request->second.arrival < oldest->second.arrival)) {
        oldest = request;
      }
    }
    if (oldest == pending.end()) return;
    errors.push_back({oldest->second.id, "dropped: too many unfinished requests wait for their parts"});
    drop(oldest);
  }
}

// This keeps the member total equal to the sum of the parked requests' bytes; every removal goes
// through it.
void RequestAssembler::drop(std::map<std::string, Pending>::iterator request) {
  bytes -= request->second.bytes;
  pending.erase(request);
}

bool readCancel(const json& message, json& id) {
  const auto cancel = message.find("cancel");
  // Any "cancel" key makes this a cancel; an id of the wrong type becomes null rather than a
  // refusal.
  if (cancel == message.end()) return false;
  id = cancel->is_number() || cancel->is_string() ? *cancel : json();
  return true;
}

namespace {

// The browser's ids as the extension writes them; an untagged page when they are not there.
PageTag pageTagOf(const json& message) {
  const auto tab = message.find("tab");
  const auto document = message.find("document");
  if (tab == message.end() || !tab->is_number_integer() || document == message.end() || !document->is_string()) return {};
  const std::string& text = document->get_ref<const std::string&>();
  // A document id over kMaxDocumentIdLength gives an untagged page, not an error.
  if (text.size() > kMaxDocumentIdLength) return {};
  return PageTag{tab->get<std::int64_t>(), text};
}

}  // namespace

bool readPageGone(const json& message, PageTag& page) {
  const auto gone = message.find("pageGone");
  if (gone == message.end()) return false;
  // A pageGone whose value is not an object still counts as the control message, with an untagged
  // page.
  page = gone->is_object() ? pageTagOf(*gone) : PageTag{};
  return true;
}

bool parseRequest(json& message, HostRequest& request, MessageError& error) {
  request.id = idOf(message);
  error.id = request.id;
  const auto method = message.find("method");
  const auto args = message.find("args");
  const auto origin = message.find("origin");
  // The checks run in order and the first failure gives the message; for example, an unknown
  // method name yields "unknown method". When args is absent, the request has no arguments.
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
    request.page = pageTagOf(message);
    request.args.clear();
    if (args != message.end()) {
      // After this loop, the argument texts in `message` are moved-from and must not be read
      // again.
      for (json& argument : *args) {  // the texts are moved: a signed document's can be large
        request.args.push_back(argument.is_string() ? std::optional<std::string>(std::move(argument.get_ref<std::string&>()))
                                                    : std::nullopt);
      }
    }
    return true;
  }
  return false;
}

std::string errorFrame(const MessageError& error) { return json{{"id", error.id}, {"error", error.message}}.dump(); }

namespace {

constexpr std::string_view kIdStart = "{\"id\":";
// Longer than any id the extension writes.
constexpr std::size_t kMaxLeadingIdLength = 40;

// The JSON value at the start of `text`: digits (a minus first), or a string to its closing quote.
std::string_view leadingValue(std::string_view text) {
  if (text.empty()) return {};
  // A string runs to its first unescaped quote, and each backslash skips the character after it.
  // With no closing quote in the text, the result is empty, so leadingId gives null.
  if (text.front() == '"') {
    for (std::size_t at = 1; at < text.size(); ++at) {
      if (text[at] == '\\') {
        ++at;
      } else if (text[at] == '"') {
        return text.substr(0, at + 1);
      }
    }
    return {};
  }
  // Numbers are read as digits only, with an optional minus first. So {"id":-7,...} gives -7, 1.5
  // gives 1, and a lone minus gives "-", which fails to parse.
  std::size_t end = text.front() == '-' ? 1 : 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(0, end);
}

}  // namespace

json leadingId(std::string_view message) {
  // The prefix must match exactly, with no whitespace, as the extension writes it.
  if (message.substr(0, kIdStart.size()) != kIdStart) return json();
  // The window allows kMaxLeadingIdLength characters plus a string's two quotes; a longer string
  // id has no closing quote within it and yields null.
  const std::string_view value = leadingValue(message.substr(kIdStart.size(), kMaxLeadingIdLength + 2));
  if (value.empty()) return json();
  // Parsing without exceptions gives a discarded value on failure, which is neither a number nor a
  // string, so the result is null.
  json id = json::parse(value, nullptr, false);
  return id.is_number() || id.is_string() ? id : json();
}

std::string oversizedFrameError(std::string_view start) {
  return errorFrame({leadingId(start), "the message is over 256 MiB"});
}

std::string noMemoryFrameAnswer(std::string_view start) {
  const json id = leadingId(start);
  if (id.is_null()) return errorFrame({id, "the host had no memory for a message"});
  // With an id, the answer carries the kOutOfMemory code as its text, so that call alone gets a
  // result; without an id, only an error frame can be sent.
  return json{{"id", id}, {"answer", std::to_string(kOutOfMemory)}}.dump();
}
