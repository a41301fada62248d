// The native messaging host as a browser runs it: a child process spoken to in frames on its
// standard input and output, for the tests and the benchmarks.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

class HostProcess {
 public:
  // Starts `executable` with Chromium's argument (the extension's origin).
  explicit HostProcess(const std::string& executable);
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess();

  bool sendRaw(std::string_view bytes);
  bool send(std::string_view frame);
  bool sendMessage(const nlohmann::json& message) { return send(std::string_view(message.dump())); }

  // The next frame as JSON; nothing when none arrives within the time or the output ends.
  std::optional<nlohmann::json> receive(int timeoutMilliseconds = 60000);

  // The answer text for `id`, parts joined; nothing on an error message or no answer.
  std::optional<std::string> answer(const nlohmann::json& id, int timeoutMilliseconds = 60000);

  // Sends a request as the extension does: arguments longer than `partBytes` follow it in
  // parts of that size.
  bool sendRequest(const nlohmann::json& request, std::size_t partBytes = 1 << 20);
  // Sends a request and waits for its answer.
  std::optional<std::string> call(const nlohmann::json& request, std::size_t partBytes = 1 << 20);

  // The process's peak resident memory so far, in KiB (VmHWM); 0 when it cannot be read.
  long peakResidentKilobytes() const;

  // The user and system time the process has taken so far, in seconds.
  double cpuSeconds() const;
  // The minor page faults it has taken so far.
  long minorFaults() const;

  // Whether the process maps a file whose path holds `part` ("libQt5Widgets").
  bool mapsFileNamed(const std::string& part) const;

  // How many of the process's descriptors are on the pipes to this process, and how many of
  // those would pass to a program it starts (not close-on-exec).
  std::pair<int, int> channelDescriptors() const;

  void closeInput();
  void terminate();
  // The exit status, or nothing when the process has not ended within the time.
  std::optional<int> wait(int timeoutMilliseconds = 10000);

  // Frames seen whose JSON did not parse, or bytes that were not frames.
  int strayOutput = 0;

 private:
  bool readExactly(char* buffer, std::size_t length, int timeoutMilliseconds);

  pid_t pid = -1;
  int input = -1;
  int output = -1;
};
