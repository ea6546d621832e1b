// Benchmark of MotionProfile::BuildTrajectory and its sample export.
//   profile_benchmark              the largest profile a user makes (15 steps of
//                                  600 s, Cubic on every axis), in the temp folder
//   profile_benchmark file.tavro   that profile; its export file.tavro.txt is
//                                  written beside it, as the editor writes it
// Prints the build time without the export, the export alone, the whole build,
// and the peak memory of the process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MotionProfile.h"
#include "Trajectory.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

template <typename F>
double MedianMs(int runs, F&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string TempFolder() {
#ifdef _WIN32
  const char* names[] = {"TEMP", "TMP"};
#else
  const char* names[] = {"TMPDIR"};
#endif
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
#ifdef _WIN32
  return ".";
#else
  return "/tmp";
#endif
}

std::string PeakMemory() {
  char text[128] = "peak memory: unknown";
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    std::snprintf(text, sizeof text, "peak memory: working set %.1f MB, pagefile %.1f MB",
                  counters.PeakWorkingSetSize / 1048576.0, counters.PeakPagefileUsage / 1048576.0);
#else
  struct rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) == 0)
    std::snprintf(text, sizeof text, "peak memory: resident %.1f MB", usage.ru_maxrss / 1024.0);
#endif
  return text;
}

// The export's lines formatted into one reused 1 MB buffer, as the export does, but
// not written: what the formatting alone costs. Returns the text's length.
size_t FormatOnly(const MotionProfile& profile, std::string* keep = nullptr) {
  static std::vector<char> buffer(size_t(1) << 20);
  char* end = buffer.data() + buffer.size();
  char* out = buffer.data();
  size_t length = 0;
  for (size_t i = 0; i < profile.m_samples.size(); ++i) {
    if (static_cast<size_t>(end - out) < SAMPLE_LINE_MAX) {
      if (keep) keep->append(buffer.data(), out);
      length += static_cast<size_t>(out - buffer.data());
      out = buffer.data();
    }
    out = AppendSampleLine(out, static_cast<uint32_t>(i), profile.m_samples[i]);
  }
  if (keep) keep->append(buffer.data(), out);
  return length + static_cast<size_t>(out - buffer.data());
}

// The same amount of bytes written in one go, text and binary mode: what the file
// system and the run-time library's line-end translation cost.
double WriteMs(const std::string& path, const std::string& text, const char* mode) {
  return MedianMs(5, [&] {
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  });
}

long FileSize(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fclose(file);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  MotionProfile profile;
  std::string path;
  bool ownFiles = argc < 2;
  if (!ownFiles) {
    path = argv[1];
    profile.ReadProfileFile(path.c_str());
    if (profile.m_steps.empty()) {
      std::fprintf(stderr, "%s: no steps read\n", path.c_str());
      return 1;
    }
  } else {
    path = TempFolder() + "/profile_benchmark.tavro";
    const float targets[] = {0.1f, -0.1f, 0.2f, 0.0f, -0.2f};
    for (int i = 0; i < MAX_PROFILE_STEPS; ++i) {
      profile.InsertStep(-1);
      ProfileStep& s = profile.m_steps.back();
      s.time = 600.0f;
      s.x = targets[i % 5];
      s.y = targets[(i + 1) % 5];
      s.z = targets[(i + 2) % 5] + 0.3f;
      s.yaw = 50.0f * targets[(i + 3) % 5];
      s.pitch = 40.0f * targets[(i + 4) % 5];
      s.roll = 30.0f * targets[i % 5];
      s.xInterp = s.yInterp = s.zInterp = INTERP_CUBIC;
      s.yawInterp = s.pitchInterp = s.rollInterp = INTERP_CUBIC;
    }
    if (!profile.WriteProfileFile(path.c_str())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    profile.ReadProfileFile(path.c_str());  // starts as the editor has them
  }
  const std::wstring profilePath = profile.m_path;
  const std::string exportPath = path + ".txt";

  // Without the export: a path in a folder that does not exist, so the export opens
  // nothing.
  profile.m_path = ProfileTextToWide(path + ".missing-folder/p.tavro");
  int32_t samples = 0;
  double build = MedianMs(7, [&] { samples = profile.BuildTrajectory(); });
  profile.m_path = profilePath;
  double exportOnly = MedianMs(5, [&] { profile.ExportSamples(); });
  double whole = MedianMs(5, [&] { profile.BuildTrajectory(); });
  long bytes = FileSize(exportPath);
  const std::string peak = PeakMemory();  // before the analysis below keeps a copy of the text
  double formatOnly = MedianMs(5, [&] { FormatOnly(profile); });
  std::string text;
  FormatOnly(profile, &text);
  const std::string scratch = exportPath + ".scratch";
  double writeText = WriteMs(scratch, text, "wt");
  double writeBinary = WriteMs(scratch, text, "wb");
  std::remove(scratch.c_str());

  std::printf("profile: %s (%zu steps)\n", path.c_str(), profile.m_steps.size());
  std::printf("samples: %d\n", samples);
  std::printf("build without export: %.2f ms (median of 7)\n", build);
  std::printf("export alone: %.2f ms, %.1f MB, %.0f MB/s (median of 5)\n", exportOnly,
              bytes / 1048576.0, exportOnly > 0 ? bytes / 1048576.0 / (exportOnly / 1000) : 0.0);
  std::printf("  of which formatting into memory: %.2f ms\n", formatOnly);
  std::printf("  writing the same text at once: %.2f ms in text mode, %.2f ms in binary mode\n",
              writeText, writeBinary);
  std::printf("build with export: %.2f ms (median of 5)\n", whole);
  std::printf("%s (build and export)\n", peak.c_str());
  if (ownFiles) {
    std::remove(exportPath.c_str());
    std::remove(path.c_str());
  } else {
    std::printf("export: %s\n", exportPath.c_str());
  }
  return 0;
}
