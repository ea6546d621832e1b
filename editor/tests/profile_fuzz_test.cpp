// Generated hostile .tavro files (fixed seeds): binary junk, endless tokens, thousands
// of steps, huge numbers and NaN text. The reader and the trajectory build must stay
// within their limits, and any file of moderate numbers must give finite samples.
#include <cmath>
#include <random>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

// GoogleTest makes a new fixture for each test, so the generator starts from its seed each time
// and the files of one test do not depend on which tests ran before it.
class ProfileFuzz : public ScratchFolder {
 protected:
  // Reads bytes as a profile file and builds its trajectory (with its export when
  // asked); moderate files must give finite samples.
  void ReadAndBuild(const std::string& bytes, bool moderate, bool exportFile = false) {
    std::string path = Path("fuzz.tavro");
    WriteBytes(path, bytes);
    MotionProfile profile(path.c_str());
    // A failed ASSERT only returns from this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
    // that the test stops as well.
    ASSERT_LE(profile.m_steps.size(), static_cast<size_t>(MAX_PROFILE_STEPS));
    // A path that cannot be opened turns the export off while the samples are still built, which
    // spares a large text file for each input.
    if (!exportFile) profile.m_path = NoExportPath();
    int32_t count = profile.BuildTrajectory();
    ASSERT_GE(count, 0);
    ASSERT_LE(count, MAX_TRAJECTORY_SAMPLES);
    ASSERT_EQ(static_cast<size_t>(count), profile.m_samples.size());
    if (moderate) {
      for (const ProfileSample& s : profile.m_samples) {
        const float v[6] = {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
        for (float x : v) ASSERT_TRUE(std::isfinite(x)) << bytes;
      }
    }
    if (exportFile) {
      ASSERT_TRUE(Exists(path + ".txt"));
    }
  }

  std::mt19937 random_{20240611};
  // Gives 0 to n - 1, so n must not be 0. The slight bias of the remainder does not matter here.
  size_t Below(size_t n) { return random_() % n; }
  template <size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Below(N)];
  }
  // The plain blank is listed three times to make it the commonest separator, 3 draws in 7.
  std::string Separator() {
    const char* const separators[] = {" ", " ", " ", "\n", "\t", "\r\n", "  \n "};
    return Pick(separators);
  }
};

TEST_F(ProfileFuzz, BinaryJunk) {
  for (int i = 0; i < 100; ++i) {
    std::string bytes(Below(3000), '\0');
    for (char& c : bytes) {
      // Half the files lean towards blanks and digits, so that they hold many tokens.
      if (i % 2 && Below(3) == 0)
        c = "0123456789 .-e\nLS3C"[Below(19)];
      else
        c = static_cast<char>(random_());
    }
    ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, false));
  }
}

TEST_F(ProfileFuzz, HostileTokens) {
  const char* const numbers[] = {"nan",           "-nan",   "NaN",  "inf",   "-inf",  "Infinity",
                                 "1.#QNAN",       "1.#INF", "1e39", "-1e39", "1e-46", "1e99999999",
                                 "-3.4028235e38", "0x1p9",  "1e",   "-",     ".",     "+-1",
                                 "-2147483649",   "0",      "-0.0", "1.0",   "0.05",  "0.04",
                                 "-1.5",          "12.5",   "1e-30"};
  // Finite times that fill the whole sample budget: in one file of ten.
  const char* const longTimes[] = {"3.4e38", "1e30", "99999999999999999999", "600.0"};
  const char* const codes[] = {"S", "C", "3", "L", "x", "-", "Cubic", "\x01", "\x7f"};
  for (int i = 0; i < 100; ++i) {
    std::string bytes;
    // Up to 20 steps, so some files go past the limit of 15 and the rest must be ignored.
    size_t steps = 1 + Below(20);
    for (size_t s = 0; s < steps; ++s) {
      for (int field = 0; field < 14; ++field) {
        // Field 0 is the index and field 1 the time; after them targets stand at even places and
        // codes at odd ones, from 3 to 13.
        bool code = field >= 2 && field % 2 == 1;
        if (code)
          bytes += Pick(codes);
        else if (field != 1 ? Below(4) == 0 : i % 10 == 0 && Below(3) == 0)
          bytes += Pick(longTimes);
        else
          bytes += Pick(numbers);
        bytes += Separator();
      }
    }
    // Ten of the hundred files are exported too. They are never those with i % 10 == 0, the only
    // ones that may get a long time.
    ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, false, i % 10 == 5));
  }
}

TEST_F(ProfileFuzz, EndlessToken) {
  const std::string line = "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L ";
  const std::string fillers[] = {std::string(10000, '7'), std::string(10000, 'L'),
                                 "1." + std::string(9998, '5'), std::string(10000, '\x80')};
  for (const std::string& filler : fillers) {
    // The filler takes each place of a step in turn, with 1 in the others, and a normal line
    // follows. Overlong text is thus met as index, time, target, code and as the start of a second
    // step.
    for (int field = 0; field <= 14; ++field) {  // 14: a token after the last field
      std::string bytes;
      for (int f = 0; f < 14; ++f) bytes += (f == field ? filler : std::string("1")) + " ";
      if (field == 14) bytes += filler;
      bytes += "\n" + line + "\n";
      ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, false));
    }
  }
}

TEST_F(ProfileFuzz, ThousandSteps) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += std::to_string(i) + " 600.0 0.1 3 0.2 3 0.3 3 4.0 3 5.0 3 6.0 3 \n";
  std::string path = Path("many.tavro");
  WriteBytes(path, bytes);
  MotionProfile profile(path.c_str());
  // The first fifteen steps are kept, not the last, so the final index is 14.
  ASSERT_EQ(profile.m_steps.size(), static_cast<size_t>(MAX_PROFILE_STEPS));
  EXPECT_EQ(profile.m_steps.back().index, 14);
  // Fifteen steps of 600 s at 20 samples a second ask for 180000 samples. The helper checks that
  // the count stays within the limit and that each sample is finite.
  ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, true));
}

// Zero, negative and very short times stand next to cubic steps, which are drawn 3 times in 8. A
// division by such a time would show up as an infinity or NaN in the samples.
TEST_F(ProfileFuzz, ModerateProfilesGiveFiniteSamples) {
  const char* const times[] = {"-2.0", "-0.5", "0.0", "-0",  "0.01", "0.04",
                               "0.05", "0.3",  "1.0", "2.5", "7.7",  "0.1"};
  const char* const codes[] = {"S", "C", "3", "3", "3", "L", "x", "-"};
  for (int i = 0; i < 200; ++i) {
    std::string bytes;
    size_t steps = 1 + Below(15);
    for (size_t s = 0; s < steps; ++s) {
      bytes += std::to_string(s) + " " + Pick(times) + " ";
      for (int axis = 0; axis < 6; ++axis) {
        // Targets run from -1000.0 to 1000.0 in tenths. The cast must come before the subtraction,
        // because Below returns an unsigned type and a small draw minus 10000 would wrap to a huge
        // number.
        double target = (static_cast<int>(Below(20001)) - 10000) / 10.0;
        bytes += std::to_string(target) + Separator() + Pick(codes) + " ";
      }
      bytes += Separator();
    }
    ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, true));
  }
}

TEST_F(ProfileFuzz, MutatedFiles) {
  std::string valid;
  for (int i = 0; i < 15; ++i)
    valid += std::to_string(i) + " 1.5 0.1 3 -0.2 S 0.3 C 4.0 L 5.0 3 -6.0 3 \n";
  for (int i = 0; i < 120; ++i) {
    std::string bytes = valid;
    // One to twelve changes for each file, few enough that much of the valid text survives and the
    // damage is met in the middle of normal parsing.
    for (size_t m = 1 + Below(12); m > 0; --m) {
      // The position may equal the length. That is valid for an insertion, which then appends, but
      // not for erasing or overwriting, so those two check it first.
      size_t at = Below(bytes.size() + 1);
      switch (Below(3)) {
        case 0: bytes.insert(at, 1, static_cast<char>(random_())); break;
        case 1:
          if (at < bytes.size()) bytes.erase(at, 1);
          break;
        default:
          if (at < bytes.size()) bytes[at] = static_cast<char>(random_());
          break;
      }
    }
    // Finite samples are not asked for: one changed byte can turn a plain number into one with a
    // huge exponent.
    ASSERT_NO_FATAL_FAILURE(ReadAndBuild(bytes, false));
  }
}

}  // namespace
