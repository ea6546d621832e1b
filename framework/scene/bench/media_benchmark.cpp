// media_benchmark: the viewer media's load and draw times on a real device under
// Wine: "main.fx" through D3DX, "cell.x" and "crate.x" through CDXFileMesh::Create
// (median of 20 loads each), and a frame of the room and the crate drawn with the
// effect at 900 x 600, presented (median and frames per second over 200 frames).
// Runs from bin/mesh-tests (the media in ..\media); scripts/bench.sh prints it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CDXFileMesh.h"
#include "TestDevice.h"
#include "TestMedia.h"

namespace {

// Seconds since an arbitrary start: only the difference of two readings means anything.
double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With an
// even count the upper middle value is taken: of 20 times, the 11th smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Failure shows as a null pointer, which is what main tests. The caller releases the effect.
ID3DXEffect* LoadEffect(IDirect3DDevice9* device) {
  ID3DXEffect* effect = nullptr;
  D3DXCreateEffectFromFileA(device, ViewerMedia("main.fx").c_str(), nullptr, nullptr,
                            D3DXFX_NOT_CLONEABLE | D3DXSHADER_USE_LEGACY_D3DX9_31_DLL, nullptr,
                            &effect, nullptr);
  return effect;
}

}  // namespace

int main() {
  TestDevice test(900, 600);
  if (!test.Ok()) {
    std::printf("media_benchmark: %s\n", test.Why().c_str());
    return 1;
  }
  IDirect3DDevice9* device = test.Device();

  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const double start = Now();
    ID3DXEffect* effect = LoadEffect(device);
    // The time is taken before the null check and the Release, so neither counts as loading.
    times.push_back(Now() - start);
    if (!effect) {
      std::printf("media_benchmark: main.fx does not load\n");
      return 1;
    }
    effect->Release();
  }
  std::printf("main.fx load:            median %.2f ms\n", Median(times) * 1e3);
  for (const char* file : {"cell.x", "crate.x"}) {
    times.clear();
    for (int i = 0; i < 20; ++i) {
      // A new mesh each round makes every Create start from an empty object; its construction and
      // destruction fall outside the measured span.
      CDXFileMesh mesh;
      const double start = Now();
      mesh.Create(device, ViewerMedia(file).c_str());
      times.push_back(Now() - start);
    }
    std::printf("%-8s CDXFileMesh::Create: median %.2f ms\n", file, Median(times) * 1e3);
  }

  // Loaded once, before the frame clock starts, so the frame times hold no loading.
  ID3DXEffect* effect = LoadEffect(device);
  CDXFileMesh room, crate;
  room.Create(device, ViewerMedia("cell.x").c_str());
  crate.Create(device, ViewerMedia("crate.x").c_str());
  // Each call looks the parameter up by name, so the frame times include these lookups.
  auto handle = [effect](const char* name) { return effect->GetParameterByName(nullptr, name); };
  effect->SetTechnique(effect->GetTechniqueByName("RenderSceneShader"));
  D3DXMATRIX view, projection, roomWorld, crateWorld;
  const D3DXVECTOR3 eye(2.6f, 2.5f, -6.6f), at(0, 1.1f, 0.8f), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The aspect ratio 1.5 is the device's 900 / 600.
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.5f, 0.1f, 100.0f);
  D3DXMatrixScaling(&roomWorld, 12, 5, 16);
  D3DXMatrixTranslation(&crateWorld, 0, 1.05f, 0);
  times.clear();
  const double begin = Now();
  for (int frame = 0; frame < 200; ++frame) {
    const double start = Now();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    effect->SetMatrix(handle("g_mView"), &view);
    effect->SetMatrix(handle("g_mProj"), &projection);
    // Room and crate share one effect, so the world matrix must be set again before each Render.
    effect->SetMatrix(handle("g_mWorld"), &roomWorld);
    room.Render(effect, handle("g_txScene"), handle("g_matDiffuse"), handle("g_matSpecular"),
                handle("g_matPower"));
    effect->SetMatrix(handle("g_mWorld"), &crateWorld);
    crate.Render(effect, handle("g_txScene"), handle("g_matDiffuse"), nullptr, nullptr);
    device->EndScene();
    // Present lies inside the measured span, so time spent waiting in it counts towards the frame.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    times.push_back(Now() - start);
  }
  const double total = Now() - begin;
  // The rate comes from the whole loop, not from the median: 200 frames in 2 seconds print as 100
  // frames/s, and a few slow frames lower it while the median hardly moves.
  std::printf("room and crate frame:    median %.2f ms, %.0f frames/s (900 x 600)\n",
              Median(times) * 1e3, 200 / total);
  // Released by hand; the meshes are destroyed at the end of main, before the device object
  // declared ahead of them.
  effect->Release();
  return 0;
}
