#include "host/request_dispatcher.h"

#include <algorithm>

#include "host/native_frames.h"

using nlohmann::json;

namespace {

constexpr char kPageGone[] = "cancelled: the page has gone";

std::size_t argumentBytes(const HostRequest& request) {
  std::size_t bytes = 0;
  for (const auto& argument : request.args) bytes += argument ? argument->size() : 0;
  return bytes;
}

}  // namespace

RequestDispatcher::RequestDispatcher(HostSession& session, Write write, std::function<void()> closeWindows)
    : session(session), write(std::move(write)), closeWindows(std::move(closeWindows)) {}

void RequestDispatcher::receive(std::string frame) {
  std::vector<MessageError> errors;
  std::optional<json> message = assembler.take(frame, errors);
  std::string().swap(frame);
  for (const MessageError& error : errors) write(errorFrame(error));
  if (message) handle(*message);
  if (!serving()) serveWaiting();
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
  switch (session.answerAtOnce(request, answerText, error)) {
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
  if (waiting.size() >= kMaxWaitingRequests || waitingBytes + size > kMaxRequestFrame) {
    return writeError(request.id, "too many requests wait for the user");
  }
  waitingBytes += size;
  waiting.push_back(std::move(request));
}

HostRequest RequestDispatcher::takeWaiting(std::deque<HostRequest>::iterator request) {
  HostRequest taken = std::move(*request);
  waiting.erase(request);
  waitingBytes -= argumentBytes(taken);
  return taken;
}

void RequestDispatcher::serveWaiting() {
  while (!waiting.empty() && !stopped) {
    HostRequest request = takeWaiting(waiting.begin());
    current = Current{request.id, request.method, request.page};
    HostAnswer answer = session.serveWithUser(request, [this] { return current->cancelled; });
    const bool cancelled = current->cancelled;
    current.reset();
    if (cancelled) {
      writeError(request.id, kPageGone);
    } else {
      writeAnswerFrames(request.id, answer, write);
    }
  }
}

void RequestDispatcher::cancel(const json& id) {
  if (current && current->id == id) {
    current->cancelled = true;
    closeWindows();
    return;
  }
  const auto request = std::find_if(waiting.begin(), waiting.end(), [&id](const HostRequest& r) { return r.id == id; });
  if (request == waiting.end()) return;  // answered already
  takeWaiting(request);
  writeError(id, kPageGone);
}

void RequestDispatcher::pageGone(const PageTag& page) {
  if (!page.tagged()) return;
  session.forgetPage(page);
  for (auto request = waiting.begin(); request != waiting.end();) {
    if (request->page == page) {
      writeError(request->id, kPageGone);
      waitingBytes -= argumentBytes(*request);
      request = waiting.erase(request);
    } else {
      ++request;
    }
  }
  if (current && current->page == page) cancel(current->id);
}

bool RequestDispatcher::choiceOpenFor(const PageTag& page) const {
  const auto isChoiceOfPage = [&page](const std::string& method, const PageTag& of) {
    return method == "getCertificate" && of == page;
  };
  if (current && !current->cancelled && isChoiceOfPage(current->method, current->page)) return true;
  return std::any_of(waiting.begin(), waiting.end(),
                     [&](const HostRequest& request) { return isChoiceOfPage(request.method, request.page); });
}

void RequestDispatcher::stop() {
  stopped = true;
  for (const HostRequest& request : waiting) writeError(request.id, "the host is ending");
  waiting.clear();
  waitingBytes = 0;
  if (current) {
    current->cancelled = true;
    closeWindows();
  }
}

void RequestDispatcher::writeError(const json& id, const std::string& message) { write(errorFrame({id, message})); }
