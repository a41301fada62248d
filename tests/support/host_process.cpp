/*
 * Runs the host as a child over two pipes and speaks frames to it: a 4-byte length in the
 * machine's byte order, then JSON text. sendRequest sends a head message and then splits long
 * string arguments into part messages; answer joins the reply's parts for one id. The const
 * readers measure the child through /proc using pid, which wait sets to -1 once the child is
 * reaped. The destructor closes the child's input first, so the host sees end of input and can
 * exit by itself; after 5 seconds it is killed.
 */
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

using nlohmann::json;

HostProcess::HostProcess(const std::string& executable) {
  int toHost[2];
  int fromHost[2];
  // When pipe fails, pid, input and output stay -1, and the destructor and the /proc readers have
  // nothing to act on.
  if (pipe(toHost) != 0 || pipe(fromHost) != 0) return;
  pid = fork();
  if (pid == 0) {
    dup2(toHost[0], STDIN_FILENO);
    dup2(fromHost[1], STDOUT_FILENO);
    // All four original ends are closed once dup2 has copied them. The child must not keep the
    // write end of its own input, or it would never see end of input when the parent closes it.
    for (const int end : {toHost[0], toHost[1], fromHost[0], fromHost[1]}) close(end);  // as a browser starts it
    execl(executable.c_str(), executable.c_str(), "chrome-extension://bknhkijndcdbfllmdolacagncoppgjei/", nullptr);
    // Reached only when execl fails; _exit skips the atexit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent drops the ends the child uses, so a read on output reports end of file once the
  // child exits.
  close(toHost[0]);
  close(fromHost[1]);
  input = toHost[1];
  output = fromHost[0];
  // With SIGPIPE ignored, writing to a host that has exited makes write fail instead of killing
  // the test process, and sendRaw returns false.
  signal(SIGPIPE, SIG_IGN);
}

HostProcess::~HostProcess() {
  closeInput();
  // wait yields nothing when the child has not ended within 5 seconds; then it is killed and
  // reaped so that no zombie remains.
  if (pid > 0 && !wait(5000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (output >= 0) close(output);
}

bool HostProcess::sendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // Partial writes are continued and EINTR is retried; a write of zero or any other error ends
    // the send as failed.
    const ssize_t written = write(input, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool HostProcess::send(std::string_view frame) {
  // The length is copied in host byte order; for example, a 5-byte frame on a little-endian
  // machine gets the header 05 00 00 00.
  const auto length = static_cast<uint32_t>(frame.size());
  char header[sizeof length];
  std::memcpy(header, &length, sizeof length);
  return sendRaw({header, sizeof header}) && sendRaw(frame);
}

bool HostProcess::readExactly(char* buffer, std::size_t length, int timeoutMilliseconds) {
  std::size_t done = 0;
  while (done < length) {
    pollfd watched{output, POLLIN, 0};
    // The timeout applies to each poll and not to the whole read, so a slow trickle of bytes can
    // take longer than the timeout in total.
    if (poll(&watched, 1, timeoutMilliseconds) <= 0) return false;
    const ssize_t count = read(output, buffer + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

std::optional<json> HostProcess::receive(int timeoutMilliseconds) {
  uint32_t length = 0;
  if (!readExactly(reinterpret_cast<char*>(&length), sizeof length, timeoutMilliseconds)) return std::nullopt;
  // The buffer is sized from the received header. A zero-length frame gives empty text, which
  // fails to parse and is counted as stray output.
  std::string text(length, '\0');
  if (!readExactly(text.data(), length, timeoutMilliseconds)) return std::nullopt;
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    ++strayOutput;
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::string> HostProcess::answer(const json& id, int timeoutMilliseconds) {
  std::string joined;
  for (;;) {
    std::optional<json> message = receive(timeoutMilliseconds);
    // A timeout, a message for another id, or any message with "error" ends the wait with nothing;
    // that message is not kept for later.
    if (!message || message->value("id", json()) != id || message->contains("error")) return std::nullopt;
    if (message->contains("answer")) return (*message)["answer"].get<std::string>();
    joined += (*message)["data"].get<std::string>();
    // Parts are joined in arrival order, and the last one is recognised by its index; with "parts"
    // 3, the answer is complete after part 2.
    if ((*message)["part"].get<std::size_t>() + 1 == (*message)["parts"].get<std::size_t>()) return joined;
  }
}

bool HostProcess::sendRequest(const json& request, std::size_t partBytes) {
  json head = request;
  std::vector<std::string_view> longArguments;
  if (request.contains("args") && request["args"].is_array()) {
    for (std::size_t index = 0; index < request["args"].size(); ++index) {
      const json& argument = request["args"][index];
      // Only string arguments strictly longer than partBytes are split; one exactly partBytes long
      // is sent inline.
      if (!argument.is_string() || argument.get_ref<const std::string&>().size() <= partBytes) continue;
      longArguments.push_back(argument.get_ref<const std::string&>());
      // Rounds the part count up: 2.5 MiB with 1 MiB parts gives 3. The views point into request,
      // which outlives this call.
      head["args"][index] = {{"parts", (longArguments.back().size() + partBytes - 1) / partBytes}};
    }
  }
  if (!sendMessage(head)) return false;
  for (const std::string_view text : longArguments) {
    const std::size_t parts = (text.size() + partBytes - 1) / partBytes;
    for (std::size_t part = 0; part < parts; ++part) {
      // Each part carries the request's id, its index and the total. substr shortens the last part
      // to the remainder, 0.5 MiB in the example above.
      if (!sendMessage({{"id", request["id"]}, {"part", part}, {"parts", parts}, {"data", text.substr(part * partBytes, partBytes)}})) {
        return false;
      }
    }
  }
  return true;
}

std::optional<std::string> HostProcess::call(const json& request, std::size_t partBytes) {
  if (!sendRequest(request, partBytes)) return std::nullopt;
  // The answer is waited for with its default 60-second timeout.
  return answer(request["id"]);
}

std::pair<int, int> HostProcess::channelDescriptors() const {
  struct stat toHost {};
  struct stat fromHost {};
  fstat(input, &toHost);
  fstat(output, &fromHost);
  // /proc shows a pipe descriptor's link as "pipe:[inode]". Matching the inodes of this process's
  // ends finds the child's descriptors on the same two pipes.
  const std::string pipes[] = {"pipe:[" + std::to_string(toHost.st_ino) + "]", "pipe:[" + std::to_string(fromHost.st_ino) + "]"};
  const std::filesystem::path process = "/proc/" + std::to_string(pid);
  int found = 0;
  int inherited = 0;
  for (const auto& entry : std::filesystem::directory_iterator(process / "fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || (target != pipes[0] && target != pipes[1])) continue;
    ++found;
    std::ifstream info(process / "fdinfo" / entry.path().filename());
    std::string line;
    while (std::getline(info, line)) {
      // The fdinfo flags are written in octal; a clear O_CLOEXEC bit means the descriptor would
      // survive an exec.
      if (line.rfind("flags:", 0) == 0 && (std::stol(line.substr(6), nullptr, 8) & O_CLOEXEC) == 0) ++inherited;
    }
  }
  return {found, inherited};
}

long HostProcess::peakResidentKilobytes() const {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // stol skips the spaces after "VmHWM:" and stops at " kB", so the value is in kilobytes.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

namespace {

// Fields of /proc/PID/stat by their number (the state is 3): after the command's name in
// parentheses, which may hold spaces.
std::vector<std::string> statFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name is skipped up to the last ')' plus the following space, because the name
  // itself may contain ')' or spaces. An unreadable file leaves nothing to split.
  std::istringstream rest(text.substr(std::min(text.size(), text.rfind(')') + 2)));
  // Three empty placeholders make each index equal the field's number in /proc/PID/stat, so the
  // state lands at index 3, minor faults at 10, and user and system time at 14 and 15.
  std::vector<std::string> fields(3);
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

double HostProcess::cpuSeconds() const {
  const std::vector<std::string> fields = statFields(pid);
  // An unreadable or short stat file, for example once the child is reaped, gives 0.
  if (fields.size() <= 15) return 0;
  // Clock ticks are converted to seconds: 250 ticks at 100 per second gives 2.5.
  return (std::stod(fields[14]) + std::stod(fields[15])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool HostProcess::mapsFileNamed(const std::string& part) const {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // Plain substring match over the whole line, so the part may be anywhere in the mapped path.
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

long HostProcess::minorFaults() const {
  const std::vector<std::string> fields = statFields(pid);
  return fields.size() > 10 ? std::stol(fields[10]) : 0;
}

void HostProcess::closeInput() {
  if (input >= 0) close(input);
  // Setting -1 makes repeated calls, and the destructor's call, do nothing.
  input = -1;
}

void HostProcess::terminate() {
  if (pid > 0) kill(pid, SIGTERM);
}

std::optional<int> HostProcess::wait(int timeoutMilliseconds) {
  if (pid <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  int status = 0;
  // Polls every 10 ms without blocking; waitpid returns 0 while the child is still running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Once reaped, pid becomes -1, so terminate and the /proc readers no longer aim at a number the
  // system may reuse.
  pid = -1;
  // A death by signal is reported the way a shell reports it: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
