// Trajectory of a MotionProfile: 20 samples per second of step time, each axis
// following its step's interpolation code, Cubic axes a periodic spline through all
// step targets; then the sample export beside the profile file. Dialog's thread.
#include "Trajectory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Samples the profile's steps into poses and writes them out as text. BuildTrajectory fits a
// spline per axis, walks the steps in order with each step's targets carried forward as the start
// of the next, and ends by calling ExportSamples. RequestedSampleCount and FindNonFiniteTarget
// leave the profile unchanged, so a caller can refuse it before m_samples is replaced. Step starts
// are read as they stand and must match the step times before a build.
const float SAMPLES_PER_SECOND = static_cast<float>(TRAJECTORY_SAMPLES_PER_SECOND);
const float HALF_PI = 1.5707964f;

float StepTarget(const ProfileStep& step, int axis) {
  switch (axis) {
    case 0: return step.x;
    case 1: return step.y;
    case 2: return step.z;
    case 3: return step.yaw;
    case 4: return step.pitch;
    default: return step.roll;
  }
}

InterpCode StepCode(const ProfileStep& step, int axis) {
  switch (axis) {
    case 0: return step.xInterp;
    case 1: return step.yInterp;
    case 2: return step.zInterp;
    case 3: return step.yawInterp;
    case 4: return step.pitchInterp;
    default: return step.rollInterp;
  }
}

// time x 20 in single precision, truncated; none for a time that is not a finite
// number, and never more than the samples left in the trajectory's budget.
int32_t StepSampleCount(float time, int32_t budget) {
  if (!std::isfinite(time)) return 0;
  float product = time * SAMPLES_PER_SECOND;
  // A product below 1 gives no sample, so a 0.04 s step (0.8) is skipped; negative times end here
  // too.
  if (!(product >= 1.0f)) return 0;
  if (product >= static_cast<float>(budget)) return budget;
  return static_cast<int32_t>(product);
}

// f runs from 0 at the previous target p towards 1 at the target v. Halfway from 0 to 10, Cos
// gives 2.93, Linear 5 and Sin 7.07.
float Interpolate(InterpCode code, float f, float v, float p) {
  switch (code) {
    case INTERP_COS: {
      float c = static_cast<float>(std::cos(static_cast<double>(f * HALF_PI)));
      return (1.0f - c) * (v - p) + p;
    }
    case INTERP_LINEAR: return (v - p) * f + p;
    case INTERP_SIN: {
      float s = static_cast<float>(std::sin(static_cast<double>(f * HALF_PI)));
      return s * (v - p) + p;
    }
    default: return p;
  }
}

char* AppendBlanks(char* out, int count) {
  while (count-- > 0) *out++ = ' ';
  return out;
}

}  // namespace

// Uses the same single-precision product and truncation as StepSampleCount but no budget, so an
// overlong profile shows its real size: 15 steps of 700 s give 210000, above the 180000 a build
// keeps.
int64_t MotionProfile::RequestedSampleCount() const {
  int64_t total = 0;
  for (const ProfileStep& step : m_steps) {
    if (std::isnan(step.time)) return INT64_MAX;  // refused as an infinite time is
    const float product = step.time * SAMPLES_PER_SECOND;
    if (!(product >= 1.0f)) continue;
    if (product >= 9.0e18f) return INT64_MAX;  // also infinite
    total += static_cast<int64_t>(product);
    if (total > INT64_MAX / 2) return INT64_MAX;
  }
  return total;
}

bool MotionProfile::FindNonFiniteTarget(int32_t& step, int& axis) const {
  for (size_t i = 0; i < m_steps.size(); ++i) {
    for (int a = 0; a < 6; ++a) {
      if (std::isfinite(StepTarget(m_steps[i], a))) continue;
      step = static_cast<int32_t>(i);
      axis = a;
      return true;
    }
  }
  return false;
}

char* AppendSampleLine(char* out, uint32_t position, const ProfileSample& sample) {
  out = AppendBlanks(AppendUnsigned(out, position), 5);
  out = AppendBlanks(AppendFixed3(out, sample.x), 1);
  out = AppendBlanks(AppendFixed3(out, sample.y), 1);
  out = AppendBlanks(AppendFixed3(out, sample.z), 5);
  out = AppendBlanks(AppendFixed3(out, sample.yaw), 1);
  out = AppendBlanks(AppendFixed3(out, sample.pitch), 1);
  out = AppendBlanks(AppendFixed3(out, sample.roll), 1);
  *out++ = '\n';
  return out;
}

double AxisSpline::Evaluate(double t) {
  int32_t knots = count < MAX_PROFILE_STEPS ? count : MAX_PROFILE_STEPS;
  if (knots <= 0) return 0.0;

  // Into one period, once each way.
  if (t < knotTime[0]) t += period;
  if (t >= knotTime[0] + period) t -= period;

  // The search resumes at the segment of the last call and walks either way, so samples in time
  // order need few moves. The last segment leads from the last knot back to the first one's value.
  if (cursor < 0 || cursor >= knots) cursor = 0;
  while (knotTime[cursor] > t && cursor > 0) --cursor;
  while (t >= knotTime[cursor] + segmentLength[cursor] && cursor < knots - 1) ++cursor;

  double d = t - knotTime[cursor];
  return ((cubicCoeff[cursor] * d + quadCoeff[cursor]) * d + slope[cursor]) * d + knotValue[cursor];
}

int32_t MotionProfile::FitPeriodicSpline(AxisSpline& spline, int axis) {
  // Clearing first gives the slope iteration its zero starting guess and leaves zero coefficients
  // on the early returns.
  spline = AxisSpline();
  if (m_steps.size() > static_cast<size_t>(MAX_PROFILE_STEPS)) return -1;
  const int32_t count = static_cast<int32_t>(m_steps.size());
  spline.count = count;

  // Knots; every segment needs a positive finite length and finite ends.
  bool usable = true;
  for (int32_t k = 0; k < count; ++k) {
    const ProfileStep& step = m_steps[k];
    spline.period += step.time;
    spline.segmentLength[k] = step.time;
    // A knot pairs a step's start with that step's own target, so a fitted Cubic axis is at the
    // target when the step begins, while the other moving codes approach it towards the step's
    // end.
    spline.knotTime[k] = step.start;
    spline.knotValue[k] = StepTarget(step, axis);
    // The negated comparison also rejects NaN; the lengths are divisors further down.
    if (!(step.time > 0.0f) || !std::isfinite(step.time) || !std::isfinite(step.start) ||
        !std::isfinite(spline.knotValue[k]))
      usable = false;
  }
  if (!usable) return -1;

  // Slopes: Gauss-Seidel sweeps over the periodic continuity-of-curvature equations.
  const double* h = spline.segmentLength;
  const double* y = spline.knotValue;
  double* m = spline.slope;
  double sum;
  int sweeps = 0;
  do {
    sum = 0.0;
    for (int32_t k = 0; k < count; ++k) {
      int32_t prev = k == 0 ? count - 1 : k - 1;
      int32_t next = k == count - 1 ? 0 : k + 1;
      // Slopes updated earlier in the sweep are used at once. Three 1 s steps with targets 0, 1, 0
      // give 3 / 4 = 0.75 for knot 0 in the first sweep, then (-3 + 3 - 0.75) / 4 = -0.1875 for
      // knot 1.
      double slope =
          (3.0 * (h[prev] / h[k]) * (y[next] - y[k]) + 3.0 * (h[k] / h[prev]) * (y[k] - y[prev]) -
           h[k] * m[prev] - h[prev] * m[next]) /
          (2.0 * (h[prev] + h[k]));
      double change = slope - m[k];
      sum += change * change;
      m[k] = slope;
    }
    ++sweeps;
  } while (sum >= 1e-6 && std::isfinite(sum) && sweeps < MAX_SPLINE_SWEEPS);

  // Segment coefficients.
  bool finite = true;
  for (int32_t k = 0; k < count; ++k) {
    int32_t next = k == count - 1 ? 0 : k + 1;
    // The two coefficients make the cubic meet the next knot's value and slope: over 1 s from 0 to
    // 1 with zero slopes they are 3 and -2, which add up to 1.
    spline.quadCoeff[k] = 3.0 * (y[next] - y[k]) / (h[k] * h[k]) - (2.0 * m[k] + m[next]) / h[k];
    spline.cubicCoeff[k] =
        2.0 * (y[k] - y[next]) / (h[k] * h[k] * h[k]) + (m[k] + m[next]) / (h[k] * h[k]);
    if (!std::isfinite(m[k]) || !std::isfinite(spline.quadCoeff[k]) ||
        !std::isfinite(spline.cubicCoeff[k]))
      finite = false;
  }
  if (!finite) {
    for (int32_t k = 0; k < count; ++k)
      spline.slope[k] = spline.quadCoeff[k] = spline.cubicCoeff[k] = 0.0;
    return -1;
  }
  return 0;
}

int32_t MotionProfile::BuildTrajectory() {
  m_samples.clear();

  AxisSpline splines[6];
  bool fitted[6];
  for (int axis = 0; axis < 6; ++axis) fitted[axis] = FitPeriodicSpline(splines[axis], axis) == 0;

  int32_t total = 0;
  for (const ProfileStep& step : m_steps)
    total += StepSampleCount(step.time, MAX_TRAJECTORY_SAMPLES - total);
  m_samples.reserve(static_cast<size_t>(total));

  // No step precedes the first one, so its axes start from zero.
  float previous[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (const ProfileStep& step : m_steps) {
    const float targets[6] = {step.x, step.y, step.z, step.yaw, step.pitch, step.roll};
    InterpCode codes[6];
    for (int axis = 0; axis < 6; ++axis) codes[axis] = StepCode(step, axis);

    int32_t budget = MAX_TRAJECTORY_SAMPLES - static_cast<int32_t>(m_samples.size());
    int32_t n = StepSampleCount(step.time, budget);
    for (int32_t j = 0; j < n; ++j) {
      // f stops short of 1: a Linear 1 s step from 0 to 10 gives 0, 0.5 and so on up to 9.5. The
      // 10 itself appears only as the first sample of a following step whose code is not Cubic.
      float f = static_cast<float>(j) / static_cast<float>(n);
      float t = step.start + step.time * f;
      float values[6];
      for (int axis = 0; axis < 6; ++axis) {
        if (codes[axis] == INTERP_CUBIC) {
          // A Cubic axis without a usable spline holds like an unknown code.
          values[axis] =
              fitted[axis] ? static_cast<float>(splines[axis].Evaluate(t)) : previous[axis];
        } else {
          values[axis] = Interpolate(codes[axis], f, targets[axis], previous[axis]);
        }
      }
      m_samples.push_back({values[0], values[1], values[2], values[3], values[4], values[5]});
    }
    // This also runs for a step without samples, so the next one still starts from the skipped
    // step's targets.
    for (int axis = 0; axis < 6; ++axis) previous[axis] = targets[axis];
  }

  ExportSamples();
  return static_cast<int32_t>(m_samples.size());
}

void MotionProfile::ExportSamples() {
  std::string name = ProfileTextToNarrow(m_path + L".txt");
  // An earlier export of the same name is overwritten. If the file cannot be opened the export is
  // skipped silently and the samples stay usable.
  FILE* file = std::fopen(name.c_str(), "wt");
  if (!file) return;

  std::vector<char> buffer(size_t(1) << 20);
  char* end = buffer.data() + buffer.size();
  char* out = buffer.data();
  for (size_t i = 0; i < m_samples.size(); ++i) {
    // Flushing while a full line still fits keeps AppendSampleLine, which checks no bounds, inside
    // the buffer.
    if (static_cast<size_t>(end - out) < SAMPLE_LINE_MAX) {
      std::fwrite(buffer.data(), 1, static_cast<size_t>(out - buffer.data()), file);
      out = buffer.data();
    }
    out = AppendSampleLine(out, static_cast<uint32_t>(i), m_samples[i]);
  }
  // Writes what the loop has not flushed; without samples the file ends up empty.
  std::fwrite(buffer.data(), 1, static_cast<size_t>(out - buffer.data()), file);
  std::fclose(file);
}
