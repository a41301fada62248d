// A time-stamp's time as a strict validator checks it: not ahead of the clock, within its
// unit's certificate's validity, not before the signer's SigningTime by more than the tolerance.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "validation/check_failure.h"
#include "validation/time_stamp.h"
#include "test_pki.h"

namespace {

// The offsets are seconds from the clock read when the test runs; with no signingTimeFromNow, no
// SigningTime is passed.
struct TimeCase {
  const char* name;
  long long genTimeFromNow;
  std::optional<long long> signingTimeFromNow;
  const char* refusal;  // part of the message; null: accepted
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TimeStampTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeStampTimes, AreCheckedAgainstTheClockTheUnitAndTheSigner) {
  const long long now = std::time(nullptr);
  TimeStamp stamp;
  // The unit's certificate is made from a shared 2048-bit RSA key; per BeforeTheUnitsCertificate,
  // a genTime two hours back falls outside its validity.
  stamp.signer = makeCertificate({{{"CN", "TSA"}}, {0x07}, 0, "", -3600, 3600L * 24 * 30}, sharedRsaKey(2048), nullptr,
                                 sharedRsaKey(2048));
  stamp.genTime = now + GetParam().genTimeFromNow;
  stamp.time = "the test's";
  const std::optional<long long> signingTime =
      GetParam().signingTimeFromNow ? std::optional<long long>(now + *GetParam().signingTimeFromNow) : std::nullopt;
  try {
    // 300 is the tolerance in seconds. A signer clock 120 s ahead puts genTime 120 s before
    // SigningTime, which passes; 600 s ahead exceeds the tolerance and is refused.
    checkTimeStampTime(stamp, now, signingTime, 300);
    EXPECT_EQ(GetParam().refusal, nullptr) << "accepted";
  } catch (const CheckFailure& failure) {
    ASSERT_NE(GetParam().refusal, nullptr) << failure.what();
    EXPECT_NE(std::string(failure.what()).find(GetParam().refusal), std::string::npos) << failure.what();
    // Each refusal is of kind Service, not UnusableInput.
    EXPECT_EQ(failure.kind(), FailureKind::Service);
  }
}

// Four minutes ahead of the clock passes and two days ahead does not, so the skew allowed lies
// between them.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeStampTimes,
    testing::Values(TimeCase{"Now", 0, -10, nullptr}, TimeCase{"WithoutSigningTime", 0, std::nullopt, nullptr},
                    TimeCase{"FourMinutesAheadWithinTheSkew", 240, 0, nullptr},
                    TimeCase{"TwoDaysAhead", 2 * 86400, 0, "ahead of this machine's clock"},
                    TimeCase{"BeforeTheUnitsCertificate", -2 * 3600, std::nullopt, "outside the validity of"},
                    TimeCase{"SignerClockTwoMinutesAhead", 0, 120, nullptr},
                    TimeCase{"SignerClockTenMinutesAhead", 0, 600, "before the signature's SigningTime by more than 300 s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
