// Tests of JoinMediaPath: what a texture name from an X file may become.
#include <gtest/gtest.h>

#include <string>

#include "MediaPath.h"

namespace {

struct JoinCase {
  const char* name;
  std::string folder;
  std::string file;
  // Decides both checks below: the return value and whether the buffer holds folder plus file or
  // an empty string.
  bool joined;
};

TEST(JoinMediaPath, KeepsBareAndSubfolderNamesAndRefusesClimbsAndCuts) {
  const std::string folder = "C:\\app\\media\\";
  // The folder has 13 characters, so this name has 246; 13 + 246 plus the terminating zero fill a
  // 260-byte buffer exactly, and one letter more no longer fits.
  const std::string longest(260 - 1 - folder.size(), 'a');  // 259 characters in all
  const JoinCase cases[] = {
      {"bare name", folder, "floor.bmp", true},
      {"name in a subfolder", folder, "walls\\wall.bmp", true},
      {"dots inside a name", folder, "a..b.bmp", true},
      {"three dots", folder, "...\\x.bmp", true},
      {"empty name", folder, "", false},
      {"parent first", folder, "..\\secret.bmp", false},
      {"parent in the middle", folder, "walls\\..\\..\\x.bmp", false},
      {"parent with slashes", folder, "walls/../../x.bmp", false},
      {"parent alone", folder, "..", false},
      {"parent last", folder, "walls\\..", false},
      {"exactly 259 characters", folder, longest, true},
      {"one more would be cut", folder, longest + "b", false},
  };
  for (const JoinCase& c : cases) {
    char out[260];
    // The buffer starts uninitialised, so the comparison after a refusal also requires
    // JoinMediaPath to write an empty string before it returns false.
    const bool joined = JoinMediaPath(out, sizeof out, c.folder.c_str(), c.file.c_str());
    EXPECT_EQ(joined, c.joined) << c.name;
    EXPECT_EQ(std::string(out), joined ? c.folder + c.file : "") << c.name;
  }
}

}  // namespace
