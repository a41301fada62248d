// The support log, off by default. With OVREL_SIGN_LOG naming a file, every page call and every
// tool run appends one line to it: when, which call, for which page, the answer, the inner
// reasons noted on the way and how long it took. Reasons name codes and library errors, never
// a PIN, a password, key material or document content.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// Notes an inner reason of the innermost call under way ("the key: 17", "C_Login:
// CKR_PIN_INCORRECT"); nothing when the log is off or no call is under way. It never throws:
// libxml2's callbacks note too, and a reason lost for want of memory changes no answer.
void noteSupportReason(std::string_view reason) noexcept;

// One call or run, from its construction to finish(), which writes its line. Calls nest (a
// host serves another page's quick call while a window is open): reasons go to the innermost.
// The destructor only leaves the nesting; a call never finished writes nothing.
class LoggedCall {
 public:
  LoggedCall(std::string_view method, std::string_view origin) noexcept;
  ~LoggedCall();
  LoggedCall(const LoggedCall&) = delete;
  LoggedCall& operator=(const LoggedCall&) = delete;

  void finish(std::string_view answer) noexcept;
  void finish(int code) noexcept;
  void note(std::string_view reason) noexcept;

 private:
  std::string method;
  std::string origin;
  std::vector<std::string> reasons;
  std::chrono::steady_clock::time_point started;
};

// A tool's whole run as one call: `run` gives the exit status, which the line carries.
template <typename Run>
int loggedRun(const char* tool, Run run) {
  LoggedCall call(tool, {});
  const int status = run();
  call.finish(status);
  return status;
}

// Whether OVREL_SIGN_LOG names a file; one line appended to it whole (per platform).
bool supportLogEnabled();
void appendSupportLogLine(const std::string& line);
