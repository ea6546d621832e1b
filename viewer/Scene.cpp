// The scene and the device callbacks (Scene.h).
#include "Scene.h"

#include <cstdio>
#include <new>

#include "CDXFileMesh.h"
#include "D3DXSeams.h"
#include "DXCamera.h"
#include "DXDialog.h"
#include "FrameworkErrors.h"
#include "MachineStewart.h"
#include "MeshSmoothing.h"
#include "PlatformSeams.h"
#include "ViewerGlobals.h"
#include "WinHandles.h"

ID3DXEffect* g_Effect = nullptr;
SceneParameters g_SceneParameters = {};
ID3DXFont* g_Font = nullptr;
ID3DXSprite* g_Sprite = nullptr;

namespace {

void Warn(const wchar_t* text, const wchar_t* title) {
  g_messageBox(nullptr, text, title, MB_ICONWARNING);
}

// A media file's path: the media folder followed by the name.
void MediaFile(char (&path)[MAX_PATH], const char* name) {
  std::snprintf(path, sizeof path, "%s%s", g_MediaPath, name);
}

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Fills g_Effect and the parameter handles that OnFrameRender uses. The handles belong to this
// effect, so the two are set together here and cleared together in OnDestroyDevice.
HRESULT CreateSceneEffect(IDirect3DDevice9* device) {
  char path[MAX_PATH] = {};
  MediaFile(path, "main.fx");
  ID3DXBuffer* messages = nullptr;
  const HRESULT hr = D3DXCreateEffectFromFileA(
      device, path, nullptr, nullptr, D3DXFX_NOT_CLONEABLE | D3DXSHADER_USE_LEGACY_D3DX9_31_DLL,
      nullptr, &g_Effect, &messages);
  // The compiler can leave messages on success as well as on failure, so the buffer is released
  // before the result is looked at.
  if (messages) messages->Release();
  if (FAILED(hr)) {
    g_Effect = nullptr;
    wchar_t text[64];
    std::swprintf(text, 64, L"D3DXCreateEffectFromFile() failed: %X", static_cast<unsigned>(hr));
    Warn(text, L"OnCreateDevice");
    return hr;
  }
  auto parameter = [](const char* name) { return g_Effect->GetParameterByName(nullptr, name); };
  // The names follow the field order of SceneParameters, since the initialiser fills it by
  // position; a swap would still compile, as the handles share one type.
  g_SceneParameters = {parameter("g_mWorld"),      parameter("g_mView"),
                       parameter("g_mProj"),       parameter("g_matDiffuse"),
                       parameter("g_matSpecular"), parameter("g_txScene"),
                       parameter("g_matPower")};
  return S_OK;
}

// The room, smoothed where D3DX can. Without "cell.x" the scene has nothing to stand
// in, so the creation fails: DX_E_MEDIA_MISSING for a missing file, else the load's code.
HRESULT CreateRoom(IDirect3DDevice9* device) {
  char path[MAX_PATH] = {};
  MediaFile(path, "cell.x");
  if (!FileExists(path)) return DX_E_MEDIA_MISSING;
  const HRESULT hr = g_RoomMesh.Create(device, path);
  if (!g_RoomMesh.m_mesh) return FAILED(hr) ? hr : E_FAIL;
  // A failed smoothing leaves the loaded mesh in place and does not fail the room. The normals
  // come afterwards, because they have to be computed on whichever mesh is in m_mesh by then.
  SmoothMesh(&g_RoomMesh, 64.0f);
  D3DXComputeNormals(g_RoomMesh.m_mesh, nullptr);
  return S_OK;
}

// Stops at the first failure and leaves what it has made in the globals for OnCreateDevice to
// release. The effect must exist before SetTechnique.
HRESULT CreateDeviceObjects(IDirect3DDevice9* device) {
  HRESULT hr = g_DialogResourceManager.OnD3D9CreateDevice(device);
  if (FAILED(hr)) {
    Warn(L"g_DialogResourceManager.OnD3D9CreateDevice() failed", L"OnCreateDevice()");
    return hr;
  }
  hr = g_d3dxCreateFontW(device, 16, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Courier New", &g_Font);
  if (FAILED(hr)) {
    g_Font = nullptr;
    Warn(L"D3DXCreateFont() failed", L"OnCreateDevice()");
    return hr;
  }
  hr = CreateSceneEffect(device);
  if (FAILED(hr)) return hr;
  hr = CreateRoom(device);
  if (FAILED(hr)) return hr;
  g_Effect->SetTechnique(g_Effect->GetTechniqueByName("RenderSceneShader"));

  delete g_Machine;
  // With nothrow a failed allocation leaves g_Machine null; the creation still succeeds, and the
  // render and the overlay skip the model.
  g_Machine = new (std::nothrow) MachineStewart(device);
  return S_OK;
}

// The sprite is made anew on each reset because OnLostDevice releases it; the font and the effect
// live on and are only told of the reset.
HRESULT ResetDeviceObjects(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferDesc) {
  HRESULT hr = g_DialogResourceManager.OnD3D9ResetDevice();
  if (FAILED(hr)) return hr;
  if (g_Font && FAILED(hr = g_Font->OnResetDevice())) return hr;
  // Wine's effect has no OnResetDevice (E_NOTIMPL); the effect holds nothing that a
  // reset destroys, so that answer counts as done.
  if (g_Effect && FAILED(hr = g_Effect->OnResetDevice()) && hr != E_NOTIMPL) return hr;
  hr = g_d3dxCreateSprite(device, &g_Sprite);
  if (FAILED(hr)) {
    g_Sprite = nullptr;
    return hr;
  }

  // Both sides are converted first, so 800 by 600 gives 1.333 where whole-number division would
  // give 1.
  const float aspect =
      static_cast<float>(backBufferDesc->Width) / static_cast<float>(backBufferDesc->Height);
  g_Camera.SetProjection(0.7853982f, aspect, 0.1f, 100.0f);
  // The panel: a strip 170 pixels wide along the right edge.
  g_ControlDialog.SetLocation(static_cast<int>(backBufferDesc->Width) - 170, 0);
  g_ControlDialog.SetSize(170, 500);
  return S_OK;
}

}  // namespace

HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* /*backBufferDesc*/) {
  const HRESULT hr = CreateDeviceObjects(device);
  // Any step may have failed, so OnDestroyDevice has to cope with objects not made yet; a new
  // object in CreateDeviceObjects needs its release there.
  if (FAILED(hr)) OnDestroyDevice();
  return hr;
}

HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferDesc) {
  const HRESULT hr = ResetDeviceObjects(device, backBufferDesc);
  if (FAILED(hr)) OnLostDevice();
  return hr;
}

void OnLostDevice() {
  g_DialogResourceManager.OnD3D9LostDevice();
  if (g_Font) g_Font->OnLostDevice();
  if (g_Effect) g_Effect->OnLostDevice();
  ReleaseAndClear(g_Sprite);
  // The room draws through its mesh; the buffers of the mesh as loaded are not needed.
  g_RoomMesh.ReleaseLoadedBuffers();
}

void OnDestroyDevice() {
  g_DialogResourceManager.OnD3D9DestroyDevice();
  ReleaseAndClear(g_Effect);
  g_SceneParameters = {};
  ReleaseAndClear(g_Font);
  g_RoomMesh.Destroy();
  delete g_Machine;
  // Cleared so that the delete in a later CreateDeviceObjects and the null checks in the drawing
  // do not meet a dangling pointer.
  g_Machine = nullptr;
}

void OnFrameRender(IDirect3DDevice9* device, float elapsedSeconds) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // Without a begun scene EndScene must not be called, so the frame ends here with only the clear
  // done.
  if (FAILED(device->BeginScene())) return;

  // The room model stretched to 12 wide, 5 high and 16 deep.
  D3DXMatrixScaling(&g_WorldMatrix, 12, 5, 16);
  const SceneParameters& p = g_SceneParameters;
  if (g_Effect) {
    g_Effect->SetMatrix(p.view, g_Camera.GetViewMatrix());
    g_Effect->SetMatrix(p.projection, g_Camera.GetProjectionMatrix());
    g_Effect->SetMatrix(p.world, &g_WorldMatrix);
    if (g_RoomMesh.m_mesh) {
      device->SetFVF(g_RoomMesh.m_mesh->GetFVF());
      g_RoomMesh.Render(g_Effect, p.texture, p.diffuse, p.specular, p.power);
    }
    if (g_Machine) g_Machine->Render(g_Effect);
  }
  // Outside the effect check, so the text and the panel are drawn even without an effect. They
  // come after the room and the model so that the 3D drawing does not cover them.
  DrawOverlayText();
  g_ControlDialog.Render(elapsedSeconds);
  device->EndScene();
}
