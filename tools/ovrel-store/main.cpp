// ovrel-store: the user's tool for the personal certificate store the signing plugin reads.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/certificate_store.h"
#include "platform/process_resources.h"
#include "store_commands.h"
#include "platform/support_log.h"

namespace {

constexpr char kUsage[] =
    "Usage: ovrel-store [--store DIR] [--password-stdin] COMMAND [ARGS...]\n"
    "\n"
    "Manages the personal certificate store (\"MY\") that the signing plugin lists and signs with.\n"
    "\n"
    "Commands:\n"
    "  import CERT KEY     add a certificate (PEM or DER) with its private key (PKCS #8 or\n"
    "                      traditional, PEM or DER, plain or encrypted)\n"
    "  import FILE.p12     add the certificate and key of a PKCS #12 file; the key is kept\n"
    "                      encrypted with the file's password, CA certificates are left out\n"
    "  list                show the entries as the certificate dialog does\n"
    "  remove N            remove entry N of the list, with its key\n"
    "\n"
    "Options:\n"
    "  --store DIR         use DIR instead of the user's store\n"
    "  --password-stdin    read a password from one line of standard input, not the terminal\n"
    "  -h, --help          show this text\n"
    "\n"
    "The store is $OVREL_SIGN_STORE, else $XDG_DATA_HOME/ovrel-sign/MY, else\n"
    "~/.local/share/ovrel-sign/MY. Exit status: 0 on success, 1 on failure, 2 on bad usage.\n";

// Every usage error is recorded for support, then shown with the usage text, and gives status 2.
int usageError(const std::string& message) {
  noteSupportReason(message);
  std::fprintf(stderr, "ovrel-store: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// Case-sensitive: "key.p12" matches ".p12" but "KEY.P12" does not.
bool endsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// run guarantees that words is not empty. The command is chosen by its name together with the word
// count.
int runCommand(const StoreOptions& options, const std::vector<std::string>& words) {
  const std::string& command = words[0];
  if (command == "list" && words.size() == 1) return listStore(options);
  if (command == "import" && words.size() == 3) return importCertificateAndKey(options, words[1], words[2]);
  if (command == "import" && words.size() == 2) {
    // A single-argument import is accepted only for a .p12 or .pfx name; anything else is a usage
    // error.
    if (!endsWith(words[1], ".p12") && !endsWith(words[1], ".pfx")) {
      return usageError("import takes CERT KEY, or one .p12/.pfx file");
    }
    return importPkcs12(options, words[1]);
  }
  if (command == "remove" && words.size() == 2) {
    char* end = nullptr;
    // end must reach the terminator, so "3a" is refused. An empty word parses as 0 and fails the
    // range check. Only 1 to 9999 pass, which fits an int.
    const long number = std::strtol(words[1].c_str(), &end, 10);
    if (*end != '\0' || number < 1 || number > 9999) return usageError("remove takes an entry number");
    return removeEntry(options, static_cast<int>(number));
  }
  return usageError("unknown command or wrong arguments: " + command);
}

int run(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");  // display widths of the names, whatever the user's locale
  StoreOptions options{CertificateStore::userStoreDirectory()};
  std::vector<std::string> words;
  // Options may stand before or after the command. Any other argument, including an unknown
  // "--foo", becomes a word and fails later as an unknown command.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--password-stdin") {
      options.passwordFromStandardInput = true;
    } else if (argument == "--store") {
      // The increment happens first, so --store as the last argument is an error.
      if (++i == argc) return usageError("--store needs a directory");
      options.directory = argv[i];
    } else {
      words.push_back(argument);
    }
  }
  if (words.empty()) return usageError("missing command");
  const int status = runCommand(options, words);
  // Reached only after runCommand, including when it reported a usage error. The early returns in
  // the loop above skip it.
  releaseProcessResources();  // token modules finalised while their code is still loaded
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return loggedRun("ovrel-store", [&] { return run(argc, argv); });
}
