// The order in which the host serves the browser's messages, whatever the platform's loop.
// What needs no window is answered at once, even while a window is open (the version, refusals,
// calls that fail their checks). What needs the user waits in one line, first come first
// served, and is shown one window at a time; each page has at most one certificate choice
// waiting or open. A page that has gone takes its waiting requests and its open window with it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/host_messages.h"
#include "host/host_session.h"

class RequestDispatcher {
 public:
  // The line of requests that wait for the user holds at most this many, and their arguments
  // at most kMaxRequestFrame bytes in all; beyond, a request is refused at once.
  static constexpr std::size_t kMaxWaitingRequests = 16;

  using Write = std::function<void(const std::string& frame)>;

  // `closeWindows` closes whatever window the host shows, as Cancel would.
  RequestDispatcher(HostSession& session, Write write, std::function<void()> closeWindows);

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

  void handle(nlohmann::json& message);
  void accept(HostRequest request);
  void serveWaiting();
  void cancel(const nlohmann::json& id);
  void pageGone(const PageTag& page);
  bool choiceOpenFor(const PageTag& page) const;
  HostRequest takeWaiting(std::deque<HostRequest>::iterator request);
  void writeError(const nlohmann::json& id, const std::string& message);

  HostSession& session;
  Write write;
  std::function<void()> closeWindows;
  RequestAssembler assembler;
  std::deque<HostRequest> waiting;
  std::size_t waitingBytes = 0;
  std::optional<Current> current;
  bool stopped = false;
};
