// The extension and the host say who they are when they meet. The extension's first message:
//   {"hello": {"version": "1.0.0.2", "protocol": 2}}
// and the host's answer, before any other:
//   {"id": null, "hello": {"version": "1.0.0.2", "protocol": 2, "oldestProtocol": 1}}
// The protocol number grows when a message changes its shape; each side serves the other from
// the oldest protocol it still speaks up to its own. An extension that says nothing speaks 1,
// the messages of before the greeting. Where the two do not meet, each page call gets an error
// that says which of them to update.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

inline constexpr int kHostProtocol = 2;
inline constexpr int kOldestExtensionProtocol = 1;

struct ExtensionGreeting {
  std::string version = "(unknown)";
  int protocol = 1;
};

// Whether the message is the extension's greeting; `greeting` then holds what it says.
bool readGreeting(const nlohmann::json& message, ExtensionGreeting& greeting);

// The host's answer to a greeting.
std::string greetingFrame();

// Empty when the host serves an extension of that greeting; else the error each call gets.
std::string versionMismatch(const ExtensionGreeting& greeting);
