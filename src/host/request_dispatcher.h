// The order in which the host serves the browser's messages, whatever the platform's loop.
// What needs no window is answered at once, even while a window is open (the version, refusals,
// calls that fail their checks). What needs the user waits in a line of its page's own, and the
// pages are served in turn, one window at a time: a flood from one page neither refuses nor
// starves another page's call. Each page has at most one certificate choice waiting or open. A
// page that has gone takes its waiting requests and its open window with it.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_messages.h"
#include "host/host_session.h"

class RequestDispatcher {
 public:
  // A page's line of requests that wait for the user holds at most this many, and all lines'
  // arguments at most kMaxRequestFrame bytes; beyond, a request is refused at once.
  static constexpr std::size_t kMaxWaitingRequestsPerPage = 16;

  using Write = std::function<void(const std::string& frame)>;

  RequestDispatcher(HostSession& session, Write write);

  // Takes one frame and serves what it asks; the frame's text is let go before anything is
  // served. It is called again from inside a window's own event loop while a request is
  // served: requests that need the user then wait their turn.
  void receive(std::string frame);

  // Drops the waiting requests and closes the open window; nothing more is served.
  void stop();

  // Whether a request is being served further up the stack.
  bool serving() const { return current.has_value(); }

 private:
  struct Current {
    nlohmann::json id;
    std::string method;
    PageTag page;
    bool cancelled = false;
  };

  // A page's requests that wait for the user, in the order they came.
  struct Line {
    PageTag page;
    std::deque<HostRequest> requests;
  };

  void handle(nlohmann::json& message);
  void accept(HostRequest request);
  std::optional<std::string> settleAtOnce(const HostRequest& request);
  void enqueue(HostRequest request);
  void dropWaiting(const HostRequest& request, const std::string& message);
  void serveWaiting();
  HostRequest takeNextInTurn();
  void cancel(const nlohmann::json& id);
  void pageGone(const PageTag& page);
  bool choiceOpenFor(const PageTag& page) const;
  void writeError(const nlohmann::json& id, const std::string& message);
  // Each writes the answer and gives what the support log says of it.
  std::string answerFailure(const nlohmann::json& id, const std::exception_ptr& failure) noexcept;
  std::string refuse(const nlohmann::json& id, const std::string& message);
  std::string answer(const nlohmann::json& id, std::string_view answerText);
  std::string answer(const nlohmann::json& id, HostAnswer& hostAnswer);

  HostSession& session;
  Write write;
  RequestAssembler assembler;
  std::deque<Line> lines;  // the page served next first
  std::size_t waitingBytes = 0;
  std::optional<Current> current;
  bool stopped = false;
  std::string mismatch;  // the extension's version is not served: every call gets this error
};
