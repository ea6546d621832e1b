// FindMediaFolder with real folders: the probe program is copied into a tree of our
// making (...\app\bin\viewer.exe) and run there, so its own path is the program folder.
#include <gtest/gtest.h>

#include <string>

#include "FrameworkErrors.h"
#include "MediaFolder.h"
#include "ProgramOutput.h"

namespace {

// Builds a real folder tree for each case, runs the copied probe in it and compares the one line
// that it prints. MediaTree makes the tree, Put adds files and Find starts the probe; Found and
// kMissing spell the expected lines. Only the argument test calls FindMediaFolder in this process.
// Widen and Narrow convert character by character, so file names and paths are expected to be
// ASCII.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The folder of the running test program, without the final backslash; the probe's executable has
// to lie there.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\'));
}

// Makes an empty file, or empties an existing one. A failed ASSERT leaves only this helper, so the
// calling test runs on, already marked as failed.
void WriteFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << Narrow(path);
  CloseHandle(file);
}

// Removes a folder and everything in it.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two entries would recurse into the same folder again or climb into its
      // parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search has to be closed first, because an open search handle can keep the folder from
    // being removed.
    FindClose(search);
  }
  // Removes only an empty folder, hence the loop before it. For a folder that doesn't exist both
  // steps just fail, so the constructor may call this without checking.
  RemoveDirectoryW(folder.c_str());
}

// A fresh tree root\app\bin\viewer.exe (the probe) under the temporary folder; `pad`
// lengthens the path to app.
class MediaTree {
 public:
  explicit MediaTree(size_t pad = 0) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW's result ends in a backslash. The process id keeps test programs running side
    // by side apart, but two trees alive in one process would share this root.
    m_root = std::wstring(temp) + L"tavro-media-" + std::to_wstring(GetCurrentProcessId());
    // Clears what an interrupted run with the same process id may have left.
    RemoveTree(m_root);
    CreateDirectoryW(m_root.c_str(), nullptr);
    std::wstring base = m_root;
    if (pad) {
      base += L"\\" + std::wstring(pad, L'p');
      CreateDirectoryW(base.c_str(), nullptr);
    }
    m_app = base + L"\\app";
    m_bin = m_app + L"\\bin";
    CreateDirectoryW(m_app.c_str(), nullptr);
    CreateDirectoryW(m_bin.c_str(), nullptr);
    // The one result that is kept: if a folder above could not be made, this copy fails too and
    // Ok() gives false.
    m_ok = CopyFileW((OwnFolder() + L"\\media_folder_probe.exe").c_str(),
                     (m_bin + L"\\viewer.exe").c_str(), FALSE) != 0;
  }
  ~MediaTree() { RemoveTree(m_root); }

  bool Ok() const { return m_ok; }
  const std::wstring& App() const { return m_app; }
  const std::wstring& Bin() const { return m_bin; }

  // Makes folder (relative to app) and a file in it.
  void Put(const std::wstring& folder, const std::string& file) const {
    // Makes only the last folder of the path, so "bin\\media" relies on bin being there. Failure
    // because the folder already exists is ignored.
    CreateDirectoryW((m_app + L"\\" + folder).c_str(), nullptr);
    WriteFile(m_app + L"\\" + folder + L"\\" + Widen(file));
  }

  // Runs the probe for a file: "<hr> <folder>".
  std::string Find(const std::string& file) const {
    // The quotes keep a path or file name with spaces together as one argument.
    return ProgramOutput(L"\"" + m_bin + L"\\viewer.exe\" \"" + Widen(file) + L"\"", m_root,
                         10000);
  }

 private:
  std::wstring m_root, m_app, m_bin;
  bool m_ok = false;
};

std::string Found(const std::wstring& folder) { return "00000000 " + Narrow(folder); }
// The code of DX_E_MEDIA_MISSING, with the buffer as the probe had filled it before the call.
const std::string kMissing = "80040903 (unchanged)";

TEST(MediaFolder, FindsTheFileBesideTheProgramThenInTheParent) {
  const struct {
    const char* name;
    bool inBin, inApp;
    bool first;  // the expected answer: bin\media\ (true) or bin\..\media\ (false)
  } cases[] = {
      {"beside the program only", true, false, true},
      {"in the parent only", false, true, false},
      {"in both: the first candidate wins", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a file put there for one case can't answer the next.
    MediaTree tree;
    ASSERT_TRUE(tree.Ok());
    if (c.inBin) tree.Put(L"bin\\media", "x.bmp");
    if (c.inApp) tree.Put(L"media", "x.bmp");
    // The parent's answer keeps its ".." unresolved, and both answers end in a backslash.
    const std::wstring expected =
        c.first ? tree.Bin() + L"\\media\\" : tree.Bin() + L"\\..\\media\\";
    EXPECT_EQ(Found(expected), tree.Find("x.bmp"));
  }
}

TEST(MediaFolder, WithNeitherTheBufferStaysAsItWas) {
  MediaTree tree;
  ASSERT_TRUE(tree.Ok());
  // Both media folders exist but hold another file, so the folder alone must not count as a find.
  tree.Put(L"bin\\media", "other.bmp");
  tree.Put(L"media", "other.bmp");
  EXPECT_EQ(kMissing, tree.Find("x.bmp"));
}

TEST(MediaFolder, AFolderOfThatNameCounts) {
  MediaTree tree;
  ASSERT_TRUE(tree.Ok());
  CreateDirectoryW((tree.App() + L"\\media").c_str(), nullptr);
  CreateDirectoryW((tree.App() + L"\\media\\textures").c_str(), nullptr);
  EXPECT_EQ(Found(tree.Bin() + L"\\..\\media\\"), tree.Find("textures"));
}

TEST(MediaFolder, ACandidateCutShortCountsAsMissing) {
  // The bin folder is 240 characters long: bin\media\ plus a 20-character name passes
  // 259, and cut there the candidate names the file's first 12 characters.
  wchar_t temp[MAX_PATH];
  const size_t tempLength = GetTempPathW(MAX_PATH, temp);
  // The last literal is 9 characters: the backslash before the padding, then \app\bin. With a
  // temporary path of 20 and a 4-digit process id, fixed is 20 + 12 + 4 + 9 = 45 and the padding
  // 195.
  const size_t fixed = tempLength + wcslen(L"tavro-media-") +
                       std::to_wstring(GetCurrentProcessId()).size() + wcslen(L"\\\\app\\bin");
  // Must be strictly less: a pad of 0 would leave out the padding folder, and a larger fixed would
  // wrap the unsigned subtraction.
  ASSERT_LT(fixed, 240u);
  MediaTree tree(240 - fixed);
  ASSERT_TRUE(tree.Ok());
  ASSERT_EQ(240u, tree.Bin().size());
  const std::string file = "a_long_file_name.bmp";
  // 259 - 240 - 7 = 12, so the decoy is named "a_long_file_". A search that tested the cut path
  // would find it and wrongly report success.
  tree.Put(L"bin\\media", file.substr(0, 259 - 240 - strlen("\\media\\")));
  EXPECT_EQ(kMissing, tree.Find(file));
}

TEST(MediaFolder, MissingArgumentsAreInvalid) {
  char folder[MAX_PATH] = "(unchanged)";
  EXPECT_EQ(E_INVALIDARG, FindMediaFolder(folder, ""));
  EXPECT_EQ(E_INVALIDARG, FindMediaFolder(folder, nullptr));
  EXPECT_EQ(E_INVALIDARG, FindMediaFolder(nullptr, "x.bmp"));
  EXPECT_STREQ("(unchanged)", folder);
}

}  // namespace
