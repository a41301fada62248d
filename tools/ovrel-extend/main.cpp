// ovrel-extend: adds a time-stamp (XAdES B-T) and validation data (B-LT) to a signature the
// product made, for the server that receives it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "extend_command.h"
#include "platform/support_log.h"
#include "platform/whole_files.h"

namespace {

// The usage text's status 2, used both for bad arguments and for a file that cannot be read or
// written.
constexpr int kUsageError = 2;

int run(int argc, char** argv) {
  const ExtendCommand command = parseExtendCommand(argc, argv);
  // Help goes to standard output with status 0. Errors go to standard error, followed by the usage
  // text.
  if (command.help) {
    std::fputs(kExtendUsage, stdout);
    return 0;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "ovrel-extend: %s\n\n%s", command.error.c_str(), kExtendUsage);
    return kUsageError;
  }
  std::string document;
  if (!readWholeFile(command.input, document)) {
    std::fprintf(stderr, "ovrel-extend: cannot read %s\n", command.input.c_str());
    return kUsageError;
  }
  // The session lives until run returns, spanning extendSignature.
  const HttpSession session;
  const ExtendOutcome outcome = extendSignature(std::move(document), command.options);
  // A nonzero exit code from the extension becomes the process status as it is, and its message is
  // also recorded for support.
  if (outcome.exitCode != 0) {
    noteSupportReason(outcome.message);
    std::fprintf(stderr, "ovrel-extend: %s\n", outcome.message.c_str());
    return outcome.exitCode;
  }
  // The output is written only after the extension succeeded, replacing any existing file; a
  // failed write gives status 2.
  if (writeWholeFile(command.output, outcome.document, WholeFileWriter::Mode::Replace, FileAccess::AsUsual) !=
      WholeFileWriter::Outcome::Written) {
    std::fprintf(stderr, "ovrel-extend: cannot write %s\n", command.output.c_str());
    return kUsageError;
  }
  // Report lines reach standard output only once the file is written.
  for (const std::string& line : outcome.report) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // loggedRun runs the lambda under the tool's name and returns its status.
  return loggedRun("ovrel-extend", [&] { return run(argc, argv); });
}
