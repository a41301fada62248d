/*
 * Reads the extension's greeting, builds the host's reply and decides whether the protocol ranges
 * of the two sides meet.
 */
#include "host/peer_versions.h"

#include "version.h"

using nlohmann::json;

bool readGreeting(const json& message, ExtensionGreeting& greeting) {
  const auto hello = message.find("hello");
  if (hello == message.end()) return false;
  // Any message with a hello member counts as a greeting, even when hello is not an object; the
  // defaults, "(unknown)" and protocol 1, then stand.
  greeting = {};
  if (!hello->is_object()) return true;
  if (const auto version = hello->find("version"); version != hello->end() && version->is_string()) {
    greeting.version = version->get<std::string>();
  }
  // A protocol that is missing or not an integer leaves the default 1.
  if (const auto protocol = hello->find("protocol"); protocol != hello->end() && protocol->is_number_integer()) {
    greeting.protocol = protocol->get<int>();
  }
  return true;
}

// With a null id, as every frame of the host has an id.
std::string greetingFrame() {
  const json hello = {{"version", versionText}, {"protocol", kHostProtocol}, {"oldestProtocol", kOldestExtensionProtocol}};
  return json{{"id", nullptr}, {"hello", hello}}.dump();
}

std::string versionMismatch(const ExtensionGreeting& greeting) {
  const std::string host = std::string("the Ovrel Sign program ") + versionText;
  const std::string extension = "the Ovrel Sign extension " + greeting.version;
  // With kHostProtocol 2 and kOldestExtensionProtocol 1: an extension saying 3 asks to update the
  // program, one saying 0 asks to update the extension, and 1 or 2 gives the empty string.
  if (greeting.protocol > kHostProtocol) return host + " is older than " + extension + " needs: update the program";
  if (greeting.protocol < kOldestExtensionProtocol) {
    return extension + " is older than " + host + " serves: update the extension";
  }
  return {};
}
