// The scene's device callbacks under Wine on real devices with the generated media:
// what each callback makes and releases (the device's reference count comes back to
// where it was), the projection and the panel's place for two back-buffer sizes, one
// model across a change of device, Wine's effect without OnResetDevice, every
// creation and reset failure with its message box and nothing left behind, and frames
// drawn through OnFrameRender: the platform where it stands (against a frame without
// the model) with and without g_matPower, and from above the room's 12 x 16 outline on
// the black clear colour, drawn with the room mesh's FVF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CDXFileMesh.h"
#include "D3DXSeams.h"
#include "DXCamera.h"
#include "DXDialog.h"
#include "DXState.h"
#include "FrameworkErrors.h"
#include "MachineStewart.h"
#include "MainWindow.h"
#include "MediaFolder.h"
#include "MessageBoxes.h"
#include "ParameterEffect.h"
#include "PlatformSeams.h"
#include "Scene.h"
#include "TestDevice.h"
#include "ViewerGlobals.h"

namespace {

ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

D3DSURFACE_DESC BackBuffer(UINT width, UINT height) {
  D3DSURFACE_DESC desc = {};
  desc.Format = D3DFMT_X8R8G8B8;
  desc.Width = width;
  desc.Height = height;
  return desc;
}

// A media folder of the test's own with some of the generated files.
std::string MediaFolderWith(const std::vector<const char*>& files, const char* name) {
  char real[MAX_PATH] = {};
  FindMediaFolder(real, "main.fx");
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + name + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* file : {"main.fx", "cell.x", "floor.bmp", "wall.bmp", "ceiling.bmp"})
    DeleteFileA((folder + file).c_str());
  for (const char* file : files)
    CopyFileA((std::string(real) + file).c_str(), (folder + file).c_str(), FALSE);
  return folder;
}

class SceneCallbacks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The panel as the viewer sets it up: its skin, registered with the manager.
    FindMediaFolder(g_MediaPath, "UI-Resource.bmp");
    std::snprintf(s_skin, sizeof s_skin, "%sUI-Resource.bmp", g_MediaPath);
    g_ControlDialog.m_manager = &g_DialogResourceManager;
    g_DialogResourceManager.RegisterDialog(&g_ControlDialog);
    g_ControlDialog.SetTexture(0, s_skin);
    g_ControlDialog.InitDefaultElements();
  }

  void SetUp() override {
    ASSERT_TRUE(m_device.Ok()) << m_device.Why();
    ClearShownBoxes();
    FindMediaFolder(g_MediaPath, "UI-Resource.bmp");
    m_baseline = References(m_device.Device());
  }

  void TearDown() override {
    OnLostDevice();
    OnDestroyDevice();
    g_DXState = nullptr;
  }

  IDirect3DDevice9* Device() { return m_device.Device(); }

  void ExpectNothingLeft(const std::string& why) {
    EXPECT_EQ(g_Effect, nullptr) << why;
    EXPECT_EQ(g_Font, nullptr) << why;
    EXPECT_EQ(g_Sprite, nullptr) << why;
    EXPECT_EQ(g_RoomMesh.m_mesh, nullptr) << why;
    EXPECT_EQ(g_Machine, nullptr) << why;
    EXPECT_EQ(References(Device()), m_baseline) << why << ": a device object was left";
  }

  static char s_skin[MAX_PATH];
  TestDevice m_device{640, 400};
  ULONG m_baseline = 0;
  BoxRecorder m_boxes;
};
char SceneCallbacks::s_skin[MAX_PATH];

TEST_F(SceneCallbacks, ACycleMakesAndReleasesEverything) {
  const D3DSURFACE_DESC desc = BackBuffer(640, 400);
  ASSERT_EQ(OnCreateDevice(Device(), &desc), S_OK);
  ASSERT_NE(g_Effect, nullptr);
  ASSERT_NE(g_Font, nullptr);
  ASSERT_NE(g_Machine, nullptr);
  ASSERT_NE(g_RoomMesh.m_mesh, nullptr) << "the room is kept when tessellation fails";
  const SceneParameters& p = g_SceneParameters;
  for (D3DXHANDLE h : {p.world, p.view, p.projection, p.diffuse, p.specular, p.texture, p.power})
    EXPECT_NE(h, nullptr);
  EXPECT_NE(g_Effect->GetCurrentTechnique(), nullptr);
  EXPECT_EQ(g_Sprite, nullptr);

  // Wine's effect has no OnResetDevice; the reset goes on.
  EXPECT_EQ(g_Effect->OnResetDevice(), E_NOTIMPL);
  ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK);
  EXPECT_NE(g_Sprite, nullptr);
  OnLostDevice();
  EXPECT_EQ(g_Sprite, nullptr);
  EXPECT_EQ(g_RoomMesh.m_vertexBuffer, nullptr);
  ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK);
  OnLostDevice();
  OnDestroyDevice();
  ExpectNothingLeft("after the cycle");
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(SceneCallbacks, ProjectionAndPanelFollowTheBackBuffer) {
  const struct {
    const char* name;
    UINT width, height;
    float aspect;
    int panelX;
  } cases[] = {
      {"1280 x 720", 1280, 720, 1.7777778f, 1110},
      {"then 800 x 600", 800, 600, 1.3333334f, 630},
      {"the start-up 640 x 480", 640, 480, 1.3333334f, 470},
  };
  const D3DSURFACE_DESC first = BackBuffer(1280, 720);
  ASSERT_EQ(OnCreateDevice(Device(), &first), S_OK);
  for (const auto& c : cases) {
    const D3DSURFACE_DESC desc = BackBuffer(c.width, c.height);
    ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK) << c.name;
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 0.7853982f, c.aspect, 0.1f, 100.0f);
    const D3DXMATRIX& projection = *g_Camera.GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(projection[i], expected[i]) << c.name << ": element " << i;
    EXPECT_EQ(g_ControlDialog.m_x, c.panelX) << c.name;
    EXPECT_EQ(g_ControlDialog.m_y, 0) << c.name;
    EXPECT_EQ(g_ControlDialog.m_width, 170) << c.name;
    EXPECT_EQ(g_ControlDialog.m_height, 500) << c.name;
    OnLostDevice();
  }
}

TEST_F(SceneCallbacks, OneModelAcrossAChangeOfDevice) {
  TestDevice other(320, 200);
  ASSERT_TRUE(other.Ok()) << other.Why();
  const ULONG otherBaseline = References(other.Device());
  const D3DSURFACE_DESC desc = BackBuffer(640, 400);

  ASSERT_EQ(OnCreateDevice(Device(), &desc), S_OK);
  ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK);
  // A full-screen switch: the old device's objects go, the new device gets its own.
  OnLostDevice();
  OnDestroyDevice();
  ExpectNothingLeft("the old device");
  ASSERT_EQ(OnCreateDevice(other.Device(), &desc), S_OK);
  ASSERT_NE(g_Machine, nullptr);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(g_Machine->m_rodMesh->GetDevice(&owner), S_OK);
  EXPECT_EQ(owner, other.Device());
  owner->Release();

  // A creation while a model is still left replaces it rather than adding one.
  const ULONG withOne = References(other.Device());
  g_DialogResourceManager.OnD3D9DestroyDevice();
  g_Effect->Release();
  g_Effect = nullptr;
  g_Font->Release();
  g_Font = nullptr;
  g_RoomMesh.Destroy();
  ASSERT_EQ(OnCreateDevice(other.Device(), &desc), S_OK);
  EXPECT_EQ(References(other.Device()), withOne) << "the first model's meshes were kept";
  OnDestroyDevice();
  EXPECT_EQ(References(other.Device()), otherBaseline);
}

TEST_F(SceneCallbacks, AFailedCreationSaysWhyAndLeavesNothing) {
  static HRESULT s_result;
  const std::string noEffect = MediaFolderWith({"cell.x"}, "tavro-scene-no-effect");
  const std::string noRoom = MediaFolderWith({"main.fx"}, "tavro-scene-no-room");
  const std::string badRoom = MediaFolderWith({"main.fx"}, "tavro-scene-bad-room");
  FILE* garbage = std::fopen((badRoom + "cell.x").c_str(), "wb");
  std::fputs("xof 0303txt 0032\nMesh { broken", garbage);
  std::fclose(garbage);

  struct Case {
    const char* name;
    std::string media;  // empty: the generated media
    bool failTexture, failFont;
    HRESULT result;  // 0: the effect's code, whatever D3DX says
    const wchar_t* text;
    const wchar_t* title;
  } cases[] = {
      {"panel resources", "", true, false, E_OUTOFMEMORY,
       L"g_DialogResourceManager.OnD3D9CreateDevice() failed", L"OnCreateDevice()"},
      {"font", "", false, true, E_OUTOFMEMORY, L"D3DXCreateFont() failed", L"OnCreateDevice()"},
      {"main.fx missing", noEffect, false, false, 0, nullptr, L"OnCreateDevice"},
      {"cell.x missing", noRoom, false, false, DX_E_MEDIA_MISSING, nullptr, nullptr},
      {"cell.x unreadable", badRoom, false, false, 1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ClearShownBoxes();
    s_result = E_OUTOFMEMORY;
    std::snprintf(g_MediaPath, MAX_PATH, "%s", c.media.c_str());
    if (c.media.empty()) FindMediaFolder(g_MediaPath, "UI-Resource.bmp");
    ScopedSeam<D3DXCreateTextureFromFileExAFn> texture(
        g_d3dxCreateTextureFromFileExA,
        c.failTexture ? [](IDirect3DDevice9*, const char*, UINT, UINT, UINT, DWORD, D3DFORMAT,
                           D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                           IDirect3DTexture9**) -> HRESULT { return s_result; }
                      : g_d3dxCreateTextureFromFileExA);
    ScopedSeam<D3DXCreateFontWFn> font(
        g_d3dxCreateFontW,
        c.failFont ? [](IDirect3DDevice9*, INT, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                        const wchar_t*, ID3DXFont**) -> HRESULT { return s_result; }
                   : g_d3dxCreateFontW);

    const D3DSURFACE_DESC desc = BackBuffer(640, 400);
    const HRESULT hr = OnCreateDevice(Device(), &desc);
    EXPECT_TRUE(FAILED(hr)) << c.name;
    if (c.result != 0 && c.result != 1) {
      EXPECT_EQ(hr, c.result) << c.name;
    }
    if (c.result == 1) {
      EXPECT_NE(hr, DX_E_MEDIA_MISSING) << c.name << ": the file is there";
    }
    const std::vector<ShownBox> boxes = ShownBoxes();
    if (c.title) {
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      wchar_t effectText[64];
      std::swprintf(effectText, 64, L"D3DXCreateEffectFromFile() failed: %X", unsigned(hr));
      EXPECT_EQ(boxes[0].text, c.text ? c.text : effectText) << c.name;
      EXPECT_EQ(boxes[0].caption, c.title) << c.name;
      EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING)) << c.name;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.name;
    }
    ExpectNothingLeft(c.name);
  }
}

// An effect whose reset fails for a reason of its own.
class FailingResetEffect : public ParameterEffect {
 public:
  using ParameterEffect::ParameterEffect;
  STDMETHOD(OnResetDevice)() override { return E_FAIL; }
  STDMETHOD(OnLostDevice)() override { return S_OK; }
};

TEST_F(SceneCallbacks, AFailedResetReleasesWhatItMade) {
  static HRESULT s_sprite;
  const D3DSURFACE_DESC desc = BackBuffer(640, 400);
  ASSERT_EQ(OnCreateDevice(Device(), &desc), S_OK);
  // The first loss also lets go of the room's buffers as loaded.
  ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK);
  OnLostDevice();
  const ULONG created = References(Device());
  CallLog log;
  FailingResetEffect failing(log, SceneParameterNames());

  const struct {
    const char* name;
    bool failSprite, failEffect;
    HRESULT result;
  } cases[] = {
      {"the sprite cannot be made", true, false, E_OUTOFMEMORY},
      {"the effect's reset fails otherwise than E_NOTIMPL", false, true, E_FAIL},
  };
  for (const auto& c : cases) {
    s_sprite = E_OUTOFMEMORY;
    ScopedSeam<D3DXCreateSpriteFn> sprite(
        g_d3dxCreateSprite,
        c.failSprite ? [](IDirect3DDevice9*, ID3DXSprite**) -> HRESULT { return s_sprite; }
                     : g_d3dxCreateSprite);
    ID3DXEffect* real = g_Effect;
    if (c.failEffect) g_Effect = &failing;
    EXPECT_EQ(OnResetDevice(Device(), &desc), c.result) << c.name;
    g_Effect = real;
    EXPECT_EQ(g_Sprite, nullptr) << c.name;
    EXPECT_EQ(g_DialogResourceManager.m_stateBlock, nullptr) << c.name;
    EXPECT_EQ(References(Device()), created) << c.name << ": a reset object was left";
    // The framework's own OnLostDevice after a failed reset finds nothing more to do.
    OnLostDevice();
    EXPECT_EQ(References(Device()), created) << c.name;
  }
  ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK) << "a later reset works";
}

// The scene's effect passed through to the real one, noting the device's FVF each
// time a draw begins (the room's draw is the frame's first).
class FvfNotingEffect : public FakeEffect {
 public:
  FvfNotingEffect(CallLog& log, ID3DXEffect* real, IDirect3DDevice9* device)
      : FakeEffect(log, 0), m_real(real), m_device(device) {}

  std::vector<DWORD> fvfAtBegin;

  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE parent, const char* name) override {
    return m_real->GetParameterByName(parent, name);
  }
  STDMETHOD(SetMatrix)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
    return m_real->SetMatrix(parameter, matrix);
  }
  STDMETHOD(SetVector)(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override {
    return m_real->SetVector(parameter, vector);
  }
  STDMETHOD(GetVector)(D3DXHANDLE parameter, D3DXVECTOR4* vector) override {
    return m_real->GetVector(parameter, vector);
  }
  STDMETHOD(SetFloat)(D3DXHANDLE parameter, FLOAT f) override {
    return m_real->SetFloat(parameter, f);
  }
  STDMETHOD(GetFloat)(D3DXHANDLE parameter, FLOAT* f) override {
    return m_real->GetFloat(parameter, f);
  }
  STDMETHOD(SetTexture)(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override {
    return m_real->SetTexture(parameter, texture);
  }
  STDMETHOD(Begin)(UINT* passes, DWORD flags) override {
    DWORD fvf = 0;
    m_device->GetFVF(&fvf);
    fvfAtBegin.push_back(fvf);
    return m_real->Begin(passes, flags);
  }
  STDMETHOD(BeginPass)(UINT pass) override { return m_real->BeginPass(pass); }
  STDMETHOD(CommitChanges)() override { return m_real->CommitChanges(); }
  STDMETHOD(EndPass)() override { return m_real->EndPass(); }
  STDMETHOD(End)() override { return m_real->End(); }

 private:
  ID3DXEffect* m_real;
  IDirect3DDevice9* m_device;
};

// Frames drawn through OnFrameRender on the real device with the generated media.
class SceneFrames : public SceneCallbacks {
 protected:
  void SetUp() override {
    SceneCallbacks::SetUp();
    if (HasFatalFailure()) return;
    g_DXState = &m_state;
    g_ShowDetails = 0;
    g_ShowHelp = 0;
    const D3DSURFACE_DESC desc = BackBuffer(m_device.Width(), m_device.Height());
    m_state.m_backBufferDesc = desc;
    ASSERT_EQ(OnCreateDevice(Device(), &desc), S_OK);
    ASSERT_EQ(OnResetDevice(Device(), &desc), S_OK);
    MapWireJoints(kNeutralWireJoints, g_Machine->m_heightOffset, g_Machine->m_actuators,
                  &g_Machine->m_platformYaw);
  }

  std::vector<uint32_t> Frame() {
    OnFrameRender(Device(), 0.016f);
    return m_device.ReadBackBuffer();
  }
  // A frame without the platform model.
  std::vector<uint32_t> FrameWithoutTheModel() {
    MachineStewart* model = g_Machine;
    g_Machine = nullptr;
    std::vector<uint32_t> pixels = Frame();
    g_Machine = model;
    return pixels;
  }

  // The pixel that a world point lands on through the camera.
  POINT Project(float x, float y, float z) {
    const D3DVIEWPORT9 viewport = {0, 0, m_device.Width(), m_device.Height(), 0, 1};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 world(x, y, z);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &world, &viewport, g_Camera.GetProjectionMatrix(),
                    g_Camera.GetViewMatrix(), &identity);
    return {static_cast<LONG>(screen.x), static_cast<LONG>(screen.y)};
  }
  // The colour (without the alpha byte) at a pixel of a frame.
  uint32_t Colour(const std::vector<uint32_t>& pixels, POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= LONG(m_device.Width()) || p.y >= LONG(m_device.Height())) {
      ADD_FAILURE() << "pixel " << p.x << ", " << p.y << " is outside the frame";
      return 0;
    }
    return PixelAt(pixels, m_device.Width(), UINT(p.x), UINT(p.y)) & 0xFFFFFF;
  }

  DXState m_state = {};
};

// The brightest of the three channels.
int Brightness(uint32_t colour) {
  return std::max({(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF});
}

TEST_F(SceneFrames, ThePlatformIsDrawnWhereItStandsWithOrWithoutThePower) {
  const D3DXVECTOR3 eye(0, 1.6f, 4), at(0, 1, 0);
  g_Camera.SetView(&eye, &at);
  const struct {
    const char* name;
    float x, y, z;
  } parts[] = {
      {"the crate's front", 0, 1.4f, 0.4f},
      {"the platform disc's front rim", 0, 1.0f, 1.45f},
      {"the body of actuator B0", 0.76f, 0.5f, 0.44f},
      {"the base disc in front", 0, 0.05f, 1.1f},
  };
  const POINT wall = Project(-4, 3.5f, -7.99f);

  for (bool power : {true, false}) {
    SCOPED_TRACE(power ? "with the power" : "without the power");
    const D3DXHANDLE saved = g_SceneParameters.power;
    if (!power) g_SceneParameters.power = nullptr;
    const std::vector<uint32_t> empty = FrameWithoutTheModel();
    const std::vector<uint32_t> pixels = Frame();
    g_SceneParameters.power = saved;
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(pixels.empty());
    for (const auto& part : parts) {
      const POINT p = Project(part.x, part.y, part.z);
      EXPECT_NE(Colour(pixels, p), Colour(empty, p))
          << part.name << " at " << p.x << ", " << p.y << ": the room shows through";
      EXPECT_GT(Brightness(Colour(pixels, p)), 20) << part.name << " is black";
    }
    EXPECT_EQ(Colour(pixels, wall), Colour(empty, wall)) << "the model changed the back wall";
    EXPECT_GT(Brightness(Colour(pixels, wall)), 20) << "the back wall is black";
  }
}

TEST_F(SceneFrames, FromAboveTheRoomIsTwelveWideAndSixteenDeepOnTheClearColour) {
  // Above the room's footprint, looking down: the room's outline is its ceiling's
  // edges (the ceiling itself faces down and is culled), and around it the clear
  // colour shows.
  const D3DXVECTOR3 eye(0, 30, -2), at(0, 0, 0);
  g_Camera.SetView(&eye, &at);
  // The room mesh's layout is set before the frame; the frame must set its own.
  const DWORD roomFvf = g_RoomMesh.m_mesh->GetFVF();
  const DWORD otherFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  ASSERT_NE(roomFvf, otherFvf);
  Device()->SetFVF(otherFvf);
  CallLog unused;
  ID3DXEffect* real = g_Effect;
  FvfNotingEffect noting(unused, real, Device());
  g_Effect = &noting;
  const std::vector<uint32_t> pixels = Frame();
  g_Effect = real;
  ASSERT_FALSE(pixels.empty());
  ASSERT_FALSE(noting.fvfAtBegin.empty());
  EXPECT_EQ(noting.fvfAtBegin[0], roomFvf) << "the room was drawn without its FVF";

  const struct {
    const char* name;
    float x, z;  // at the ceiling's height, 5
    bool room;
  } points[] = {
      {"inside the right wall", 5.6f, 0, true},    {"outside the right wall", 6.4f, 0, false},
      {"inside the left wall", -5.6f, 0, true},    {"outside the left wall", -6.4f, 0, false},
      {"inside the far wall", 0, 7.6f, true},      {"outside the far wall", 0, 8.4f, false},
      {"inside the near wall", 0, -7.6f, true},    {"outside the near wall", 0, -8.4f, false},
      {"inside the far corner", 5.6f, 7.6f, true}, {"outside the far corner", 6.4f, 8.4f, false},
  };
  for (const auto& c : points) {
    const POINT p = Project(c.x, 5, c.z);
    const uint32_t colour = Colour(pixels, p);
    if (c.room) {
      EXPECT_GT(Brightness(colour), 20)
          << c.name << " at " << p.x << ", " << p.y << std::hex << ": 0x" << colour;
    } else {
      EXPECT_EQ(colour, 0u) << c.name << " at " << p.x << ", " << p.y
                            << ": not the clear colour, black";
    }
  }
  // A band left of the room, below the overlay's first line and above its hint, is
  // all clear colour.
  int notBlack = 0;
  for (LONG y = 30; y < 370; y += 4)
    for (LONG x = 10; x < 150; x += 4) notBlack += Colour(pixels, {x, y}) != 0;
  EXPECT_EQ(notBlack, 0) << "pixels beside the room are not black";
}

// The room's static mesh without a device: empty, so it draws nothing.
TEST(RoomMesh, IsEmptyWithoutADevice) {
  EXPECT_EQ(g_RoomMesh.m_mesh, nullptr);
  EXPECT_EQ(g_RoomMesh.m_vertexBuffer, nullptr);
  EXPECT_EQ(g_RoomMesh.m_indexBuffer, nullptr);
  EXPECT_EQ(g_RoomMesh.m_materialCount, 0u);
  EXPECT_EQ(g_RoomMesh.m_materials, nullptr);
  EXPECT_EQ(g_RoomMesh.m_materialTextures, nullptr);
}

}  // namespace
