// MotionProfile steps and the .tavro file: insertion, the writer's exact bytes, the
// token reader and round trips.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

// The position, the time, then six pairs of target and code, with a blank after the last code too.
// It must agree with the defaults of ProfileStep, since a step left as constructed is expected to
// write exactly this.
const char* kDefaultLine = "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \n";

TEST(MotionProfileSteps, NewProfileIsEmpty) {
  MotionProfile profile;
  EXPECT_TRUE(profile.m_steps.empty());
  EXPECT_TRUE(profile.m_samples.empty());
  EXPECT_EQ(profile.GetPath(), L"");
}

// Steps are told apart by their times: the old ones have 10, 20 and 30, the new one the default 1.
// A negative position or one past the end appends, and the result is where the step really went,
// so -5 into an empty profile gives 0.
TEST(MotionProfileSteps, InsertStepPositions) {
  struct Case {
    const char* name;
    int initialSteps;
    int32_t position;
    int32_t result;
    std::vector<float> times;  // step times after the insertion; 1 is the new one
  };
  const Case cases[] = {
      {"negative appends to three", 3, -1, 3, {10, 20, 30, 1}},
      {"position 1 of three", 3, 1, 1, {10, 1, 20, 30}},
      {"position 0 goes first", 3, 0, 0, {1, 10, 20, 30}},
      {"position equal to the count appends", 3, 3, 3, {10, 20, 30, 1}},
      {"negative into an empty profile", 0, -5, 0, {1}},
      {"past the end appends", 2, 7, 2, {10, 20, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionProfile profile;
    for (int i = 0; i < c.initialSteps; ++i) {
      // The old steps get an index, a start and codes unlike the defaults, so that renumbering,
      // untouched starts and a new step copied from its neighbour would each show.
      ProfileStep s = Step(10.0f * (i + 1), INTERP_SIN, 2.0f);
      s.index = 40 + i;
      s.start = 5.0f;
      profile.m_steps.push_back(s);
    }
    EXPECT_EQ(profile.InsertStep(c.position), c.result);
    ASSERT_EQ(profile.m_steps.size(), c.times.size());
    for (size_t i = 0; i < c.times.size(); ++i) {
      const ProfileStep& s = profile.m_steps[i];
      EXPECT_EQ(s.time, c.times[i]) << "step " << i;
      // The whole profile is renumbered, not just the steps after the new one: the old indices
      // began at 40.
      EXPECT_EQ(s.index, static_cast<int32_t>(i)) << "step " << i;
      // Starts are left for the dialog's next collection.
      EXPECT_EQ(s.start, c.times[i] == 1.0f ? 0.0f : 5.0f) << "step " << i;
    }
    // The returned position must lead to the new step, and that step has default targets and
    // linear codes whatever its neighbours hold.
    const ProfileStep& added = profile.m_steps[c.result];
    EXPECT_EQ(added.x, 0.0f);
    EXPECT_EQ(added.roll, 0.0f);
    EXPECT_EQ(added.xInterp, INTERP_LINEAR);
    EXPECT_EQ(added.rollInterp, INTERP_LINEAR);
  }
}

// Erasing from the vector leaves the indices 0, 2, 3 behind. RenumberSteps sets each index to its
// position again and returns the number of steps.
TEST(MotionProfileSteps, RenumberAfterErase) {
  MotionProfile profile = Collected({Step(1), Step(2), Step(3), Step(4)});
  profile.m_steps.erase(profile.m_steps.begin() + 1);
  EXPECT_EQ(profile.RenumberSteps(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(profile.m_steps[i].index, i);
  EXPECT_EQ(profile.m_steps[1].time, 3.0f);
}

class ProfileFile : public ScratchFolder {};

TEST_F(ProfileFile, WriterBytes) {
  // Builds a step from the defaults and one change, so a case shows only the fields it is about.
  auto with = [](std::function<void(ProfileStep&)> change) {
    ProfileStep s;
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    std::vector<ProfileStep> steps;
    std::string text;  // with '\n' for the line end
  };
  const Case cases[] = {
      {"default step", {ProfileStep()}, kDefaultLine},
      {"position, not index, is written",
       {with([](ProfileStep& s) { s.index = 7; })},
       kDefaultLine},
      {"one decimal, rounded to nearest",
       {with([](ProfileStep& s) {
         // The nearest float to 0.05 lies slightly above it, so this is no tie and gives 0.1.
         s.time = 0.05f;
         // Exactly representable and so a real tie, which goes to the even digit: 0.2.
         s.x = 0.25f;
         // Rounds to zero but keeps its sign, hence -0.0 in the file.
         s.y = -0.04f;
         s.z = 1.26f;
         s.yaw = 600.0f;
         s.pitch = -12.25f;  // an exact tie: to even
         s.roll = 1e6f;
       })},
       "0 0.1 0.2 L -0.0 L 1.3 L 600.0 L -12.2 L 1000000.0 L \n"},
      {"negative and zero times as they are",
       {Step(-1.5f), Step(0.0f)},
       "0 -1.5 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \n"
       "1 0.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \n"},
      {"every code in its field",
       {with([](ProfileStep& s) {
         s.xInterp = INTERP_SIN;
         s.yInterp = INTERP_COS;
         s.zInterp = INTERP_CUBIC;
         // The writer does not check codes against the known ones: an unknown letter or a
         // lower-case one goes to the file unchanged.
         s.yawInterp = 'x';
         s.pitchInterp = 's';
         s.rollInterp = INTERP_HOLD_MARK;
       })},
       "0 1.0 0.0 S 0.0 C 0.0 3 0.0 x 0.0 s 0.0 - \n"},
      {"codes that cannot stand as tokens become '-'",
       {with([](ProfileStep& s) {
         // The reader splits at white space, so a blank, tab or line end written as a code would
         // vanish and each later field would move up by one. Hex 1a would end the file for
         // Windows' text mode. All six become the hold mark.
         s.xInterp = ' ';
         s.yInterp = '\t';
         s.zInterp = '\0';
         s.yawInterp = '\n';
         s.pitchInterp = '\x1a';
         s.rollInterp = '\x7f';
       })},
       "0 1.0 0.0 - 0.0 - 0.0 - 0.0 - 0.0 - 0.0 - \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionProfile profile;
    profile.m_steps = c.steps;
    std::string path = Path("w.tavro");
    ASSERT_TRUE(profile.WriteProfileFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), OnDisk(c.text));
    // A successful write makes the written file the profile's path, also when the profile had none
    // before.
    EXPECT_EQ(profile.GetPath(), ProfileTextToWide(path));
  }
}

#ifdef _WIN32
TEST_F(ProfileFile, SavedFileHasCrLfLineEnds) {
  MotionProfile profile = Collected({Step(1), Step(2)});
  std::string path = Path("crlf.tavro");
  ASSERT_TRUE(profile.WriteProfileFile(path.c_str()));
  std::string bytes = ReadBytes(path);
  // The bytes are spelled out here instead of passing through OnDisk, so the helper's idea of a
  // line end is checked as well.
  EXPECT_EQ(bytes,
            "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \r\n"
            "1 2.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \r\n");
}
#endif

// Infinities are written as numbers beyond the float range, which read back as the
// same infinities ("inf" would read back as 0); NaN reads back as an infinity.
TEST_F(ProfileFile, ValuesThatAreNotFiniteReadBackAsInfinities) {
  const float inf = std::numeric_limits<float>::infinity();
  ProfileStep s;
  s.time = inf;
  s.x = -inf;
  s.y = std::numeric_limits<float>::quiet_NaN();
  // The largest float is finite and is written out in full, 39 digits before the point, and must
  // come back as the same value and not as an infinity.
  s.z = 3.4028235e38f;
  MotionProfile written;
  written.m_steps = {s};
  const std::string path = Path("inf.tavro");
  ASSERT_TRUE(written.WriteProfileFile(path.c_str()));
  EXPECT_EQ(ReadBytes(path),
            OnDisk("0 1e39 -1e39 L 1e39 L 340282346638528859811704183484516925440.0 L 0.0 L 0.0 L "
                   "0.0 L \n"));

  MotionProfile read(path.c_str());
  ASSERT_EQ(read.m_steps.size(), 1u);
  EXPECT_EQ(read.m_steps[0].time, inf);
  EXPECT_EQ(read.m_steps[0].x, -inf);
  EXPECT_EQ(read.m_steps[0].y, inf);
  EXPECT_EQ(read.m_steps[0].z, 3.4028235e38f);
}

// Failure must cost nothing: a profile without steps is refused before the existing file is
// truncated, and no failed write may move the profile's path away from the file it last belonged
// to.
TEST_F(ProfileFile, WriteFailuresLeaveFileAndPath) {
  std::string existing = Path("keep.tavro");
  WriteBytes(existing, "old contents");

  MotionProfile empty;
  empty.m_path = L"before";
  EXPECT_FALSE(empty.WriteProfileFile(existing.c_str()));
  EXPECT_EQ(ReadBytes(existing), "old contents");
  EXPECT_EQ(empty.GetPath(), L"before");

  MotionProfile profile = Collected({Step(1)});
  profile.m_path = L"before";
  // Three ways to fail: a folder that does not exist, a folder in place of a file, and no path at
  // all.
  EXPECT_FALSE(profile.WriteProfileFile(Path("no-such-folder/x.tavro").c_str()));
  EXPECT_FALSE(profile.WriteProfileFile(folder_.string().c_str()));  // a folder
  EXPECT_FALSE(profile.WriteProfileFile(nullptr));
  EXPECT_EQ(profile.GetPath(), L"before");
}

// The value a "%0.1f" text reads back as.
float Tenth(float value) {
  // Room for the longest text: a sign, 39 digits, the point, one decimal and the terminating zero
  // are 43 characters.
  char text[64];
  std::snprintf(text, sizeof text, "%0.1f", static_cast<double>(value));
  return static_cast<float>(std::strtod(text, nullptr));
}

TEST_F(ProfileFile, RoundTripKeepsTenths) {
  std::vector<ProfileStep> steps;
  // Among these, 1.25 is an exact tie (1.2), 599.96 carries into the integer part (600.0) and
  // -0.04 becomes a negative zero.
  const float values[] = {0.0f, 1.25f, -3.14159f, 0.05f, 599.96f, -0.04f, 12.0f, 0.15f};
  const InterpCode codes[] = {INTERP_SIN, INTERP_COS, INTERP_CUBIC, INTERP_LINEAR, ' ', 'q'};
  // The profile is filled to its limit. Each field takes its value and code at another offset into
  // the tables, so within a step no two targets and no two codes are alike, and fields swapped by
  // the writer or reader would show.
  for (int i = 0; i < MAX_PROFILE_STEPS; ++i) {
    ProfileStep s;
    // This index must not survive: the writer puts the position in the file, so step 3 is read
    // back as 3 and not as 103.
    s.index = 100 + i;
    s.time = values[i % 8] + 0.5f * i;
    s.x = values[(i + 1) % 8];
    s.y = values[(i + 2) % 8];
    s.z = values[(i + 3) % 8];
    s.yaw = values[(i + 4) % 8] * 10;
    s.pitch = values[(i + 5) % 8] * 10;
    s.roll = values[(i + 6) % 8] * 10;
    s.xInterp = codes[i % 6];
    s.yInterp = codes[(i + 1) % 6];
    s.zInterp = codes[(i + 2) % 6];
    s.yawInterp = codes[(i + 3) % 6];
    s.pitchInterp = codes[(i + 4) % 6];
    s.rollInterp = codes[(i + 5) % 6];
    steps.push_back(s);
  }
  MotionProfile written;
  written.m_steps = steps;
  std::string path = Path("round.tavro");
  ASSERT_TRUE(written.WriteProfileFile(path.c_str()));

  MotionProfile read(path.c_str());
  ASSERT_EQ(read.m_steps.size(), steps.size());
  EXPECT_EQ(read.GetPath(), ProfileTextToWide(path));
  // Starts follow from the times as read, already rounded to tenths. They are summed here in
  // single precision and in file order, so that exact comparison holds.
  float start = 0.0f;
  // A blank code is written as the hold mark and therefore comes back as the mark. The other codes
  // in the table come back unchanged.
  auto code = [](InterpCode c) { return c == ' ' ? INTERP_HOLD_MARK : c; };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const ProfileStep& a = steps[i];
    const ProfileStep& b = read.m_steps[i];
    EXPECT_EQ(b.index, static_cast<int32_t>(i));
    EXPECT_EQ(b.time, Tenth(a.time));
    EXPECT_EQ(b.start, start);
    start += b.time;
    EXPECT_EQ(b.x, Tenth(a.x));
    EXPECT_EQ(b.y, Tenth(a.y));
    EXPECT_EQ(b.z, Tenth(a.z));
    EXPECT_EQ(b.yaw, Tenth(a.yaw));
    EXPECT_EQ(b.pitch, Tenth(a.pitch));
    EXPECT_EQ(b.roll, Tenth(a.roll));
    EXPECT_EQ(b.xInterp, code(a.xInterp));
    EXPECT_EQ(b.yInterp, code(a.yInterp));
    EXPECT_EQ(b.zInterp, code(a.zInterp));
    EXPECT_EQ(b.yawInterp, code(a.yawInterp));
    EXPECT_EQ(b.pitchInterp, code(a.pitchInterp));
    EXPECT_EQ(b.rollInterp, code(a.rollInterp));
  }

  // Written again, the file is the same.
  std::string again = Path("again.tavro");
  // Rounding happens once: 1.25 was read back as 1.2, which is written as 1.2 from then on.
  ASSERT_TRUE(read.WriteProfileFile(again.c_str()));
  EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The reader takes 14 tokens for a step, namely index, time and six pairs of target and code, and
// treats line ends as any other white space. Only complete steps count.
TEST_F(ProfileFile, ReaderInput) {
  const std::string line = "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L ";
  const std::string last = "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L";  // ends at 'L'
  struct Case {
    const char* name;
    std::string bytes;  // written as they stand (binary)
    size_t steps;
    // Left null where the number of steps says enough.
    std::function<void(const std::vector<ProfileStep>&)> check;
  };
  const Case cases[] = {
      {"one line", line + "\n", 1, nullptr},
      {"CR LF line ends", line + "\r\n" + line + "\r\n", 2, nullptr},
      {"blank but no line end after the last code", line, 1, nullptr},
      {"a last step ending right at its last code is taken",
       line + "\n" + "1 2.5 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 S", 2,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[1].index, 1);
         EXPECT_EQ(s[1].time, 2.5f);
         // The start is the sum of the times before it, here the 1.0 of the first step.
         EXPECT_EQ(s[1].start, 1.0f);
         EXPECT_EQ(s[1].rollInterp, INTERP_SIN);
       }},
      {"single step ending at its code", last, 1, nullptr},
      {"a last step ending at the text-mode end mark", line + "\n" + last + "\x1a", 2, nullptr},
#ifdef _WIN32
      // Windows' text mode ends the file at a Ctrl-Z: no step, as in an empty file.
      {"a text-mode end mark before the first step", "\x1a" + line + "\n", 0, nullptr},
#endif
      {"incomplete last step without a line end is dropped",
       line + "\n1 2.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0", 1, nullptr},
      {"two steps on one line", line + line + "\n", 2, nullptr},
      {"one step over many lines", "3\n2.5\n1.0\nS\n\n2.0 C\t3.0\n3 4.0\nL\n5.0 L\n6.0 L\n", 1,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[0].index, 3);
         EXPECT_EQ(s[0].time, 2.5f);
         EXPECT_EQ(s[0].y, 2.0f);
         EXPECT_EQ(s[0].roll, 6.0f);
         EXPECT_EQ(s[0].xInterp, INTERP_SIN);
         // The token after 3.0 is the code '3' and not another number; what a token means depends
         // only on its place among the 14.
         EXPECT_EQ(s[0].zInterp, INTERP_CUBIC);
       }},
      {"incomplete last step is dropped", line + "\n1 2.0 0.0 L 0.0\n", 1, nullptr},
      {"empty file", "", 0, nullptr},
      {"only white space", " \n\r\n\t \n", 0, nullptr},
      {"words: first character counts, exactly", "0 1.0 0 Linear 0 Cubic 0 Sin 0 cos 0 3rd 0 l \n",
       1,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[0].xInterp, INTERP_LINEAR);
         // Cubic gives the cosine code, because only its first letter counts and that is C. The
         // cubic code is the digit 3, so 3rd selects it below.
         EXPECT_EQ(s[0].yInterp, INTERP_COS);
         EXPECT_EQ(s[0].zInterp, INTERP_SIN);
         // Case matters: cos keeps its small c, which is not the cosine code, and is stored as it
         // stands.
         EXPECT_EQ(s[0].yawInterp, 'c');
         EXPECT_EQ(s[0].pitchInterp, INTERP_CUBIC);
         EXPECT_EQ(s[0].rollInterp, 'l');
       }},
      {"numbers stop at the first misfit",
       "-12abc 1.5s 2.5e1x .L +7. abc -0 L 1e L -2.5E-1q L nan inf \n", 1,
       [](const std::vector<ProfileStep>& s) {
         // Each number uses the longest valid beginning of its token and the rest is dropped,
         // without spilling into the next field: 2.5e1x gives 25, and .L in a code's place gives
         // just the point.
         EXPECT_EQ(s[0].index, -12);
         EXPECT_EQ(s[0].time, 1.5f);
         EXPECT_EQ(s[0].x, 25.0f);
         EXPECT_EQ(s[0].xInterp, '.');
         EXPECT_EQ(s[0].y, 7.0f);
         EXPECT_EQ(s[0].yInterp, 'a');
         EXPECT_EQ(s[0].z, 0.0f);
         EXPECT_TRUE(std::signbit(s[0].z));  // "-0"
         EXPECT_EQ(s[0].yaw, 1.0f);          // "1e"
         EXPECT_EQ(s[0].pitch, -0.25f);
         EXPECT_EQ(s[0].roll, 0.0f);  // "nan" is no decimal number
         EXPECT_EQ(s[0].rollInterp, 'i');
       }},
      {"decimal forms only", "0 .5 1E+2 L 0x10 L +.5e L -.e1 L 5. L 1e+ L \n", 1,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[0].time, 0.5f);
         EXPECT_EQ(s[0].x, 100.0f);
         // 0x10 stops at the x and leaves 0; read as hexadecimal it would be 16.
         EXPECT_EQ(s[0].y, 0.0f);
         EXPECT_EQ(s[0].z, 0.5f);
         // A sign, a point and an exponent without any digit before them are no number, so the
         // value is 0.
         EXPECT_EQ(s[0].yaw, 0.0f);
         EXPECT_EQ(s[0].pitch, 5.0f);
         // An exponent without digits is ignored, and the 1 before it counts.
         EXPECT_EQ(s[0].roll, 1.0f);
       }},
      {"index saturates, overflowing floats are infinite",
       "99999999999 1e39 -1e999 L 1e-999 L 3.4e38 L 0 L 0 L 0 L \n", 1,
       [](const std::vector<ProfileStep>& s) {
         // The index stops at the largest int32_t instead of wrapping around.
         EXPECT_EQ(s[0].index, INT32_MAX);
         EXPECT_TRUE(std::isinf(s[0].time));
         EXPECT_TRUE(std::isinf(s[0].x) && s[0].x < 0);
         // 1e-999 is too small for a float and becomes 0, while -1e999 becomes minus infinity.
         EXPECT_EQ(s[0].y, 0.0f);
         EXPECT_EQ(s[0].z, 3.4e38f);
       }},
      {"starts are running sums, also over negative times",
       "0 1.5 0 L 0 L 0 L 0 L 0 L 0 L 1 2.0 0 L 0 L 0 L 0 L 0 L 0 L\n"
       "2 -1.0 0 L 0 L 0 L 0 L 0 L 0 L 3 0.5 0 L 0 L 0 L 0 L 0 L 0 L\n",
       4,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[0].start, 0.0f);
         EXPECT_EQ(s[1].start, 1.5f);
         // A negative time is added like any other, so a later step can start earlier: 1.5 + 2.0 =
         // 3.5, and then 3.5 - 1.0 = 2.5.
         EXPECT_EQ(s[2].start, 3.5f);
         EXPECT_EQ(s[3].start, 2.5f);
       }},
      {"long tokens are cut and their rest skipped",
       "0 1.0 0 S" + std::string(200, 'Z') + " 0.5 C 0 L " + std::string(79, '0') + "5 L 0 L 0 L\n",
       1,
       [](const std::vector<ProfileStep>& s) {
         EXPECT_EQ(s[0].xInterp, INTERP_SIN);
         // If the tail of the long S token were read as a token of its own, it would land here and
         // shift each field after it.
         EXPECT_EQ(s[0].y, 0.5f);
         EXPECT_EQ(s[0].yInterp, INTERP_COS);
         EXPECT_EQ(s[0].yaw, 0.0f);  // 79 zeros; the '5' after them dropped
         EXPECT_EQ(s[0].yawInterp, INTERP_LINEAR);
         EXPECT_EQ(s[0].rollInterp, INTERP_LINEAR);
       }},
      {"steps beyond the fifteenth are ignored", Repeat(line + "\n", 40), MAX_PROFILE_STEPS,
       [](const std::vector<ProfileStep>& s) {
         // The file's own index is kept: all lines say 0, and reading does not renumber them.
         for (const ProfileStep& step : s) EXPECT_EQ(step.index, 0);
         // Fourteen steps of 1.0 come before the fifteenth; the 25 lines after it add nothing.
         EXPECT_EQ(s[14].start, 14.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path("r.tavro");
    WriteBytes(path, c.bytes);
    MotionProfile profile(path.c_str());
    ASSERT_EQ(profile.m_steps.size(), c.steps);
    // Even a file that yields no steps becomes the profile's path, as long as it could be opened
    // and read.
    EXPECT_EQ(profile.GetPath(), ProfileTextToWide(path));
    // A std::function made from nullptr tests as false, and calling it would throw.
    if (c.check) c.check(profile.m_steps);
  }
}

// A folder opens on some systems and then fails every read: no steps, as for a
// file that cannot be opened, and the path stays.
TEST_F(ProfileFile, AFileThatFailsToReadGivesNoStepsAndKeepsThePath) {
  MotionProfile profile = Collected({Step(1), Step(2)});
  profile.m_path = L"before";
  // The two steps held before must go, although nothing replaces them.
  profile.ReadProfileFile(folder_.string().c_str());
  EXPECT_TRUE(profile.m_steps.empty());
  EXPECT_EQ(profile.GetPath(), L"before");
}

TEST_F(ProfileFile, MissingFileKeepsPathAndSamples) {
  std::string path = Path("p.tavro");
  MotionProfile profile = Collected({Step(1), Step(2)});
  ASSERT_TRUE(profile.WriteProfileFile(path.c_str()));
  // A sample put in by hand, to see that a failed read clears the steps but leaves the samples
  // alone.
  profile.m_samples.push_back({1, 2, 3, 4, 5, 6});

  profile.ReadProfileFile(Path("missing.tavro").c_str());
  EXPECT_TRUE(profile.m_steps.empty());
  // The path still names the file written above, not the one that was asked for.
  EXPECT_EQ(profile.GetPath(), ProfileTextToWide(path));
  EXPECT_EQ(profile.m_samples.size(), 1u);

  MotionProfile fresh(Path("missing.tavro").c_str());
  EXPECT_TRUE(fresh.m_steps.empty());
  // A profile constructed from a missing file has nothing to fall back on, so its path stays
  // empty.
  EXPECT_EQ(fresh.GetPath(), L"");
}

TEST_F(ProfileFile, ExampleIsInTheWritersFormat) {
  std::string example = std::string(TAVRO_EXAMPLES_DIR) + "/example.tavro";
  MotionProfile profile(example.c_str());
  ASSERT_EQ(profile.m_steps.size(), 6u);
  std::string copy = Path("copy.tavro");
  ASSERT_TRUE(profile.WriteProfileFile(copy.c_str()));
  // Saved on Windows: CR LF on disk, whichever build reads it.
  std::string original = ReadBytes(example);
  std::string rewritten = ReadBytes(copy);
#ifndef _WIN32
  std::string crlf;
  // Other systems write a bare line feed, so each one is widened to CR LF before the comparison
  // with the example.
  for (char c : rewritten) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  rewritten = crlf;
#endif
  EXPECT_EQ(rewritten, original);
  // The write above has moved the profile's path to the copy, so the export made here lands in the
  // scratch folder and not beside the example. Building before writing would put it in the
  // examples folder.
  EXPECT_GT(profile.BuildTrajectory(), 0);
}

}  // namespace
