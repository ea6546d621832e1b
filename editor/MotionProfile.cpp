// MotionProfile: steps, the .tavro file reader and writer (dialog's thread).
// The trajectory and the sample export live in Trajectory.cpp.
#include "MotionProfile.h"

#include "NumberText.h"

#include <cstdio>

namespace {

// White space as the C locale's "%s" conversion knows it.
bool IsTokenBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the next run of non-blank characters into token, as "%s" does, but keeps at
// most PROFILE_TOKEN_SIZE - 1 of them: the rest of a longer run is skipped, so it
// never becomes the next token. At the end of the stream the token is left as it was.
void ReadToken(FILE* file, char (&token)[PROFILE_TOKEN_SIZE]) {
  int c;
  do {
    c = std::getc(file);
  } while (c != EOF && IsTokenBlank(c));
  if (c == EOF) return;

  size_t length = 0;
  while (c != EOF && !IsTokenBlank(c)) {
    if (length < PROFILE_TOKEN_SIZE - 1) token[length++] = static_cast<char>(c);
    c = std::getc(file);
  }
  token[length] = '\0';
}

// A code that cannot stand as a token of its own: white space, control characters
// (also the text-mode end-of-file mark) and DEL.
InterpCode WritableCode(InterpCode code) {
  unsigned char c = static_cast<unsigned char>(code);
  return (c <= 0x20 || c == 0x7F) ? INTERP_HOLD_MARK : code;
}

}  // namespace

MotionProfile::MotionProfile() = default;

MotionProfile::MotionProfile(const char* path) { ReadProfileFile(path); }

MotionProfile::~MotionProfile() = default;

std::wstring MotionProfile::GetPath() const { return m_path; }

int32_t MotionProfile::InsertStep(int32_t position) {
  // A position past the end appends, like a negative one.
  if (position < 0 || static_cast<size_t>(position) > m_steps.size()) {
    m_steps.push_back(ProfileStep());
    position = static_cast<int32_t>(m_steps.size()) - 1;
  } else {
    m_steps.insert(m_steps.begin() + position, ProfileStep());
  }
  RenumberSteps();
  return position;
}

int32_t MotionProfile::RenumberSteps() {
  for (size_t i = 0; i < m_steps.size(); ++i) m_steps[i].index = static_cast<int32_t>(i);
  return static_cast<int32_t>(m_steps.size());
}

void MotionProfile::ReadProfileFile(const char* path) {
  m_steps.clear();
  FILE* file = path ? std::fopen(path, "rt") : nullptr;
  if (!file) return;

  char token[PROFILE_TOKEN_SIZE] = "";
  float start = 0.0f;
  // Steps beyond the fifteenth are ignored: the rest of the file is not read.
  while (!std::feof(file) && m_steps.size() < static_cast<size_t>(MAX_PROFILE_STEPS)) {
    ProfileStep step;
    ReadToken(file, token);
    step.index = ParseInteger(token);
    ReadToken(file, token);
    step.time = ParseDecimal(token);

    float* targets[6] = {&step.x, &step.y, &step.z, &step.yaw, &step.pitch, &step.roll};
    InterpCode* codes[6] = {&step.xInterp,   &step.yInterp,     &step.zInterp,
                            &step.yawInterp, &step.pitchInterp, &step.rollInterp};
    for (int axis = 0; axis < 6; ++axis) {
      ReadToken(file, token);
      *targets[axis] = ParseDecimal(token);
      ReadToken(file, token);
      *codes[axis] = token[0];
    }

    step.start = start;
    start += step.time;
    if (!std::feof(file)) m_steps.push_back(step);
  }
  std::fclose(file);
  m_path = ProfileTextToWide(path);
}

bool MotionProfile::WriteProfileFile(const char* path) {
  if (m_steps.empty() || !path) return false;
  FILE* file = std::fopen(path, "wt");
  if (!file) return false;

  for (size_t i = 0; i < m_steps.size(); ++i) {
    const ProfileStep& s = m_steps[i];
    char line[16 + 14 * FIXED_TEXT_MAX];
    char* out = AppendUnsigned(line, static_cast<uint32_t>(i));
    *out++ = ' ';
    out = AppendFixed1(out, s.time);
    *out++ = ' ';
    const float targets[6] = {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
    const InterpCode codes[6] = {s.xInterp,   s.yInterp,     s.zInterp,
                                 s.yawInterp, s.pitchInterp, s.rollInterp};
    for (int axis = 0; axis < 6; ++axis) {
      out = AppendFixed1(out, targets[axis]);
      *out++ = ' ';
      *out++ = WritableCode(codes[axis]);
      *out++ = ' ';
    }
    *out++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(out - line), file);
  }

  // A write that failed (a full disk) is no save.
  bool written = !std::ferror(file);
  if (std::fclose(file) != 0) written = false;
  if (written) m_path = ProfileTextToWide(path);
  return written;
}
