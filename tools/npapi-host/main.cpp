// npapi-host: loads the plugin as a browser would and calls its script methods as a page does.
#include <cstdio>
#include <new>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document_files.h"
#include "embedded_plugin.h"
#include "page_actions.h"
#include "terminal.h"
#include "platform/whole_files.h"

namespace {

// Printed whole on -h or --help and after every usage error.
constexpr char kUsage[] =
    "Usage: npapi-host COMMAND PLUGIN.so [ARGS...]\n"
    "\n"
    "Loads the signing plugin the way a browser does (entry points, one instance, the\n"
    "scripting object) and calls its script methods the way a signing page does.\n"
    "\n"
    "Commands:\n"
    "  version PLUGIN.so                                   print what getVersion answers\n"
    "  certificate PLUGIN.so [OUT.pem]                     let the user choose a certificate\n"
    "      (getCertificate); its PEM text goes to OUT.pem, or to standard output\n"
    "  sign-approval PLUGIN.so CERT.pem TEMPLATE.xml OUT.xml\n"
    "  sign-receipt PLUGIN.so CERT.pem TEMPLATE.xml OUT.xml\n"
    "      sign the template (signApproval or signReceipt) with the certificate whose PEM\n"
    "      text getCertificate gave; OUT.xml is written, whole, only on success\n"
    "  sign-approval PLUGIN.so CERT.pem --out-dir DIR TEMPLATE.xml...\n"
    "  sign-receipt PLUGIN.so CERT.pem --out-dir DIR TEMPLATE.xml...\n"
    "      sign many templates into DIR (same file names), with a progress bar on a\n"
    "      terminal and one error line per file that fails\n"
    "\n"
    "Options:\n"
    "  -h, --help           show this text\n"
    "\n"
    "Exit status: 0 on success; the plugin's result code when it answers one (also printed\n"
    "as the last line); 1 when the plugin cannot be loaded, a file cannot be read or\n"
    "written, or (in a batch) any file failed; 2 on bad usage.\n";

// Exit statuses of the host itself, as the usage text lists them.
constexpr int kHostFailure = 1;
constexpr int kUsageFailure = 2;

int usageError(const std::string& message) {
  std::fprintf(stderr, "npapi-host: %s\n\n%s", message.c_str(), kUsage);
  return kUsageFailure;
}

int hostFailure(const std::string& message) {
  std::fprintf(stderr, "npapi-host: %s\n", message.c_str());
  return kHostFailure;
}

// Paths from the command line are taken as UTF-8.
bool readWhole(const std::string& path, std::string& content) {
  return readWholeFile(std::filesystem::u8path(path), content);
}

// OUT is either the whole document or untouched.
bool writeWhole(const std::string& path, const std::string& content) {
  return writeWholeFile(std::filesystem::u8path(path), content, WholeFileWriter::Mode::Replace, FileAccess::AsUsual) ==
         WholeFileWriter::Outcome::Written;
}

// Runs `method` on a fresh scripting object of the plugin and hands back its answer.
int callPlugin(const char* pluginPath, const ScriptingSession::Method& method, std::string& answer) {
  // Dropped at return; session is declared after library, so it is destroyed first.
  EmbeddedPlugin loaded;
  if (std::string error; !loaded.open(pluginPath, error)) return hostFailure(error);
  if (const nsresult result = loaded.session->call(method, answer); result != NS_OK) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", result);
    return hostFailure(std::string("the script method failed with ") + code);
  }
  return 0;
}

int runVersion(const char* pluginPath) {
  std::string answer;
  if (const int status = callPlugin(pluginPath, [](nsIXadesSigner& s, char** a) { return s.getVersion(a); }, answer)) {
    return status;
  }
  std::printf("%s\n", answer.c_str());
  return 0;
}

int runCertificate(const char* pluginPath, const char* outputFile) {
  std::string answerText;
  if (const int status =
          callPlugin(pluginPath, [](nsIXadesSigner& s, char** a) { return s.getCertificate(a); }, answerText)) {
    return status;
  }
  const Answer answer = parseAnswer(answerText);
  // A non-zero plugin code is printed as the last line and becomes the exit status; no file is
  // written.
  if (answer.code != 0) {
    std::printf("%d\n", answer.code);
    return answer.code;
  }
  if (outputFile == nullptr) {
    std::fputs(answer.payload.c_str(), stdout);
    return 0;
  }
  return writeWhole(outputFile, answer.payload) ? 0 : hostFailure(std::string("cannot write ") + outputFile);
}

// Signs one template file into outputFile. Returns the plugin's code (0 on success), or
// kHostFailure with the reason in `error`.
int signFile(ScriptingSession& session, DocumentFiles& files, bool receipt, const std::string& certificateText,
             const std::string& templateFile, const std::string& outputFile, std::string& error) {
  // Points into the buffer of files, valid until its next read, which in a batch is the next
  // template.
  const char* documentHex = files.readAsHex(templateFile);
  if (documentHex == nullptr) {
    error = "cannot read " + templateFile;
    return kHostFailure;
  }
  ScriptingSession::AnswerText answer;
  const nsresult result = session.call(
      [&](nsIXadesSigner& signer, char** text) {
        return receipt ? signer.signReceipt(certificateText.c_str(), documentHex, text)
                       : signer.signApproval(certificateText.c_str(), documentHex, text);
      },
      answer);
  if (result != NS_OK || !answer) {
    error = "the script method failed";
    return kHostFailure;
  }
  // Only the prefix is compared, so a successful answer, which holds the whole signed document as
  // hex, is never copied; any other answer is copied and parsed for its code.
  constexpr std::string_view kSigned = "0|";
  const std::string_view text(answer.get());
  if (text.substr(0, kSigned.size()) != kSigned) {
    const int code = parseAnswer(std::string(text)).code;
    error = "the plugin answered " + std::to_string(code);
    return code;
  }
  // The text after 0| is the signed document as hex, decoded piece by piece straight into the
  // output file.
  switch (files.writeFromHex(outputFile, text.substr(kSigned.size()))) {
    case DocumentFiles::Written::Whole:
      return 0;
    case DocumentFiles::Written::NotHex:
      error = "the plugin answered text that is not hex";
      return kHostFailure;
    case DocumentFiles::Written::CannotWrite:
      break;
  }
  // Reached only for CannotWrite.
  error = "cannot write " + outputFile;
  return kHostFailure;
}

int runSign(bool receipt, const char* pluginPath, const std::string& certificateFile, const std::string& templateFile,
            const std::string& outputFile) {
  std::string certificateText;
  if (!readWhole(certificateFile, certificateText)) return hostFailure("cannot read " + certificateFile);
  EmbeddedPlugin loaded;
  std::string error;
  if (!loaded.open(pluginPath, error)) return hostFailure(error);
  DocumentFiles files;
  const int code = signFile(*loaded.session, files, receipt, certificateText, templateFile, outputFile, error);
  // Any other non-zero plugin code is printed as the last line and returned as it stands.
  if (code == kHostFailure) return hostFailure(error);
  if (code != 0) std::printf("%d\n", code);
  return code;
}

void drawProgress(std::size_t done, std::size_t total, const std::string& current) {
  constexpr int kWidth = 30;
  // Columns filled in proportion: 3 of 10 done gives 30 × 3 / 10 = 9 hashes; total is at least 1,
  // since the batch form needs one template.
  const int filled = static_cast<int>(kWidth * done / total);
  // The carriage return goes back to the line start and the name is padded or cut to 40 columns,
  // so each redraw covers the one before.
  std::fprintf(stderr, "\r[%s%s] %zu/%zu %-40.40s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done, total, current.c_str());
  std::fflush(stderr);
}

// Signs many templates into a directory, one error line per file that fails.
int runBatch(bool receipt, const char* pluginPath, const std::string& certificateFile, const std::string& outputDirectory,
             const std::vector<std::string>& templates) {
  std::string certificateText;
  if (!readWhole(certificateFile, certificateText)) return hostFailure("cannot read " + certificateFile);
  // Checked before the plugin is loaded, so a wrong directory gives one error instead of one per
  // file.
  if (!std::filesystem::is_directory(outputDirectory)) return hostFailure(outputDirectory + " is not a directory");
  EmbeddedPlugin loaded;
  if (std::string error; !loaded.open(pluginPath, error)) return hostFailure(error);
  // The bar is drawn only on a terminal; otherwise standard error holds just the error lines and
  // the tally.
  const bool progress = standardErrorIsATerminal();
  DocumentFiles files;  // its buffers serve every file of the batch
  std::size_t failed = 0;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    // Outputs keep the template's file name, its directories dropped.
    const std::string name = std::filesystem::path(templates[i]).filename().string();
    // Drawn before the file is signed, so it shows i files done and the name of the one in
    // progress.
    if (progress) drawProgress(i, templates.size(), name);
    std::string error;
    const std::string output = (std::filesystem::path(outputDirectory) / name).string();
    if (signFile(*loaded.session, files, receipt, certificateText, templates[i], output, error) != 0) {
      ++failed;
      // On a terminal the escape sequence erases the bar first, so the error takes its line; the
      // next file draws the bar again below it.
      std::fprintf(stderr, "%snpapi-host: %s: %s\n", progress ? "\r\033[K" : "", templates[i].c_str(), error.c_str());
    }
  }
  if (progress) drawProgress(templates.size(), templates.size(), "");
  // Plugin codes are not passed on in a batch: any failure gives exit status 1.
  std::fprintf(stderr, "%s%zu signed, %zu failed\n", progress ? "\n" : "", templates.size() - failed, failed);
  return failed == 0 ? 0 : kHostFailure;
}

int run(int argc, char** argv) {
  // Help is looked for among all arguments before any other check, so it wins even over a bad
  // command line.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) return usageError("missing command");
  const std::string command = argv[1];
  if (command == "version") {
    if (argc != 3) return usageError("version takes exactly one argument: PLUGIN.so");
    return runVersion(argv[2]);
  }
  if (command == "certificate") {
    if (argc != 3 && argc != 4) return usageError("certificate takes PLUGIN.so and, if wanted, OUT.pem");
    return runCertificate(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (command == "sign-approval" || command == "sign-receipt") {
    const bool receipt = command == "sign-receipt";
    // The batch form needs argv[4] to be --out-dir and at least one template after DIR, from
    // argv[6] onward.
    if (argc >= 7 && std::strcmp(argv[4], "--out-dir") == 0) {
      return runBatch(receipt, argv[2], argv[3], argv[5], std::vector<std::string>(argv + 6, argv + argc));
    }
    if (argc != 6) return usageError(command + " takes PLUGIN.so CERT.pem TEMPLATE.xml OUT.xml");
    return runSign(receipt, argv[2], argv[3], argv[4], argv[5]);
  }
  return usageError("unknown command: " + command);
}

}  // namespace

// Like a browser that runs short of memory itself, it says so and ends; it never aborts.
int main(int argc, char** argv) {
  // Only std::bad_alloc is caught; it is reported through hostFailure, so the status is 1.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return hostFailure("out of memory");
  }
}
