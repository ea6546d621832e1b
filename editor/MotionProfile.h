// MotionProfile: the editor's document. Up to 15 steps (a duration and a target pose
// with an interpolation code per axis), the trajectory samples built from them and
// the path of the .tavro file they were last read from or written to.
// Used on the dialog's thread; the streaming task only reads m_samples, and only while
// the dialog leaves the profile alone. The main dialog owns the object (heap).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interpolation of one axis over one step. Any other character holds the axis at
// the previous step's target.
typedef char InterpCode;
const InterpCode INTERP_SIN = 'S';     // eases out from the previous target
const InterpCode INTERP_COS = 'C';     // eases in from the previous target
const InterpCode INTERP_CUBIC = '3';   // follows the axis's periodic cubic spline
const InterpCode INTERP_LINEAR = 'L';  // straight line from the previous target

// The writer's stand-in for a code that cannot stand as a token in the file (a
// blank, a control character). No interpolation uses it, so the axis still holds.
const InterpCode INTERP_HOLD_MARK = '-';

const int MAX_PROFILE_STEPS = 15;

// The most samples a trajectory holds: 15 steps of 600 s at 20 per second. The dialog
// refuses to run a longer profile (RequestedSampleCount); BuildTrajectory still cuts
// one that comes to it at this bound.
const int32_t MAX_TRAJECTORY_SAMPLES = MAX_PROFILE_STEPS * 600 * 20;
const int32_t TRAJECTORY_SAMPLES_PER_SECOND = 20;

const int PROFILE_TOKEN_SIZE = 80;  // token buffer of the reader, terminator included

struct ProfileStep {
  int32_t index = 0;                   // position in the profile (as read from a file)
  float time = 1.0f;                   // duration in seconds
  float start = 0.0f;                  // sum of the earlier steps' times
  float x = 0.0f, y = 0.0f, z = 0.0f;  // metres
  InterpCode xInterp = INTERP_LINEAR, yInterp = INTERP_LINEAR, zInterp = INTERP_LINEAR;
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;  // degrees
  InterpCode yawInterp = INTERP_LINEAR, pitchInterp = INTERP_LINEAR, rollInterp = INTERP_LINEAR;
};

// One trajectory point: the six values written to the controller's pose registers.
struct ProfileSample {
  float x, y, z, yaw, pitch, roll;
};

// Periodic cubic spline of one axis through the knots (start, target) of every step.
// Built and discarded inside BuildTrajectory.
struct AxisSpline {
  int32_t count;   // knots, one per step
  int32_t cursor;  // segment of the last evaluation
  double knotTime[MAX_PROFILE_STEPS];
  double segmentLength[MAX_PROFILE_STEPS];
  double knotValue[MAX_PROFILE_STEPS];
  double slope[MAX_PROFILE_STEPS];
  double quadCoeff[MAX_PROFILE_STEPS];
  double cubicCoeff[MAX_PROFILE_STEPS];
  double period;

  double Evaluate(double t);
};

// Sweep limit of the slope iteration. Each sweep at least halves the error, so any
// profile that converges does so within a few hundred sweeps.
const int MAX_SPLINE_SWEEPS = 10000;

class MotionProfile {
 public:
  MotionProfile();
  explicit MotionProfile(const char* path);  // 8-bit path; unreadable: no steps
  ~MotionProfile();

  std::wstring GetPath() const;

  int32_t InsertStep(int32_t position);
  int32_t RenumberSteps();

  // A file that cannot be opened or read leaves no steps and the path as it was.
  void ReadProfileFile(const char* path);
  bool WriteProfileFile(const char* path);

  int32_t BuildTrajectory();
  // The samples the steps ask for (time x 20, truncated, per step) without the bound
  // of MAX_TRAJECTORY_SAMPLES; INT64_MAX when a step's time is infinite or NaN or the
  // sum overflows.
  int64_t RequestedSampleCount() const;
  // The first target that is not a finite number, by step position and axis (0 x to
  // 5 roll); false when there is none. A run has no pose to send for it.
  bool FindNonFiniteTarget(int32_t& step, int& axis) const;
  // 0 when fitted; -1 when the steps cannot carry a spline (a step time that is
  // not a positive finite number, a target or start that is not finite, more than
  // MAX_PROFILE_STEPS steps): slopes and coefficients then stay 0.
  int32_t FitPeriodicSpline(AxisSpline& spline, int axis);
  void ExportSamples();

  std::vector<ProfileStep> m_steps;
  std::vector<ProfileSample> m_samples;
  std::wstring m_path;
};

// 8-bit text <-> wide text in the thread's ANSI code page (Windows); the native
// build maps bytes to the first 256 code points and back.
std::wstring ProfileTextToWide(const std::string& text);
std::string ProfileTextToNarrow(const std::wstring& text);
