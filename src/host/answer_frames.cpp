#include "host/answer_frames.h"

#include <algorithm>

#include "encoding/hex_codec.h"

using nlohmann::json;

namespace {

// Answer text per part: the texts are ASCII (hex, PEM, digits), so a part's frame stays far
// under kMaxAnswerFrame even where JSON escapes PEM's line feeds.
constexpr std::size_t kAnswerPartBytes = 512 * 1024;

// JSON text for `text` without its quotes: hex digits, and most answers, as they are; anything
// else escaped by the library, which escapes character by character, so pieces escaped apart
// join into the whole's escape.
void appendJsonStringContent(std::string& frame, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c != '"' && c != '\\'; });
  if (plain) {
    frame.append(text);
    return;
  }
  const std::string quoted = json(text).dump();
  frame.append(quoted, 1, quoted.size() - 2);
}

// Cuts an answer of a known length into its frames as its text comes, piece by piece, each
// piece written once, into the frame that carries it.
class AnswerFramer {
 public:
  AnswerFramer(const json& id, std::size_t length, const FrameWrite& write)
      : id(id.dump()), length(length), parts((length + kAnswerPartBytes - 1) / kAnswerPartBytes), write(write) {}

  void append(std::string_view text) {
    while (!text.empty()) {
      const std::size_t count = std::min(text.size(), roomInPart());
      appendJsonStringContent(frame, text.substr(0, count));
      text.remove_prefix(count);
      wrote(count);
    }
  }

  // Two digits a byte, written straight into the frame; a byte whose digits a part's end
  // would split (after text of odd length) goes as text.
  void appendHexOf(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t count = std::min(bytes.size(), roomInPart() / 2);
      const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
      if (count == 0) {
        char digits[2];
        hexEncodeInto(data, 1, digits);
        append({digits, 2});
        bytes.remove_prefix(1);
        continue;
      }
      const std::size_t at = frame.size();
      frame.resize(at + 2 * count);
      hexEncodeInto(data, count, frame.data() + at);
      bytes.remove_prefix(count);
      wrote(2 * count);
    }
  }

 private:
  // Characters the current part has room for, the part begun if it was not.
  std::size_t roomInPart() {
    if (inPart == 0) beginPart();
    return partLength() - inPart;
  }

  void wrote(std::size_t characters) {
    inPart += characters;
    if (inPart == partLength()) endPart();
  }

  std::size_t partLength() const { return std::min(kAnswerPartBytes, length - written * kAnswerPartBytes); }

  void beginPart() {
    frame.assign("{\"id\":").append(id);
    if (parts > 1) {
      frame.append(",\"parts\":").append(std::to_string(parts)).append(",\"part\":").append(std::to_string(written));
    }
    frame.append(parts > 1 ? ",\"data\":\"" : ",\"answer\":\"");
  }

  void endPart() {
    frame += "\"}";
    write(frame);
    inPart = 0;
    ++written;
  }

  std::string id;
  std::size_t length;
  std::size_t parts;
  const FrameWrite& write;
  std::size_t written = 0;  // parts
  std::size_t inPart = 0;   // characters of the current part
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
  answer.signedDocument.drain([&framer](std::string_view piece) { framer.appendHexOf(piece); });
}
