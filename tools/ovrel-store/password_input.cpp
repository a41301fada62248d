#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Grows `line` without leaving an unwiped copy of it behind.
void growWiping(std::string& line) {
  std::string larger;
  larger.reserve(2 * line.capacity());
  larger.assign(line);
  OPENSSL_cleanse(line.data(), line.size());
  line.swap(larger);
}

// Reads up to the end of the line into `password`, however long, wiping the working copies.
bool readLine(std::FILE* in, SecretBuffer& password) {
  std::string line;
  line.reserve(256);
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
    if (line.size() + 1 >= line.capacity()) growWiping(line);
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const bool gotLine = c == '\n' || !line.empty();
  password.assign(line);
  OPENSSL_cleanse(line.data(), line.size());
  return gotLine;
}

}  // namespace

bool readPassword(const std::string& question, bool fromStandardInput, SecretBuffer& password) {
  if (fromStandardInput) return readLine(stdin, password);
  if (!isatty(STDIN_FILENO)) return false;
  std::fprintf(stderr, "%s", question.c_str());
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios silent = saved;
  silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  const bool ok = readLine(stdin, password);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fprintf(stderr, "\n");
  return ok;
}
