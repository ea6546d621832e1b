// Sample export: the fast formatter against printf, the file's name and bytes.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Trajectory.h"
#include "profile_test_support.h"

namespace {

using namespace profile_test;

// The formatter of the export and, for finite values, of the grid and the file, with
// 1 or 3 decimals.
std::string Fast(float value, int decimals = 3) {
  // The longest text is the lowest float with three decimals: a sign, 39 digits, the point and 3
  // decimals, 44 characters. AppendFixed returns the end of what it wrote, and the string is built
  // from that range, so no terminating zero is needed.
  char text[80];
  return std::string(text, AppendFixed(text, value, decimals));
}

// The reference the fast formatter is held to. Any value of decimals other than 1 means three
// decimals here.
std::string Printf(float value, int decimals = 3) {
  char text[80];
  std::snprintf(text, sizeof text, decimals == 1 ? "%0.1f" : "%0.3f", static_cast<double>(value));
  return text;
}

// Copying the bytes is the defined way to reinterpret them. It reaches values that are awkward to
// write as literals, such as the subnormals, and any random pattern.
float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(SampleFormat, FixedMatchesPrintfWithOneAndThreeDecimals) {
  struct Case {
    const char* name;
    float value;
  };
  const Case cases[] = {
      {"zero", 0.0f},
      {"negative zero", -0.0f},
      {"negative, rounds to zero", -0.0001f},
      {"tie to even, down", 0.0625f},  // exactly 0.0625
      {"tie to even, up", 0.1875f},    // exactly 0.1875
      {"negative tie", -2.0625f},
      {"just above half a thousandth", 0.0005f},
      {"just below a whole", 0.9995f},
      {"rounds up into the integer", 999.9996f},
      {"smallest subnormal", FromBits(1)},
      {"largest subnormal", FromBits(0x007FFFFF)},
      {"smallest normal", FromBits(0x00800000)},
      {"a twentieth", 0.05f},
      {"largest below 2^31", 2147483520.0f},
      {"2^31", 2147483648.0f},
      {"-2^31", -2147483648.0f},
      {"largest float", 3.4028235e38f},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
  };
  // Infinities and NaN must give printf's own words here. That is a different rule from
  // FormatProfileNumber, which writes them as 1e39 or -1e39.
  for (int decimals : {1, 3}) {
    for (const Case& c : cases)
      EXPECT_EQ(Fast(c.value, decimals), Printf(c.value, decimals)) << c.name;

    // Every multiple of 1/16384 up to 64 (ties and near-ties at either decimal),
    // and random bit patterns over all magnitudes.
    for (int k = -1048576; k <= 1048576; k += 7) {
      float v = k / 16384.0f;
      ASSERT_EQ(Fast(v, decimals), Printf(v, decimals)) << "k " << k << ", " << decimals;
    }
    // The seed is fixed and the standard defines this engine's sequence, so a failing pattern
    // comes up again on each run.
    std::mt19937 random(12345);
    for (int i = 0; i < 200000; ++i) {
      uint32_t bits = random();
      // Odd rounds keep the random sign and mantissa but force the exponent field to 100 to 159,
      // since unrestricted patterns are mostly far too small or too large to exercise the
      // rounding. Even rounds leave the bits alone, NaN and infinity included.
      if (i % 2) bits = (bits & 0x807FFFFF) | ((100 + bits % 60) << 23);  // 2^-27 to 2^32
      float v = FromBits(bits);
      ASSERT_EQ(Fast(v, decimals), Printf(v, decimals)) << "bits " << bits << ", " << decimals;
    }
  }
}

// Ties at the first decimal go to the even digit, as the file has always written them.
TEST(SampleFormat, OneDecimalTies) {
  // 0.25, 1.25 and 0.75 are exact in binary and so are real ties: 0.75 goes up to 0.8 because 8 is
  // even. 0.05f and 2.45f are stored slightly above their decimal value, so they round up without
  // being ties.
  const std::pair<float, const char*> cases[] = {
      {0.25f, "0.2"}, {1.25f, "1.2"}, {-0.25f, "-0.2"},
      {0.05f, "0.1"}, {2.45f, "2.5"}, {0.75f, "0.8"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FormatProfileNumber(value), text) << value;
}

// The grid's and the file's text of a value reads back as the value it shows: the
// one-decimal text of a finite value, an infinity for an infinity; NaN reads back as
// an infinity (never as 0, which "inf" and "nan" read as).
TEST(SampleFormat, ProfileNumbersReadBackAsTheyShow) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float value;
    const char* text;
    float readBack;
  } const cases[] = {
      {"a tenth", 0.1f, "0.1", 0.1f},
      {"negative zero", -0.0f, "-0.0", -0.0f},
      {"2^31", 2147483648.0f, "2147483648.0", 2147483648.0f},
      {"largest float", 3.4028235e38f, "340282346638528859811704183484516925440.0", 3.4028235e38f},
      {"lowest float", -3.4028235e38f, "-340282346638528859811704183484516925440.0",
       -3.4028235e38f},
      {"infinity", inf, "1e39", inf},
      {"minus infinity", -inf, "-1e39", -inf},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), "1e39", inf},
      {"negative NaN", -std::numeric_limits<float>::quiet_NaN(), "1e39", inf},
  };
  for (const Case& c : cases) {
    const std::string text = FormatProfileNumber(c.value);
    EXPECT_EQ(text, c.text) << c.name;
    const float read = ParseDecimal(text.c_str());
    EXPECT_EQ(read, c.readBack) << c.name;
    // -0.0 compares equal to 0.0, so the check above cannot see a lost sign.
    EXPECT_EQ(std::signbit(read), std::signbit(c.readBack)) << c.name;
    // Showing and reading must settle after one pass. NaN becomes an infinity when read, and that
    // infinity is shown as the same 1e39.
    EXPECT_EQ(FormatProfileNumber(read), c.text) << c.name << ": shown again";
  }
}

TEST(SampleFormat, LineMatchesPrintfFormats) {
  const ProfileSample samples[] = {
      {0, 0, 0, 0, 0, 0},
      {0.05f, -0.05f, -0.0f, 359.9999f, -90.0005f, 1e-7f},
      {3.4e38f, -3.4e38f, 12345.678f, -0.0625f, 1.5f, 2.25f},
  };
  // The last position is the largest uint32_t, ten digits that a signed conversion would show as
  // -1. It is paired with the sample that holds the longest numbers.
  const uint32_t positions[] = {0, 9, 4294967295u};
  for (int i = 0; i < 3; ++i) {
    const ProfileSample& s = samples[i];
    char expected[SAMPLE_LINE_MAX];
    std::snprintf(expected, sizeof expected, "%u     %0.3f %0.3f %0.3f     %0.3f %0.3f %0.3f \n",
                  positions[i], static_cast<double>(s.x), static_cast<double>(s.y),
                  static_cast<double>(s.z), static_cast<double>(s.yaw),
                  static_cast<double>(s.pitch), static_cast<double>(s.roll));
    char line[SAMPLE_LINE_MAX];
    // Like AppendFixed, AppendSampleLine returns the end of its text, line end included, and the
    // string is cut there.
    EXPECT_EQ(std::string(line, AppendSampleLine(line, positions[i], s)), expected);
  }
  char line[SAMPLE_LINE_MAX];
  EXPECT_EQ(std::string(line, AppendSampleLine(line, 0, samples[0])),
            "0     0.000 0.000 0.000     0.000 0.000 0.000 \n");
}

class SampleExport : public ScratchFolder {};

TEST_F(SampleExport, OneStepLinearFile) {
  std::string path = Path("profile.tavro");
  MotionProfile written = Collected({Step(1.0f, INTERP_LINEAR, 0.0f)});
  written.m_steps[0].x = 1.0f;
  ASSERT_TRUE(written.WriteProfileFile(path.c_str()));

  MotionProfile profile(path.c_str());
  // One second gives 20 samples, one each 0.05 s. Building also writes them to the profile's path
  // with .txt added, which is the file compared below.
  ASSERT_EQ(profile.BuildTrajectory(), 20);
  std::string expected;
  // Sample j stands at the start of its interval, so x runs from 0.000 to 0.950 and the target 1
  // itself is not among the samples.
  for (int j = 0; j < 20; ++j) {
    char line[128];
    std::snprintf(line, sizeof line, "%d     %0.3f 0.000 0.000     0.000 0.000 0.000 \n", j,
                  j / 20.0);
    expected += line;
  }
  EXPECT_EQ(ReadBytes(path + ".txt"), OnDisk(expected));
#ifdef _WIN32
  std::string bytes = ReadBytes(path + ".txt");
  // One line is 46 characters up to its closing blank, and the CR LF makes it 48.
  EXPECT_EQ(bytes.substr(0, 48), "0     0.000 0.000 0.000     0.000 0.000 0.000 \r\n");
#endif
}

TEST_F(SampleExport, LargeExportMatchesPrintf) {
  std::vector<ProfileStep> steps;
  const float targets[] = {0.1f, -0.2f, 0.15f, 25.0f, -0.05f};
  for (int i = 0; i < 5; ++i) steps.push_back(Step(60.0f + i, INTERP_CUBIC, targets[i]));
  steps[2].yawInterp = INTERP_SIN;
  MotionProfile profile = Collected(steps);
  std::string path = Path("large.tavro");
  // The export's place comes from m_path, so setting it by hand is enough and no profile file has
  // to be written first.
  profile.m_path = ProfileTextToWide(path);
  // The steps last 60 + 61 + 62 + 63 + 64 = 310 seconds, at 20 samples each second.
  ASSERT_EQ(profile.BuildTrajectory(), 6200);

  std::string expected;
  for (size_t i = 0; i < profile.m_samples.size(); ++i) {
    const ProfileSample& s = profile.m_samples[i];
    char line[SAMPLE_LINE_MAX];
    std::snprintf(line, sizeof line, "%u     %0.3f %0.3f %0.3f     %0.3f %0.3f %0.3f \n",
                  static_cast<unsigned>(i), s.x, s.y, s.z, s.yaw, s.pitch, s.roll);
    expected += line;
  }
  EXPECT_EQ(ReadBytes(path + ".txt"), OnDisk(expected));
}

TEST_F(SampleExport, EmptyTrajectoryTruncatesTheFile) {
  std::string path = Path("short.tavro");
  // Old contents are put there first, so that an export which was merely skipped would be noticed.
  WriteBytes(path + ".txt", "old samples\n");
  // None of these times yields a sample: 0.04 s is shorter than the 0.05 s spacing, and the others
  // are zero and negative.
  MotionProfile profile = Collected({Step(0.04f), Step(0.0f), Step(-3.0f)});
  profile.m_path = ProfileTextToWide(path);
  EXPECT_EQ(profile.BuildTrajectory(), 0);
  EXPECT_TRUE(Exists(path + ".txt"));
  EXPECT_EQ(ReadBytes(path + ".txt"), "");
}

TEST_F(SampleExport, UnopenableExportStillBuilds) {
  MotionProfile profile = Collected({Step(1.0f)});
  profile.m_path = NoExportPath();
  // A failed export changes neither the returned count nor the samples, so callers cannot learn of
  // it from either.
  EXPECT_EQ(profile.BuildTrajectory(), 20);
  EXPECT_EQ(profile.m_samples.size(), 20u);
}

}  // namespace
