/*
 * Frames come in through receive, which assembles them into messages and routes each to a cancel,
 * a page-gone notice, a greeting or a request. A request is settled at once when the session can
 * answer it without the user, or when a limit refuses it; otherwise it joins its page's line.
 * serveWaiting then takes pages in turn, one request at a time, with current marking the request
 * under way so that a receive re-entered from a window only queues. waitingBytes counts the
 * argument bytes of every waiting request: enqueue adds them, and each path out of the lines takes
 * them off.
 */
#include "host/request_dispatcher.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "host/native_frames.h"
#include "host/peer_versions.h"
#include "platform/support_log.h"
#include "result_codes.h"

using nlohmann::json;

namespace {

constexpr char kPageGone[] = "cancelled: the page has gone";
constexpr char kNotServed[] = "the host could not serve the request";

// The line of `page` in `lines`, or their end.
template <class Lines>
auto lineOfPage(Lines& lines, const PageTag& page) {
  return std::find_if(lines.begin(), lines.end(), [&page](const auto& line) { return line.page == page; });
}

std::size_t argumentBytes(const HostRequest& request) {
  std::size_t bytes = 0;
  for (const auto& argument : request.args) bytes += argument ? argument->size() : 0;
  return bytes;
}

}  // namespace

RequestDispatcher::RequestDispatcher(HostSession& session, Write write) : session(session), write(std::move(write)) {}

void RequestDispatcher::receive(std::string frame) {
  // The id is read from the raw text before assembly, so a frame that throws while being taken can
  // still be answered under its id.
  const json id = leadingId(frame);
  try {
    std::vector<MessageError> errors;
    std::optional<json> message = assembler.take(frame, errors);
    // Swapping with an empty string frees the frame's buffer, not only its length, before anything
    // is served.
    std::string().swap(frame);
    for (const MessageError& error : errors) write(errorFrame(error));
    if (message) handle(*message);
  } catch (const std::exception&) {
    // A frame the host had no memory (or no way) to take: its request, where the frame names
    // it, is answered; the others go on.
    LoggedCall call("(a frame not taken)", {});
    call.finish(answerFailure(id, std::current_exception()));
  }
  // Only the outermost receive serves the lines; one re-entered from a window while current is set
  // returns here, and its requests wait for the loop further up the stack.
  if (!serving()) serveWaiting();
}

// The one boundary of a request: whatever was thrown while serving it answers it — 7 when
// memory ran out, an error otherwise — and the host goes on with the others.
std::string RequestDispatcher::answerFailure(const json& id, const std::exception_ptr& failure) noexcept {
  // A null id writes nothing and gives an empty log text.
  if (id.is_null()) return {};
  try {
    // The outer try catches a failure while writing the answer itself, such as memory running out
    // again, so nothing escapes the noexcept.
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      return answer(id, std::to_string(kOutOfMemory));
    } catch (const std::exception&) {
      // Its words are not logged: a parser's may quote the request.
      return refuse(id, kNotServed);
    }
  } catch (...) {
    // Not even the answer could be written: the page's call settles when the host ends.
    return {};
  }
}

std::string RequestDispatcher::refuse(const json& id, const std::string& message) {
  writeError(id, message);
  return "error: " + message;
}

std::string RequestDispatcher::answer(const json& id, std::string_view answerText) {
  writeAnswerFrames(id, answerText, write);
  return std::string(answerCode(answerText));
}

std::string RequestDispatcher::answer(const json& id, HostAnswer& hostAnswer) {
  // The code is copied out first, since writeAnswerFrames takes hostAnswer by non-const reference.
  std::string code(answerCode(hostAnswer.text));
  writeAnswerFrames(id, hostAnswer, write);
  return code;
}

void RequestDispatcher::handle(json& message) {
  json cancelledId;
  PageTag gone;
  // Cancels, page-gone notices and greetings are tried before a request is parsed; the greeting
  // sets mismatch, empty when the versions meet, for every later call.
  if (readCancel(message, cancelledId)) return cancel(cancelledId);
  if (readPageGone(message, gone)) return pageGone(gone);
  ExtensionGreeting greeting;
  if (readGreeting(message, greeting)) {
    mismatch = versionMismatch(greeting);
    return write(greetingFrame());
  }
  HostRequest request;
  MessageError error;
  if (!parseRequest(message, request, error)) return write(errorFrame(error));
  accept(std::move(request));
}

void RequestDispatcher::accept(HostRequest request) {
  LoggedCall call(request.method, request.origin);
  if (std::optional<std::string> settled = settleAtOnce(request)) return call.finish(*settled);
  enqueue(std::move(request));  // logged when it is served
}

// Answers what needs no user, or refuses what may not wait; nothing: the request waits.
std::optional<std::string> RequestDispatcher::settleAtOnce(const HostRequest& request) {
  // A version mismatch refuses every request before the session sees it.
  if (!mismatch.empty()) return refuse(request.id, mismatch);
  std::string answerText;
  MessageError error;
  HostSession::Step step = HostSession::Step::Refused;
  try {
    step = session.answerAtOnce(request, answerText, error);
  } catch (const std::exception&) {
    return answerFailure(request.id, std::current_exception());
  }
  switch (step) {
    case HostSession::Step::Answered:
      return answer(request.id, answerText);
    case HostSession::Step::Refused:
      // A refusal is written under error.id, as the session filled it in.
      return refuse(error.id, error.message);
    case HostSession::Step::NeedsUser:
      break;
  }
  // These checks run only after the session, so a call it can answer at once is still answered
  // while the host is stopping or a page's line is full.
  if (stopped) return refuse(request.id, "the host is ending");
  // choiceOpenFor counts a getCertificate that is waiting or open and not cancelled.
  if (request.method == "getCertificate" && choiceOpenFor(request.page)) {
    return refuse(request.id, "a certificate choice is already open for this page");
  }
  const auto line = lineOfPage(lines, request.page);
  if (line != lines.end() && line->requests.size() >= kMaxWaitingRequestsPerPage) {
    return refuse(request.id, "too many requests of this page wait for the user");
  }
  // A bound over all lines: with 200 MiB of arguments waiting, a request carrying 60 MiB would
  // make 260 MiB, over kMaxRequestFrame's 256 MiB, and is refused.
  if (waitingBytes + argumentBytes(request) > kMaxRequestFrame) {
    return refuse(request.id, "too many requests wait for the user");
  }
  return std::nullopt;
}

void RequestDispatcher::enqueue(HostRequest request) {
  auto line = lineOfPage(lines, request.page);
  // A page with no line yet joins at the end of the turns.
  if (line == lines.end()) line = lines.insert(lines.end(), Line{request.page, {}});
  waitingBytes += argumentBytes(request);
  line->requests.push_back(std::move(request));
}

// A waiting request that will not be served: refused, and its line written.
void RequestDispatcher::dropWaiting(const HostRequest& request, const std::string& message) {
  waitingBytes -= argumentBytes(request);
  LoggedCall(request.method, request.origin).finish(refuse(request.id, message));
}

// The first request of the page whose turn it is; that page goes to the end of the turns.
HostRequest RequestDispatcher::takeNextInTurn() {
  // serveWaiting calls this only with lines non-empty, and no line is ever left empty:
  // takeNextInTurn re-queues only non-empty ones, while cancel, pageGone and stop remove the rest.
  Line line = std::move(lines.front());
  lines.pop_front();
  HostRequest request = std::move(line.requests.front());
  line.requests.pop_front();
  waitingBytes -= argumentBytes(request);
  // Pages A with two requests and B with one: A's first is served, A goes behind B, then B's
  // request, then A's second.
  if (!line.requests.empty()) lines.push_back(std::move(line));
  return request;
}

void RequestDispatcher::serveWaiting() {
  // stopped is checked before each request, so a stop made from inside a window ends serving once
  // the current request returns.
  while (!lines.empty() && !stopped) {
    HostRequest request = takeNextInTurn();
    LoggedCall call(request.method, request.origin);
    // current is set before serveWithUser, so that cancel can mark it and receive calls re-entered
    // from its window only queue; the callback lets the session poll that mark.
    current = Current{request.id, request.method, request.page};
    try {
      HostAnswer served = session.serveWithUser(request, [this] { return current->cancelled; });
      // cancelled is read before the reset; a cancelled request gets the page-gone refusal in
      // place of what the session returned.
      const bool cancelled = current->cancelled;
      current.reset();
      call.finish(cancelled ? refuse(request.id, kPageGone) : answer(request.id, served));
    } catch (const std::exception&) {
      current.reset();
      call.finish(answerFailure(request.id, std::current_exception()));
    }
  }
}

void RequestDispatcher::cancel(const json& id) {
  // The request being served is only marked, and its windows closed; serveWaiting writes its
  // refusal when serveWithUser returns.
  if (current && current->id == id) {
    current->cancelled = true;
    session.closeWindows();
    return;
  }
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    auto& requests = line->requests;
    const auto request = std::find_if(requests.begin(), requests.end(), [&id](const HostRequest& r) { return r.id == id; });
    if (request == requests.end()) continue;
    dropWaiting(*request, kPageGone);
    requests.erase(request);
    // An emptied line is erased so it takes no turn; an id that matches nothing does nothing.
    if (requests.empty()) lines.erase(line);
    return;
  }
}

void RequestDispatcher::pageGone(const PageTag& page) {
  // An untagged page is ignored.
  if (!page.tagged()) return;
  session.forgetPage(page);
  if (const auto line = lineOfPage(lines, page); line != lines.end()) {
    for (const HostRequest& request : line->requests) dropWaiting(request, kPageGone);
    lines.erase(line);
  }
  // The request being served is cancelled too; its refusal follows when its window's call returns.
  if (current && current->page == page) cancel(current->id);
}

bool RequestDispatcher::choiceOpenFor(const PageTag& page) const {
  if (current && !current->cancelled && current->method == "getCertificate" && current->page == page) return true;
  const auto line = lineOfPage(lines, page);
  return line != lines.end() && std::any_of(line->requests.begin(), line->requests.end(), [](const HostRequest& request) {
           return request.method == "getCertificate";
         });
}

void RequestDispatcher::stop() {
  stopped = true;
  // Each waiting request is refused and logged; lines is cleared only after the loop, so the
  // iteration stays valid.
  for (const Line& line : lines) {
    for (const HostRequest& request : line.requests) dropWaiting(request, "the host is ending");
  }
  lines.clear();
  if (current) {
    current->cancelled = true;
    session.closeWindows();
  }
}

void RequestDispatcher::writeError(const json& id, const std::string& message) { write(errorFrame({id, message})); }
