// The frames that carry an answer to the browser: one {"id", "answer"} frame, or parts of the
// answer's text in frames of their own (see host_messages.h), made one at a time.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/chunked_text.h"

using FrameWrite = std::function<void(const std::string&)>;

// What the host answers a request: its text, or, for a signed document, the text's prefix and
// the document's canonical text, which becomes hex only as its frames are made.
struct HostAnswer {
  std::string text;
  ChunkedText signedDocument;  // empty unless `text` is the prefix of a signature's answer
};

// Hands `write` the frames that carry `answerText` for `id`, in order.
void writeAnswerFrames(const nlohmann::json& id, std::string_view answerText, const FrameWrite& write);

// The same for `answer`, its document let go piece by piece as its frames are written.
void writeAnswerFrames(const nlohmann::json& id, HostAnswer& answer, const FrameWrite& write);
