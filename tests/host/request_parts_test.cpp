// A request part's data is read where it stands in the frame when JSON takes it byte for byte;
// whatever the frame's shape, the argument the host assembles is the one a JSON parser reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_messages.h"
#include "host/json_tree_builder.h"
#include "host/plain_string_member.h"

namespace {

using nlohmann::json;

// One table row: a lone part (part 0 of 1) for request 1, the name the test is labelled with, and
// whether the data may be taken without the parser.
struct PartFrame {
  const char* name;
  std::string frame;
  bool readInPlace;  // its data taken from the frame as it stands, not through the parser
};

// Prints the row's name so a failure shows the case, not the raw frame bytes.
void PrintTo(const PartFrame& frame, std::ostream* os) { *os << frame.name; }

class RequestParts : public testing::TestWithParam<PartFrame> {};

// What a parser makes of the frame's data, or nothing when it is no part a request could take.
std::optional<std::string> parsedData(const std::string& frame) {
  const std::optional<json> parsed = parseJsonMovingStrings(frame);
  // For a frame with two data keys, the expected text is whichever one this parser keeps, so the
  // assembler must pick that same one.
  if (!parsed || !parsed->is_object() || !parsed->contains("data") || !(*parsed)["data"].is_string()) return std::nullopt;
  return (*parsed)["data"].get<std::string>();
}

TEST_P(RequestParts, AssembleWhatAParserReads) {
  RequestAssembler assembler;
  std::vector<MessageError> errors;
  // Declaring args[1] as {"parts":1} makes the assembler hold the request until that one part
  // arrives, so this take must return nothing.
  const std::string request =
      R"({"id":1,"method":"signApproval","args":["cert",{"parts":1}],"origin":"https://urzad.example","tab":1,"document":"d"})";
  ASSERT_FALSE(assembler.take(request, errors).has_value());
  // The row's frame is the part for id 1; when the parser can read it, its data takes the place of
  // the placeholder argument.
  const std::optional<json> whole = assembler.take(GetParam().frame, errors);
  const std::optional<std::string> expected = parsedData(GetParam().frame);
  // When the parser reads no string data, as in UnterminatedData or DataNotAString, the assembler
  // must also give no request and report an error.
  if (!expected) {
    EXPECT_FALSE(whole.has_value());
    EXPECT_FALSE(errors.empty());
    return;
  }
  // On an unexpected failure, the first error's message says why.
  ASSERT_TRUE(whole.has_value()) << (errors.empty() ? "" : errors.front().message);
  // Escaped text must come out as the parser decodes it, whether the assembler read it in place or
  // not.
  EXPECT_EQ((*whole)["args"][1], *expected);
  // Filling in the part must leave the other argument as it was.
  EXPECT_EQ((*whole)["args"][0], "cert");
}

// Escaped keys, escaped text, bytes outside printable ASCII and unterminated or non-string data
// all fall back to the parser; NotJsonAfterTheData still reads in place, since its data member is
// plain, while the first test expects the parser to reject the whole frame.
TEST_P(RequestParts, OnlyDataJsonTakesByteForByteIsReadInPlace) {
  EXPECT_EQ(plainStringMember(GetParam().frame, "data").has_value(), GetParam().readInPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Host, RequestParts,
    testing::Values(PartFrame{"Hex", R"({"id":1,"part":0,"parts":1,"data":"3C613E"})", true},
                    PartFrame{"KeysInAnotherOrderWithSpaces", "{ \"data\" :\t\"3C613E\" ,\n\"parts\":1, \"part\":0, \"id\":1 }", true},
                    PartFrame{"EscapedCharacters", R"({"id":1,"part":0,"parts":1,"data":"3C\u0036\"1\\3E"})", false},
                    PartFrame{"DataKeyInsideANestedValue", R"({"id":1,"x":{"data":"FF","y":[1,{"data":"EE"}]},"part":0,"parts":1,"data":"AB"})", true},
                    PartFrame{"DataKeyInsideAString", R"({"id":1,"note":"\"data\":\"FF","part":0,"parts":1,"data":"AB"})", true},
                    PartFrame{"DuplicateDataKeys", R"({"id":1,"part":0,"parts":1,"data":"AB","data":"CD"})", true},
                    PartFrame{"EscapedDataKey", R"({"id":1,"part":0,"parts":1,"d\u0061ta":"AB"})", false},
                    PartFrame{"NonAsciiText", "{\"id\":1,\"part\":0,\"parts\":1,\"data\":\"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\"}", false},
                    PartFrame{"LongPlainRunThenAControlCharacter", "{\"id\":1,\"part\":0,\"parts\":1,\"data\":\"0123456789ABCDEF\x01\"}", false},
                    PartFrame{"DeleteCharacterInALongRun", "{\"id\":1,\"part\":0,\"parts\":1,\"data\":\"0123456789ABCDEF0123\x7f\"}", false},
                    PartFrame{"NotJsonAfterTheData", R"({"id":1,"part":0,"parts":1,"data":"AB",})", true},
                    PartFrame{"UnterminatedData", R"({"id":1,"part":0,"parts":1,"data":"AB)", false},
                    PartFrame{"DataNotAString", R"({"id":1,"part":0,"parts":1,"data":12})", false}),
    [](const testing::TestParamInfo<PartFrame>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A frame the assembler rejects and the id its single error must carry; json() means the error
// names no id.
struct UnreadableFrame {
  const char* name;
  std::string frame;
  json id;  // the error's
};

// A frame the host cannot read fails the call whose id it begins with, and no other.
TEST(UnreadableFrames, AreAnsweredForTheIdTheyBeginWith) {
  // Two hundred nested arrays inside args, deep enough that the frame is refused while its leading
  // id 3 is still reported.
  const std::string deep = R"({"id":3,"args":)" + std::string(200, '[') + std::string(200, ']') + "}";
  // Only a number or plain string that is the frame's first member is reported, negative numbers
  // included; an id that comes later, an object, or a string with a lone surrogate gives an error
  // with no id.
  const UnreadableFrame frames[] = {
      {"LoneSurrogate", R"({"id":7,"method":"signApproval","args":["\ud800","00"]})", 7},
      {"StringId", R"({"id":"k-2","method":"getVersion","args":[)", "k-2"},
      {"NotJson", R"({"id":12,"method":)", 12},
      {"TooDeep", deep, 3},
      {"NegativeId", R"({"id":-4,)", -4},
      {"IdNotFirst", R"({"method":"getVersion","id":5,)", json()},
      {"ObjectId", R"({"id":{"a":1},)", json()},
      {"IdWithALoneSurrogate", R"({"id":"\ud800",)", json()},
      {"NoId", "not json at all", json()},
  };
  // A new assembler for each frame, so no frame's state reaches the next.
  for (const UnreadableFrame& frame : frames) {
    RequestAssembler assembler;
    std::vector<MessageError> errors;
    EXPECT_FALSE(assembler.take(frame.frame, errors).has_value()) << frame.name;
    ASSERT_EQ(errors.size(), 1u) << frame.name;
    EXPECT_EQ(errors.front().id, frame.id) << frame.name;
  }
  // Even a frame cut off partway gives an error carrying the id it begins with.
  EXPECT_EQ(json::parse(oversizedFrameError(R"({"id":9,"method":"signAppro)"))["id"], 9);
}

}  // namespace
