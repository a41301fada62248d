// An answer reaches the browser in frames the extension joins back into the page's answer
// text: whole in one frame, or in numbered parts, each frame within the browser's limit. A
// signed document's hex is made as its frames are, from the document's canonical text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/hex_codec.h"
#include "host/answer_frames.h"
#include "host/native_frames.h"

namespace {

using nlohmann::json;

struct AnswerCase {
  const char* name;
  std::string text;
  std::size_t documentBytes;  // a signed document after `text`, or none
  std::size_t frames;
};

void PrintTo(const AnswerCase& answer, std::ostream* os) { *os << answer.name; }

class AnswerFrames : public testing::TestWithParam<AnswerCase> {};

std::string documentOf(std::size_t bytes) {
  std::string document(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) document[i] = static_cast<char>((i * 7919) >> 3);
  return document;
}

std::string hexOf(const std::string& bytes) {
  std::string hex(2 * bytes.size(), '\0');
  hexEncodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hex.data());
  return hex;
}

// Joins the frames as the extension does, checking each one's shape on the way.
std::string joined(const std::vector<std::string>& frames) {
  std::string text;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_LE(frames[i].size(), kMaxAnswerFrame);
    const json frame = json::parse(frames[i]);
    EXPECT_EQ(frame["id"], 5);
    if (frames.size() == 1 && frame.contains("answer")) return frame["answer"].get<std::string>();
    EXPECT_EQ(frame["part"], i);
    EXPECT_EQ(frame["parts"], frames.size());
    text += frame["data"].get<std::string>();
  }
  return text;
}

TEST_P(AnswerFrames, JoinBackIntoTheAnswerText) {
  const AnswerCase& answer = GetParam();
  const std::string document = documentOf(answer.documentBytes);
  HostAnswer hostAnswer{answer.text, {}};
  hostAnswer.signedDocument.write(document);
  std::vector<std::string> frames;
  writeAnswerFrames(5, hostAnswer, [&frames](const std::string& frame) { frames.push_back(frame); });
  EXPECT_EQ(frames.size(), answer.frames);
  EXPECT_EQ(joined(frames), answer.text + hexOf(document));
  EXPECT_EQ(hostAnswer.signedDocument.size(), 0u);  // let go as it was sent
}

constexpr std::size_t kPart = 512 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Host, AnswerFrames,
    testing::Values(AnswerCase{"Version", "1.0.0.2", 0, 1}, AnswerCase{"EmptyText", "", 0, 1},
                    AnswerCase{"CodeAlone", "34", 0, 1},
                    AnswerCase{"PemWithLineFeedsAndQuotes", "0|-----BEGIN\n\"AB\\\"\n-----END\n", 0, 1},
                    AnswerCase{"TextFillingOnePart", std::string(kPart, 'A'), 0, 1},
                    AnswerCase{"TextOneOverAPart", std::string(kPart + 1, 'A'), 0, 2},
                    AnswerCase{"EscapesAcrossAPartsEnd", std::string(kPart - 2, 'A') + "\"\n\\\"", 0, 2},
                    AnswerCase{"SmallSignedDocument", "0|", 1, 1},
                    AnswerCase{"SignedDocumentFillingOnePart", "0|", (kPart - 2) / 2, 1},
                    AnswerCase{"SignedDocumentOneByteOverAPart", "0|", (kPart - 2) / 2 + 1, 2},
                    AnswerCase{"SignedDocumentOfManyPiecesAndParts", "0|", (3u << 20) + 7, 13},
                    AnswerCase{"ByteSplitByAPartsEndAfterOddText", "0|x", kPart / 2, 2}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
