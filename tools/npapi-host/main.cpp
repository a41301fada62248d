// npapi-host: loads the plugin as a browser would and calls its script methods as a page does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "page_actions.h"
#include "plugin_library.h"
#include "scripting_session.h"

namespace {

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
    "\n"
    "Options:\n"
    "  -h, --help           show this text\n"
    "\n"
    "Exit status: 0 on success; the plugin's result code when it answers one (also printed\n"
    "as the last line); 1 when the plugin cannot be loaded or a file cannot be read or\n"
    "written; 2 on bad usage.\n";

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

bool readWhole(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Through a temporary file and a rename: OUT is either the whole document or untouched.
bool writeWhole(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(content.data(), static_cast<std::streamsize>(content.size())) || !out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// Runs `method` on a fresh scripting object of the plugin and hands back its answer.
int callPlugin(const char* pluginPath, const ScriptingSession::Method& method, std::string& answer) {
  std::string error;
  auto library = PluginLibrary::load(pluginPath, error);
  if (!library) return hostFailure(std::string("cannot load ") + pluginPath + ": " + error);
  auto session = ScriptingSession::open(*library, error);
  if (!session) return hostFailure("cannot start the plugin: " + error);
  if (const nsresult result = session->call(method, answer); result != NS_OK) {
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

int runSign(bool receipt, const char* pluginPath, const std::string& certificateFile, const std::string& templateFile,
            const std::string& outputFile) {
  std::string certificateText;
  std::string templateBytes;
  if (!readWhole(certificateFile, certificateText)) return hostFailure("cannot read " + certificateFile);
  if (!readWhole(templateFile, templateBytes)) return hostFailure("cannot read " + templateFile);
  const std::string documentHex = toHex(templateBytes);
  std::string answerText;
  const int status = callPlugin(
      pluginPath,
      [&](nsIXadesSigner& signer, char** answer) {
        return receipt ? signer.signReceipt(certificateText.c_str(), documentHex.c_str(), answer)
                       : signer.signApproval(certificateText.c_str(), documentHex.c_str(), answer);
      },
      answerText);
  if (status != 0) return status;

  const Answer answer = parseAnswer(answerText);
  std::string signedDocument;
  if (answer.code != 0) {
    std::printf("%d\n", answer.code);
    return answer.code;
  }
  if (!fromHex(answer.payload, signedDocument)) return hostFailure("the plugin answered text that is not hex");
  if (!writeWhole(outputFile, signedDocument)) return hostFailure("cannot write " + outputFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (argc != 6) return usageError(command + " takes PLUGIN.so CERT.pem TEMPLATE.xml OUT.xml");
    return runSign(command == "sign-receipt", argv[2], argv[3], argv[4], argv[5]);
  }
  return usageError("unknown command: " + command);
}
