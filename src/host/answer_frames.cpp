#include "host/answer_frames.h"

#include <algorithm>

#include "encoding/hex_codec.h"

using nlohmann::json;

namespace {

// Answer text per part: the texts are ASCII (hex, PEM, digits), so a part's frame stays far
// under kMaxAnswerFrame even where JSON escapes PEM's line feeds.
constexpr std::size_t kAnswerPartBytes = 512 * 1024;
// Document bytes turned into hex at a time, on their way into a part.
constexpr std::size_t kHexSliceBytes = 64 * 1024;

// A signed document's parts are hex digits, which JSON takes as they are; anything else is
// escaped by the library.
void appendJsonString(std::string& frame, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c != '"' && c != '\\'; });
  if (!plain) {
    frame += json(text).dump();
    return;
  }
  frame += '"';
  frame.append(text);
  frame += '"';
}

// Cuts an answer of a known length into its frames as its text comes, piece by piece.
class AnswerFramer {
 public:
  AnswerFramer(const json& id, std::size_t length, const FrameWrite& write)
      : id(id), length(length), parts((length + kAnswerPartBytes - 1) / kAnswerPartBytes), write(write) {
    part.reserve(partLength());
  }

  void append(std::string_view text) {
    while (!text.empty()) {
      const std::size_t count = std::min(text.size(), partLength() - part.size());
      part.append(text.substr(0, count));
      text.remove_prefix(count);
      if (part.size() == partLength()) writePart();
    }
  }

 private:
  std::size_t partLength() const { return std::min(kAnswerPartBytes, length - written * kAnswerPartBytes); }

  void writePart() {
    if (parts <= 1) {
      write(json{{"id", id}, {"answer", part}}.dump());
    } else {
      frame.assign("{\"id\":").append(id.dump()).append(",\"parts\":").append(std::to_string(parts));
      frame.append(",\"part\":").append(std::to_string(written)).append(",\"data\":");
      appendJsonString(frame, part);
      frame += '}';
      write(frame);
    }
    part.clear();
    ++written;
  }

  const json& id;
  std::size_t length;
  std::size_t parts;
  const FrameWrite& write;
  std::size_t written = 0;  // parts
  std::string part;
  std::string frame;
};

}  // namespace

void writeAnswerFrames(const json& id, std::string_view answerText, const FrameWrite& write) {
  if (answerText.empty()) return write(json{{"id", id}, {"answer", ""}}.dump());
  AnswerFramer(id, answerText.size(), write).append(answerText);
}

void writeAnswerFrames(const json& id, HostAnswer& answer, const FrameWrite& write) {
  if (answer.signedDocument.size() == 0) return writeAnswerFrames(id, answer.text, write);
  AnswerFramer framer(id, answer.text.size() + 2 * answer.signedDocument.size(), write);
  framer.append(answer.text);
  std::string hex(2 * kHexSliceBytes, '\0');
  answer.signedDocument.drain([&](std::string_view piece) {
    for (std::size_t at = 0; at < piece.size(); at += kHexSliceBytes) {
      const std::string_view slice = piece.substr(at, kHexSliceBytes);
      hexEncodeInto(reinterpret_cast<const unsigned char*>(slice.data()), slice.size(), hex.data());
      framer.append({hex.data(), 2 * slice.size()});
    }
  });
}
