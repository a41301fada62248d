/*
 * Keeps a process-wide list of the LoggedCall objects under way, so that noteSupportReason, called
 * from any depth, can hand a reason to the innermost one. A call joins the list in its constructor
 * only when the log is on and leaves it in its destructor. On finish it builds one line of
 * space-separated fields, quoted where needed, and passes it to appendSupportLogLine.
 */
#include "platform/support_log.h"

#include <algorithm>
#include <mutex>

#include "encoding/utc_time_text.h"

namespace {

// The calls under way, innermost last. The lock keeps a reason noted on another thread from
// tearing the list.
struct CallsUnderWay {
  std::mutex lock;
  std::vector<LoggedCall*> calls;
};

// A function-local static, built on first use, so the list exists before any call registers,
// whatever the order of static initialisation.
CallsUnderWay& underWay() {
  static CallsUnderWay calls;
  return calls;
}

// Quoted when it holds spaces or quotes, so that a line splits into its fields.
std::string field(std::string_view text) {
  // Left bare only when non-empty and free of separators; an empty text becomes "" so the field is
  // still there.
  if (text.find_first_of(" \"\\\t\r\n") == std::string_view::npos && !text.empty()) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    // Line breaks and tabs become spaces so the entry stays one line; for example a"b gives
    // "a\"b".
    quoted += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  }
  return quoted + '"';
}

}  // namespace

void noteSupportReason(std::string_view reason) noexcept {
  if (!supportLogEnabled()) return;
  CallsUnderWay& all = underWay();
  const std::lock_guard<std::mutex> held(all.lock);
  if (!all.calls.empty()) all.calls.back()->note(reason);
}

LoggedCall::LoggedCall(std::string_view method, std::string_view origin) noexcept
    : started(std::chrono::steady_clock::now()) {
  // With the log off the call is not listed and method stays empty, which finish reads as nothing
  // to write.
  if (!supportLogEnabled()) return;
  try {
    this->method = method;
    this->origin = origin;
    CallsUnderWay& all = underWay();
    const std::lock_guard<std::mutex> held(all.lock);
    all.calls.push_back(this);
  } catch (...) {
    // Unlogged: the call itself goes on.
  }
}

LoggedCall::~LoggedCall() {
  CallsUnderWay& all = underWay();
  const std::lock_guard<std::mutex> held(all.lock);
  // Removed by value rather than popped: a call never listed removes nothing, and calls on
  // different threads may end out of order.
  all.calls.erase(std::remove(all.calls.begin(), all.calls.end(), this), all.calls.end());
}

void LoggedCall::note(std::string_view reason) noexcept try {
  reasons.emplace_back(reason);
} catch (...) {
}

void LoggedCall::finish(int code) noexcept {
  if (supportLogEnabled()) finish(std::to_string(code));
}

void LoggedCall::finish(std::string_view answer) noexcept try {
  if (!supportLogEnabled() || method.empty()) return;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::string line = utcTimeText(std::chrono::system_clock::now()) + " method=" + field(method) +
                     " origin=" + field(origin.empty() ? "-" : origin) + " answer=" + field(answer);
  for (const std::string& reason : reasons) line += " reason=" + field(reason);
  line += " ms=" + std::to_string(took.count()) + "\n";
  appendSupportLogLine(line);
} catch (...) {
}
