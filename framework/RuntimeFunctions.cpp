// Functions looked up at run time.
#include "RuntimeFunctions.h"

namespace {

// Keeps d3d9.dll's handle and its creation entry in two file-level values. The handle alone marks
// the load as done, so a missing entry point is not looked up again.
HMODULE g_direct3D9Library = nullptr;
Direct3DCreate9Fn g_direct3DCreate9 = nullptr;

}  // namespace

bool LoadDirect3D9() {
  if (g_direct3D9Library) return true;
  g_direct3D9Library = LoadLibraryW(L"d3d9.dll");
  if (!g_direct3D9Library) return false;
  g_direct3DCreate9 = reinterpret_cast<Direct3DCreate9Fn>(
      reinterpret_cast<void*>(GetProcAddress(g_direct3D9Library, "Direct3DCreate9")));
  return true;
}

Direct3DCreate9Fn Direct3DCreate9Entry() { return g_direct3DCreate9; }
