// Trajectory of a MotionProfile: sample counts, the four interpolations, the periodic
// spline and its evaluation, steps that cannot carry a spline, the sample budget.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

const double kPi = 3.14159265358979323846;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class Trajectory : public ScratchFolder {
 protected:
  // Builds without an export file.
  int32_t Build(MotionProfile& profile) {
    // The path must be set before BuildTrajectory runs. An export that cannot be opened does not
    // fail the build: the tests below still expect the full sample count.
    profile.m_path = NoExportPath();
    return profile.BuildTrajectory();
  }
};

bool AllFinite(const std::vector<ProfileSample>& samples) {
  for (const ProfileSample& s : samples) {
    const float v[6] = {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
    for (float x : v)
      if (!std::isfinite(x)) return false;
  }
  return true;
}

// One step of 1 s gives 20 samples, so sample j lies at j / 20 of the step and the last one at
// 0.95, short of the target. At j = 10 the expected x is 0.5 for Linear, sin(pi/4) = 0.7071 for
// Sin and 1 - cos(pi/4) = 0.2929 for Cos.
TEST_F(Trajectory, OneStepOnX) {
  struct Case {
    const char* name;
    InterpCode code;
    double (*expected)(int j);
  };
  const Case cases[] = {
      {"Linear", INTERP_LINEAR, [](int j) { return j / 20.0; }},
      {"Sin", INTERP_SIN, [](int j) { return std::sin(j * kPi / 40); }},
      {"Cos", INTERP_COS, [](int j) { return 1 - std::cos(j * kPi / 40); }},
      {"Cubic through a single knot is flat", INTERP_CUBIC, [](int) { return 1.0; }},
      {"blank holds the start", ' ', [](int) { return 0.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only x gets a target and the code of the case; the other axes run from 0 to 0 and must come
    // out as exact zeros.
    ProfileStep step = Step(1.0f);
    step.x = 1.0f;
    step.xInterp = c.code;
    MotionProfile profile = Collected({step});
    ASSERT_EQ(Build(profile), 20);
    ASSERT_EQ(profile.m_samples.size(), 20u);
    for (int j = 0; j < 20; ++j) {
      const ProfileSample& s = profile.m_samples[j];
      EXPECT_NEAR(s.x, c.expected(j), 3e-7) << "sample " << j;
      EXPECT_EQ(s.y, 0.0f);
      EXPECT_EQ(s.z, 0.0f);
      EXPECT_EQ(s.yaw, 0.0f);
      EXPECT_EQ(s.pitch, 0.0f);
      EXPECT_EQ(s.roll, 0.0f);
    }
  }
  // Linear is exact in single precision: j / 20.
  ProfileStep step = Step(1.0f, INTERP_LINEAR, 1.0f);
  MotionProfile profile = Collected({step});
  Build(profile);
  for (int j = 0; j < 20; ++j) EXPECT_EQ(profile.m_samples[j].x, j / 20.0f);
}

// A Linear step runs from the previous step's target to its own, so with targets 0 and 1 it rests
// first and climbs in the second step. A Cubic step runs from its own target to the next one, so
// it climbs in the first step and returns to 0 in the second, as the spline is periodic.
TEST_F(Trajectory, TwoStepsZeroToOne) {
  struct Case {
    const char* name;
    InterpCode code;
    double (*expected)(int j);  // j over both steps, 0 to 39
  };
  const Case cases[] = {
      {"Cubic", INTERP_CUBIC,
       [](int j) {
         // The slope is 0 at both knots by symmetry, which leaves 3u^2 - 2u^3. At j = 5, u = 0.25
         // and s = 0.1875 - 0.03125 = 0.15625; at j = 25 the curve is on its way back, at 0.84375.
         double u = (j % 20) / 20.0, s = 3 * u * u - 2 * u * u * u;
         return j < 20 ? s : 1 - s;
       }},
      {"Linear", INTERP_LINEAR, [](int j) { return j < 20 ? 0.0 : (j - 20) / 20.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionProfile profile = Collected({Step(1.0f, c.code, 0.0f), Step(1.0f, c.code, 1.0f)});
    ASSERT_EQ(Build(profile), 40);
    for (int j = 0; j < 40; ++j) {
      const ProfileSample& s = profile.m_samples[j];
      EXPECT_NEAR(s.x, c.expected(j), 1e-6) << "sample " << j;
      EXPECT_NEAR(s.roll, c.expected(j), 1e-6) << "sample " << j;
    }
  }
}

// The count is 20 times the step time, cut to a whole number: 0.04 s gives 0.8 and so no sample.
// An infinite time gives none, while a huge finite one fills the budget. 0.35f lies just below
// 0.35, so its product taken in double and truncated would give 6; in single precision it rounds
// to 7.
TEST_F(Trajectory, SampleCountPerStep) {
  struct Case {
    const char* name;
    float time;
    int32_t samples;
  };
  const Case cases[] = {
      {"0.04 s", 0.04f, 0},
      {"0.05 s", 0.05f, 1},
      {"0.1 s", 0.1f, 2},
      {"0.35 s", 0.35f, 7},
      {"1.0 s", 1.0f, 20},
      {"600 s", 600.0f, 12000},
      {"zero", 0.0f, 0},
      {"negative", -2.0f, 0},
      {"NaN", kNaN, 0},
      {"infinite", kInf, 0},
      {"huge: cut at the budget", 1e30f, MAX_TRAJECTORY_SAMPLES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionProfile profile = Collected({Step(c.time, INTERP_CUBIC, 1.0f)});
    EXPECT_EQ(Build(profile), c.samples);
    EXPECT_EQ(profile.m_samples.size(), static_cast<size_t>(c.samples));
  }
  // Every time given to a tenth gives exactly 20 x time samples.
  for (int tenths = 1; tenths <= 6000; tenths += tenths < 1000 ? 1 : 37) {
    char text[16];
    // Parsing gives the float nearest to the decimal number, at times slightly below it, where a
    // truncated product could lose a sample. With tenths = 35 the text is "3.5" and the build must
    // give 70.
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
    MotionProfile profile = Collected({Step(std::strtof(text, nullptr), 'x')});
    ASSERT_EQ(Build(profile), 2 * tenths) << text;
  }
}

// A step's target becomes the next step's start even when the step gives no samples or holds its
// axis, so it has to be carried on in each case.
TEST_F(Trajectory, ShortStepsAndHeldAxes) {
  auto x = [](float time, InterpCode code, float target) {
    ProfileStep s = Step(time, INTERP_LINEAR, 0.0f);
    s.x = target;
    s.xInterp = code;
    return s;
  };
  struct Case {
    const char* name;
    std::vector<ProfileStep> steps;
    std::vector<std::pair<int, float>> expected;  // sample, x
    int32_t samples;
  };
  // In the last case the spline's knots are 2, 4 and 0. The middle step starts at its own target,
  // so x jumps from 1.9 to 4 at sample 20, runs down towards 0 and jumps back to 4 at sample 40,
  // where the Linear step starts from the previous target.
  const Case cases[] = {
      {"a 0.05 s step gives the previous target",
       {x(1.0f, INTERP_LINEAR, 2.0f), x(0.05f, INTERP_LINEAR, 5.0f)},
       {{19, 1.9f}, {20, 2.0f}},
       21},
      {"a 0.04 s step gives nothing, yet its target is the next start",
       {x(1.0f, INTERP_LINEAR, 2.0f), x(0.04f, INTERP_LINEAR, 5.0f), x(1.0f, INTERP_SIN, 5.0f)},
       {{20, 5.0f}, {39, 5.0f}},
       40},
      {"a blank code holds, and the next step starts from its target",
       {x(1.0f, INTERP_LINEAR, 2.0f), x(1.0f, ' ', 4.0f), x(1.0f, INTERP_LINEAR, 6.0f)},
       {{20, 2.0f}, {39, 2.0f}, {40, 4.0f}, {50, 5.0f}},
       60},
      {"a Cubic axis runs one step ahead and jumps where the code changes",
       {x(1.0f, INTERP_LINEAR, 2.0f), x(1.0f, INTERP_CUBIC, 4.0f), x(1.0f, INTERP_LINEAR, 0.0f)},
       {{19, 1.9f}, {20, 4.0f}, {40, 4.0f}},
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionProfile profile = Collected(c.steps);
    ASSERT_EQ(Build(profile), c.samples);
    for (auto [sample, value] : c.expected)
      EXPECT_NEAR(profile.m_samples[sample].x, value, 1e-6) << "sample " << sample;
  }
}

// The second build starts with samples and an export already there and must replace both, not add
// to them. The steps give 26 + 14 + 40 + 18 = 98 samples.
TEST_F(Trajectory, RebuildIsIdentical) {
  MotionProfile profile = Collected({Step(1.3f, INTERP_CUBIC, 0.2f), Step(0.7f, INTERP_SIN, -1.0f),
                                     Step(2.0f, INTERP_CUBIC, 3.5f), Step(0.9f, INTERP_COS, 1.0f)});
  std::string path = Path("same.tavro");
  profile.m_path = ProfileTextToWide(path);
  int32_t first = profile.BuildTrajectory();
  std::vector<ProfileSample> samples = profile.m_samples;
  std::string exported = ReadBytes(path + ".txt");
  EXPECT_EQ(first, 98);
  EXPECT_EQ(profile.BuildTrajectory(), first);
  ASSERT_EQ(profile.m_samples.size(), samples.size());
  // Compares bits, so even a zero of the other sign counts as a difference, which == on floats
  // would let pass.
  EXPECT_EQ(
      std::memcmp(profile.m_samples.data(), samples.data(), samples.size() * sizeof(ProfileSample)),
      0);
  EXPECT_EQ(ReadBytes(path + ".txt"), exported);
  // ReadBytes gives an empty string for a file it cannot open, so without this check two failed
  // exports would compare as equal.
  EXPECT_FALSE(exported.empty());
}

// The periodic system h m[k-1] + 2 (h[k-1] + h) m[k] + h[k-1] m[k+1] = r[k], solved
// directly (Gaussian elimination with partial pivoting).
std::vector<double> DirectSlopes(const std::vector<double>& h, const std::vector<double>& y) {
  const int n = static_cast<int>(h.size());
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  for (int k = 0; k < n; ++k) {
    int prev = (k + n - 1) % n, next = (k + 1) % n;
    // Added, not assigned: with two knots prev and next are the same column, which has to take
    // both neighbour terms. For h = {1, 1} and y = {0, 1} row 0 becomes 4, 2 with the right side 3
    // * (1 - 1) = 0, and both slopes come out as 0.
    a[k][prev] += h[k];
    a[k][k] += 2 * (h[prev] + h[k]);
    a[k][next] += h[prev];
    a[k][n] = 3 * (h[prev] * (y[next] - y[k]) / h[k] + h[k] * (y[k] - y[prev]) / h[prev]);
  }
  for (int c = 0; c < n; ++c) {
    // The row with the largest entry in column c becomes the pivot, which keeps the factor f at or
    // below 1 in size and limits rounding errors when step lengths differ as much as 0.0625 and
    // 600.
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    for (int r = c + 1; r < n; ++r) {
      double f = a[r][c] / a[c][c];
      // Runs to n inclusive, so the right side changes along with its row. f is taken beforehand
      // because the first pass overwrites a[r][c].
      for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> m(n);
  for (int r = n - 1; r >= 0; --r) {
    double sum = a[r][n];
    for (int k = r + 1; k < n; ++k) sum -= a[r][k] * m[k];
    m[r] = sum / a[r][r];
  }
  return m;
}

TEST_F(Trajectory, SplineSolvesThePeriodicSystem) {
  struct Case {
    const char* name;
    std::vector<float> times, targets;
  };
  const Case cases[] = {
      {"two knots", {1.0f, 1.0f}, {0.0f, 1.0f}},
      {"uneven", {0.5f, 2.0f, 1.0f, 3.5f}, {0.0f, 0.3f, -0.2f, 0.1f}},
      {"very uneven lengths",
       {0.0625f, 600.0f, 0.125f, 10.0f, 0.0625f},
       {10.0f, -20.0f, 5.0f, 0.0f, 7.0f}},
      {"fifteen knots",
       {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3},
       {0, 9, -9, 4, 4, 0, 1, -1, 2, -2, 3, -3, 5, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ProfileStep> steps;
    for (size_t i = 0; i < c.times.size(); ++i)
      steps.push_back(Step(c.times[i], INTERP_CUBIC, c.targets[i]));
    MotionProfile profile = Collected(steps);
    AxisSpline spline;
    ASSERT_EQ(profile.FitPeriodicSpline(spline, 4), 0);
    EXPECT_EQ(spline.count, static_cast<int32_t>(steps.size()));
    EXPECT_EQ(spline.cursor, 0);

    std::vector<double> h(c.times.begin(), c.times.end()), y(c.targets.begin(), c.targets.end());
    std::vector<double> m = DirectSlopes(h, y);
    double period = 0;
    for (double t : h) period += t;
    EXPECT_DOUBLE_EQ(spline.period, period);
    const int n = spline.count;
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE("knot " + std::to_string(k));
      // The tolerance is wide because the fitted slopes come from sweeps that end at a small
      // remaining change, not from an exact solution. The knots themselves are held to about 1e-9
      // below.
      EXPECT_NEAR(spline.slope[k], m[k], 2e-3 * (1 + std::fabs(m[k])));
      // Passes through its knots, ends on the next, slope continuous there.
      int next = (k + 1) % n;
      EXPECT_NEAR(spline.Evaluate(spline.knotTime[k]), y[k], 1e-9);
      // d is the time since knot k, so at h[k] the cubic has reached the end of its step. For the
      // last knot next is 0, and the same checks show that the curve closes. With two knots 0 and
      // 1, the slope 0, quadratic 3 and cubic -2 give the value 1 and the end slope 6 - 6 = 0.
      double d = h[k];
      double end =
          ((spline.cubicCoeff[k] * d + spline.quadCoeff[k]) * d + spline.slope[k]) * d + y[k];
      EXPECT_NEAR(end, y[next], 1e-9 * (1 + std::fabs(y[next])));
      double endSlope =
          spline.slope[k] + 2 * spline.quadCoeff[k] * d + 3 * spline.cubicCoeff[k] * d * d;
      EXPECT_NEAR(endSlope, spline.slope[next], 1e-6 * (1 + std::fabs(spline.slope[next])));
    }
  }
}

// The knots lie at 0, 1, 3 and 3.5 and the period is 5. Evaluate leaves the step it used in
// cursor, so it changes the spline, yet its result must not depend on earlier calls.
TEST_F(Trajectory, EvaluateWrapsAndSearchesBothWays) {
  MotionProfile profile =
      Collected({Step(1.0f, INTERP_CUBIC, 0.0f), Step(2.0f, INTERP_CUBIC, 1.0f),
                 Step(0.5f, INTERP_CUBIC, -1.0f), Step(1.5f, INTERP_CUBIC, 2.0f)});
  AxisSpline spline;
  ASSERT_EQ(profile.FitPeriodicSpline(spline, 0), 0);
  const double times[] = {0.1, 1.0, 2.9, 3.2, 4.9};
  double forward[5];
  for (int i = 0; i < 5; ++i) forward[i] = spline.Evaluate(times[i]);
  EXPECT_EQ(spline.cursor, 3);
  for (int i = 4; i >= 0; --i) {
    // The copy searches from the first knot, while spline searches from wherever earlier calls
    // left its cursor. Both must end in the same step, hence the exact comparison.
    AxisSpline fresh = spline;
    fresh.cursor = 0;
    EXPECT_EQ(spline.Evaluate(times[i]), fresh.Evaluate(times[i])) << times[i];
    EXPECT_EQ(spline.Evaluate(times[i]), forward[i]) << times[i];
    EXPECT_NEAR(spline.Evaluate(times[i] + 5.0), forward[i], 1e-12) << "one period on";
    EXPECT_NEAR(spline.Evaluate(times[i] - 5.0), forward[i], 1e-12) << "one period back";
  }
}

// One unusable time makes the axis refuse its spline, even if the other steps are usable. The 3e38
// times are finite, but the third step's start, which Collected adds up to 6e38, is beyond the
// float range and becomes infinite.
TEST_F(Trajectory, StepsThatCannotCarryASpline) {
  struct Case {
    const char* name;
    std::vector<float> times;
  };
  const Case cases[] = {
      {"a zero time", {1.0f, 0.0f, 1.0f}}, {"a negative time", {1.0f, -1.0f, 2.0f}},
      {"all negative", {-1.0f, -2.0f}},    {"a NaN time", {1.0f, kNaN, 1.0f}},
      {"an infinite time", {2.0f, kInf}},  {"starts that overflow", {3e38f, 3e38f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ProfileStep> steps;
    for (size_t i = 0; i < c.times.size(); ++i) {
      ProfileStep s = Step(c.times[i], INTERP_CUBIC, 1.0f + i);
      s.x = 2.0f + i;  // x is Linear: as ever, from the previous target to this one
      s.xInterp = INTERP_LINEAR;
      steps.push_back(s);
    }
    MotionProfile profile = Collected(steps);
    AxisSpline spline;
    EXPECT_EQ(profile.FitPeriodicSpline(spline, 1), -1);
    Build(profile);
    EXPECT_TRUE(AllFinite(profile.m_samples));
    // Cubic axes hold the previous target, Linear ones move.
    float previousY = 0.0f, previousX = 0.0f;
    // In the zero time case y is held at 0 over the first step and at 2 over the third, where x
    // goes from 3 to 4: the middle step has no samples but still passes its targets on.
    size_t sample = 0;
    for (const ProfileStep& s : profile.m_steps) {
      // 3e38 * 20 overflows to infinity, and fmin has to bring it down to the budget before the
      // cast, which would otherwise be undefined.
      int32_t n = std::isfinite(s.time) && s.time * 20 >= 1
                      ? static_cast<int32_t>(std::fmin(s.time * 20.0f, MAX_TRAJECTORY_SAMPLES))
                      : 0;
      // The bound on sample covers a spent budget: the first 3e38 step takes all 180000 samples
      // and the later ones get none.
      for (int32_t j = 0; j < n && sample < profile.m_samples.size(); ++j, ++sample) {
        EXPECT_EQ(profile.m_samples[sample].y, previousY);
        float f = static_cast<float>(j) / n;
        EXPECT_EQ(profile.m_samples[sample].x, (s.x - previousX) * f + previousX);
      }
      previousY = s.y;
      previousX = s.x;
    }
    EXPECT_EQ(sample, profile.m_samples.size());
  }
}

TEST_F(Trajectory, HugeTargetsEndTheSlopeSweeps) {
  // Rounding keeps the sum of changes far above 1e-6 for these: only the sweep limit
  // ends the iteration. The slopes stay where the rounding leaves them.
  struct Case {
    const char* name;
    float times[3], targets[3];
    int32_t samples;
  };
  const Case cases[] = {
      {"short steps", {1.0f, 0.1f, 0.3f}, {-7610000.0f, 7.83e28f, -3.41e33f}, 28},
      {"long steps", {600.0f, 7.3f, 7.3f}, {3.81e25f, -7.0e17f, 3.97e14f}, 12292},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ProfileStep> steps;
    for (int i = 0; i < 3; ++i) steps.push_back(Step(c.times[i], INTERP_CUBIC, c.targets[i]));
    MotionProfile profile = Collected(steps);
    AxisSpline spline;
    ASSERT_EQ(profile.FitPeriodicSpline(spline, 2), 0);
    std::vector<double> h(c.times, c.times + 3), y(c.targets, c.targets + 3);
    std::vector<double> m = DirectSlopes(h, y);
    double largest = std::max({std::fabs(m[0]), std::fabs(m[1]), std::fabs(m[2])});
    // Measured against the largest slope, since rounding at that size swamps the small ones and a
    // tolerance relative to each slope would be too strict.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(spline.slope[k], m[k], 1e-9 * largest) << "knot " << k;
    EXPECT_EQ(Build(profile), c.samples);
  }
}

TEST_F(Trajectory, SampleBudget) {
  struct Case {
    const char* name;
    std::vector<float> times;
    int32_t samples;
  };
  // 15 * 600 * 20 is exactly 180000, so nothing is cut. In the second case the first step takes
  // 20000, the middle one asks for 170000 and gets the 160000 left, and the last gets none.
  const Case cases[] = {
      {"the largest profile a user makes", std::vector<float>(15, 600.0f), 180000},
      {"a long middle step uses up the rest", {1000.0f, 8500.0f, 1000.0f}, 180000},
      {"fifteen huge steps", std::vector<float>(15, 1e30f), 180000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ProfileStep> steps;
    for (float t : c.times) steps.push_back(Step(t, INTERP_CUBIC, 0.5f));
    MotionProfile profile = Collected(steps);
    EXPECT_EQ(Build(profile), c.samples);
    EXPECT_TRUE(AllFinite(profile.m_samples));
  }
}

TEST_F(Trajectory, MoreStepsThanTheSplineHolds) {
  std::vector<ProfileStep> steps;
  for (int i = 0; i < 20; ++i) steps.push_back(Step(0.5f, INTERP_CUBIC, static_cast<float>(i)));
  steps[3].xInterp = INTERP_LINEAR;
  MotionProfile profile = Collected(steps);
  AxisSpline spline;
  // Twenty knots are refused, where fifteen still fit. The refused spline is left with count 0 and
  // can still be evaluated, giving 0.
  EXPECT_EQ(profile.FitPeriodicSpline(spline, 0), -1);
  EXPECT_EQ(spline.count, 0);
  EXPECT_EQ(spline.Evaluate(1.0), 0.0);
  ASSERT_EQ(Build(profile), 200);
  // Each step has 10 samples, so sample 35 is j = 5 of step 3, the one step whose x is Linear.
  EXPECT_EQ(profile.m_samples[35].y, 2.0f);  // held at the previous target
  EXPECT_EQ(profile.m_samples[35].x, 2.5f);  // Linear halfway from 2 to 3
}

}  // namespace

namespace {

// What the dialog checks against the bound before it builds: the samples the steps ask
// for, uncut.
TEST(RequestedSamples, CountsEveryStepWithoutTheBound) {
  // The build gives no samples for a NaN or infinite step, but the request answers INT64_MAX, as
  // it does when the sum is too large for int64_t. 9000.1f is stored as about 9000.0996; 20 times
  // that rounds to 180002 in single precision but would truncate to 180001 in double.
  struct Case {
    const char* name;
    std::vector<float> times;
    int64_t samples;
  } const cases[] = {
      {"no steps", {}, 0},
      {"short and empty steps", {0.04f, 0.0f, -5.0f, 1.0f}, 20},
      {"a twentieth", {0.05f}, 1},
      {"exactly the bound", std::vector<float>(15, 600.0f), MAX_TRAJECTORY_SAMPLES},
      {"past it by a tenth of a second", {9000.1f}, 180002},
      {"fifteen huge steps", std::vector<float>(15, 1e30f), INT64_MAX},
      {"an infinite step", {1.0f, kInf}, INT64_MAX},
      {"a NaN step, refused as an infinite one", {1.0f, kNaN, 2.0f}, INT64_MAX},
      {"negative steps take nothing away", {-100.0f, 2.0f}, 40},
  };
  for (const Case& c : cases) {
    MotionProfile profile;
    for (float time : c.times) {
      ProfileStep step;
      step.time = time;
      profile.m_steps.push_back(step);
    }
    EXPECT_EQ(profile.RequestedSampleCount(), c.samples) << c.name;
  }
}

// What the dialog checks before it builds: a target that is not a finite number.
TEST(NonFiniteTargets, TheFirstOneIsFound) {
  struct Target {
    int32_t step;
    int axis;
    float value;
  };
  // The lowest step wins, then the lowest axis within it, whatever order the targets were set in:
  // of step 2 axis 0, step 1 axis 3 and step 1 axis 5, the answer is step 1 axis 3.
  struct Case {
    const char* name;
    std::vector<Target> targets;  // set on a profile of three steps of zeros
    bool found;
    int32_t step;
    int axis;
  } const cases[] = {
      {"all zero", {}, false, 0, 0},
      {"the largest floats are finite",
       {{0, 0, 3.4028235e38f}, {2, 5, -3.4028235e38f}},
       false,
       0,
       0},
      {"infinite x", {{0, 0, kInf}}, true, 0, 0},
      {"minus infinite roll of the last step", {{2, 5, -kInf}}, true, 2, 5},
      {"NaN pitch", {{1, 4, kNaN}}, true, 1, 4},
      {"the first in step order", {{2, 0, kInf}, {1, 3, kInf}, {1, 5, kNaN}}, true, 1, 3},
  };
  for (const Case& c : cases) {
    MotionProfile profile = Collected({Step(1.0f), Step(1.0f), Step(1.0f)});
    for (const Target& t : c.targets) {
      ProfileStep& s = profile.m_steps[t.step];
      float* axes[6] = {&s.x, &s.y, &s.z, &s.yaw, &s.pitch, &s.roll};
      *axes[t.axis] = t.value;
    }
    // -1 is no valid step or axis, so a call that reports a target without filling in both fails
    // below. When nothing is found the outputs are not checked.
    int32_t step = -1;
    int axis = -1;
    EXPECT_EQ(profile.FindNonFiniteTarget(step, axis), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(step, c.step) << c.name;
    EXPECT_EQ(axis, c.axis) << c.name;
  }
}

}  // namespace
