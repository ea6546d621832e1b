// Helpers of the motion profile tests: a scratch folder per test, raw file bytes,
// profiles built from a list of steps as the dialog collects them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MotionProfile.h"

namespace profile_test {

// The line end of a text-mode file on disk.
#ifdef _WIN32
inline const char* kLineEnd = "\r\n";
#else
inline const char* kLineEnd = "\n";
#endif

// Each '\n' of text as the text mode writes it.
inline std::string OnDisk(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += kLineEnd;
    else
      out += c;
  }
  return out;
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A fresh folder under the temporary folder, removed after the test.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("tavro-profile-" + std::to_string(stamp) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // A profile path whose export can never be opened (its folder does not exist).
  std::wstring NoExportPath() const { return ProfileTextToWide(Path("missing-folder/p.tavro")); }

  std::filesystem::path folder_;
};

// A step with one code and one target on every axis.
inline ProfileStep Step(float time, InterpCode code = INTERP_LINEAR, float target = 0.0f) {
  ProfileStep s;
  s.time = time;
  s.x = s.y = s.z = s.yaw = s.pitch = s.roll = target;
  s.xInterp = s.yInterp = s.zInterp = s.yawInterp = s.pitchInterp = s.rollInterp = code;
  return s;
}

// The steps with index and start set as the dialog collects its grid.
inline MotionProfile Collected(std::vector<ProfileStep> steps) {
  MotionProfile profile;
  float start = 0.0f;
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].index = static_cast<int32_t>(i);
    steps[i].start = start;
    start += steps[i].time;
  }
  profile.m_steps = steps;
  return profile;
}

}  // namespace profile_test
