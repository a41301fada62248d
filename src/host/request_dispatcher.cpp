#include "host/request_dispatcher.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "host/native_frames.h"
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

RequestDispatcher::RequestDispatcher(HostSession& session, Write write, std::function<void()> closeWindows)
    : session(session), write(std::move(write)), closeWindows(std::move(closeWindows)) {}

void RequestDispatcher::receive(std::string frame) {
  const json id = leadingId(frame);
  try {
    std::vector<MessageError> errors;
    std::optional<json> message = assembler.take(frame, errors);
    std::string().swap(frame);
    for (const MessageError& error : errors) write(errorFrame(error));
    if (message) handle(*message);
  } catch (const std::exception&) {
    // A frame the host had no memory (or no way) to take: its request, where the frame names
    // it, is answered; the others go on.
    answerFailure(id, std::current_exception());
  }
  if (!serving()) serveWaiting();
}

// The one boundary of a request: whatever was thrown while serving it answers it — 7 when
// memory ran out, an error otherwise — and the host goes on with the others.
void RequestDispatcher::answerFailure(const json& id, const std::exception_ptr& failure) noexcept {
  if (id.is_null()) return;
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      writeAnswerFrames(id, std::to_string(kOutOfMemory), write);
    } catch (const std::exception&) {
      writeError(id, kNotServed);
    }
  } catch (...) {
    // Not even the answer could be written: the page's call settles when the host ends.
  }
}

void RequestDispatcher::handle(json& message) {
  json cancelledId;
  PageTag gone;
  if (readCancel(message, cancelledId)) return cancel(cancelledId);
  if (readPageGone(message, gone)) return pageGone(gone);
  HostRequest request;
  MessageError error;
  if (!parseRequest(message, request, error)) return write(errorFrame(error));
  accept(std::move(request));
}

void RequestDispatcher::accept(HostRequest request) {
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
      return writeAnswerFrames(request.id, answerText, write);
    case HostSession::Step::Refused:
      return write(errorFrame(error));
    case HostSession::Step::NeedsUser:
      break;
  }
  if (stopped) return writeError(request.id, "the host is ending");
  if (request.method == "getCertificate" && choiceOpenFor(request.page)) {
    return writeError(request.id, "a certificate choice is already open for this page");
  }
  const std::size_t size = argumentBytes(request);
  auto line = lineOfPage(lines, request.page);
  if (line != lines.end() && line->requests.size() >= kMaxWaitingRequestsPerPage) {
    return writeError(request.id, "too many requests of this page wait for the user");
  }
  if (waitingBytes + size > kMaxRequestFrame) return writeError(request.id, "too many requests wait for the user");
  if (line == lines.end()) line = lines.insert(lines.end(), Line{request.page, {}});
  waitingBytes += size;
  line->requests.push_back(std::move(request));
}

// The first request of the page whose turn it is; that page goes to the end of the turns.
HostRequest RequestDispatcher::takeNextInTurn() {
  Line line = std::move(lines.front());
  lines.pop_front();
  HostRequest request = std::move(line.requests.front());
  line.requests.pop_front();
  waitingBytes -= argumentBytes(request);
  if (!line.requests.empty()) lines.push_back(std::move(line));
  return request;
}

void RequestDispatcher::serveWaiting() {
  while (!lines.empty() && !stopped) {
    HostRequest request = takeNextInTurn();
    current = Current{request.id, request.method, request.page};
    try {
      HostAnswer answer = session.serveWithUser(request, [this] { return current->cancelled; });
      const bool cancelled = current->cancelled;
      current.reset();
      if (cancelled) {
        writeError(request.id, kPageGone);
      } else {
        writeAnswerFrames(request.id, answer, write);
      }
    } catch (const std::exception&) {
      current.reset();
      answerFailure(request.id, std::current_exception());
    }
  }
}

void RequestDispatcher::cancel(const json& id) {
  if (current && current->id == id) {
    current->cancelled = true;
    closeWindows();
    return;
  }
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    auto& requests = line->requests;
    const auto request = std::find_if(requests.begin(), requests.end(), [&id](const HostRequest& r) { return r.id == id; });
    if (request == requests.end()) continue;
    waitingBytes -= argumentBytes(*request);
    requests.erase(request);
    if (requests.empty()) lines.erase(line);
    return writeError(id, kPageGone);
  }
}

void RequestDispatcher::pageGone(const PageTag& page) {
  if (!page.tagged()) return;
  session.forgetPage(page);
  if (const auto line = lineOfPage(lines, page); line != lines.end()) {
    for (const HostRequest& request : line->requests) {
      writeError(request.id, kPageGone);
      waitingBytes -= argumentBytes(request);
    }
    lines.erase(line);
  }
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
  for (const Line& line : lines) {
    for (const HostRequest& request : line.requests) writeError(request.id, "the host is ending");
  }
  lines.clear();
  waitingBytes = 0;
  if (current) {
    current->cancelled = true;
    closeWindows();
  }
}

void RequestDispatcher::writeError(const json& id, const std::string& message) { write(errorFrame({id, message})); }
