// Checks of a program's own resources (ResourceChecks.h).
#include "ResourceChecks.h"

#include <set>
#include <utility>

namespace resource_checks {

// LockResource gives a pointer into the loaded module, which needs no freeing; the bytes are
// copied out so that callers own them.
std::vector<BYTE> ResourceBytes(LPCWSTR type, LPCWSTR name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  return std::vector<BYTE>(data, data + SizeofResource(module, found));
}

::testing::AssertionResult HasEveryIconSizeAndDepth(int id) {
  const std::vector<BYTE> group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEW(id));
  if (group.size() < 6) return ::testing::AssertionFailure() << "no icon group " << id;
  // An icon group is a 6-byte header, whose last two bytes are the image count (low byte first),
  // and 14 bytes for each image. With 13 images it must be 6 + 14 * 13 = 188 bytes long, which the
  // next check makes sure of before any entry is read.
  const int count = group[4] | (group[5] << 8);
  if (group.size() != 6u + 14u * count)
    return ::testing::AssertionFailure()
           << "icon group " << id << " has " << group.size() << " bytes";
  std::set<std::pair<int, int>> found;
  for (int i = 0; i < count; ++i) {
    const BYTE* e = &group[6 + 14 * i];
    // The width is a single byte, so 256 pixels is stored as 0.
    const int size = e[0] ? e[0] : 256;
    const int bits = e[6] | (e[7] << 8);
    // The entry ends with the id of the RT_ICON resource that holds the image itself.
    const int image = e[12] | (e[13] << 8);
    found.insert({size, bits});
    std::vector<BYTE> data = ResourceBytes(RT_ICON, MAKEINTRESOURCEW(image));
    HICON icon = data.empty() ? nullptr
                              : CreateIconFromResourceEx(data.data(), DWORD(data.size()), TRUE,
                                                         0x00030000, size, size, 0);
    if (!icon) return ::testing::AssertionFailure() << size << "x" << bits << " does not load";
    DestroyIcon(icon);
  }
  const std::set<std::pair<int, int>> expected = {{16, 4},  {24, 4},  {32, 4},  {48, 4},  {16, 8},
                                                  {24, 8},  {32, 8},  {48, 8},  {16, 32}, {24, 32},
                                                  {32, 32}, {48, 32}, {256, 32}};
  // The set drops duplicates, so the count is compared too: 14 images with 16x4 twice would still
  // give the 13 expected pairs.
  if (found != expected || int(found.size()) != count) {
    auto failure = ::testing::AssertionFailure() << "icon group " << id << " holds";
    for (const auto& [size, bits] : found) failure << " " << size << "x" << bits;
    return failure;
  }
  return ::testing::AssertionSuccess();
}

VersionBlock ReadVersionBlock(const std::vector<std::wstring>& names) {
  VersionBlock result;
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) return result;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root query yields a pointer into `block`, not a copy, so everything is read out before
  // `block` goes.
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
    return result;
  result.found = true;
  const DWORD parts[4] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                          fixed->dwProductVersionLS};
  for (int i = 0; i < 2; ++i) {
    result.file[2 * i] = HIWORD(parts[i]);
    result.file[2 * i + 1] = LOWORD(parts[i]);
    result.product[2 * i] = HIWORD(parts[2 + i]);
    result.product[2 * i + 1] = LOWORD(parts[2 + i]);
  }
  for (const std::wstring& name : names) {
    wchar_t* text = nullptr;
    UINT n = 0;
    const std::wstring query = L"\\StringFileInfo\\040904b0\\" + name;
    // A name that the table lacks gets no entry in the map, so looking it up with [] gives an
    // empty string.
    if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &n))
      result.values[name] = text;
  }
  return result;
}

::testing::AssertionResult HasProgramManifest() {
  // The manifest is searched as plain text, so the parts must match to the letter, spacing and
  // quotes included. A missing manifest gives an empty text and fails at the first part.
  const std::vector<BYTE> data = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string text(data.begin(), data.end());
  for (const char* part : {"level=\"asInvoker\"", ">true</dpiAware>",
                           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""}) {
    if (text.find(part) == std::string::npos)
      return ::testing::AssertionFailure() << "the manifest lacks " << part;
  }
  // The text alone does not show that the system took the manifest; this asks the running process.
  if (!IsProcessDPIAware()) return ::testing::AssertionFailure() << "the process is not DPI-aware";
  return ::testing::AssertionSuccess();
}

}  // namespace resource_checks
