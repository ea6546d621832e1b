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
// never becomes the next token. False, with the token left as it was, when the
// stream ends (or fails) before a token starts; a token that ends at the end of the
// stream is read.
bool ReadToken(FILE* file, char (&token)[PROFILE_TOKEN_SIZE]) {
  int c;
  do {
    c = std::getc(file);
  } while (c != EOF && IsTokenBlank(c));
  if (c == EOF) return false;

  size_t length = 0;
  while (c != EOF && !IsTokenBlank(c)) {
    if (length < PROFILE_TOKEN_SIZE - 1) token[length++] = static_cast<char>(c);
    c = std::getc(file);
  }
  token[length] = '\0';
  return true;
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
  // Steps until the stream ends; a step is taken when all 14 of its tokens were read,
  // also when the last one ends the file, and an incomplete one ends the reading.
  // Steps beyond the fifteenth are ignored: the rest of the file is not read.
  while (m_steps.size() < static_cast<size_t>(MAX_PROFILE_STEPS)) {
    ProfileStep step;
    if (!ReadToken(file, token)) break;
    step.index = ParseInteger(token);
    if (!ReadToken(file, token)) break;
    step.time = ParseDecimal(token);

    float* targets[6] = {&step.x, &step.y, &step.z, &step.yaw, &step.pitch, &step.roll};
    InterpCode* codes[6] = {&step.xInterp,   &step.yInterp,     &step.zInterp,
                            &step.yawInterp, &step.pitchInterp, &step.rollInterp};
    int axis = 0;
    for (; axis < 6; ++axis) {
      if (!ReadToken(file, token)) break;
      *targets[axis] = ParseDecimal(token);
      if (!ReadToken(file, token)) break;
      *codes[axis] = token[0];
    }
    if (axis < 6) break;  // incomplete: dropped

    step.start = start;
    start += step.time;
    m_steps.push_back(step);
  }

  // A stream that failed (not one that ended) is a file that cannot be read.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    m_steps.clear();
    return;
  }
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
    out = AppendProfileNumber(out, s.time);
    *out++ = ' ';
    const float targets[6] = {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
    const InterpCode codes[6] = {s.xInterp,   s.yInterp,     s.zInterp,
                                 s.yawInterp, s.pitchInterp, s.rollInterp};
    for (int axis = 0; axis < 6; ++axis) {
      out = AppendProfileNumber(out, targets[axis]);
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
