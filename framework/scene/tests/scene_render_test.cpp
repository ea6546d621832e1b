// Tests of the viewer's effect "main.fx" under Wine on a real device: our shader
// assembler gives D3DX's bytes; the effect loads with the viewer's flags and offers
// its technique and seven parameters; the room and the crate rendered with it pass
// pixel checks (lit walls, visible textures, an untextured mesh in its diffuse
// colour whatever texture is bound, a specular highlight towards the light). The
// rendered room is written as room.bmp beside the program (the docs picture).
// Runs from bin/mesh-tests; the generated media are in ..\media.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CDXFileMesh.h"
#include "ShaderAssembler.h"
#include "TestDevice.h"
#include "TestMedia.h"

namespace {

// A file that can't be opened gives an empty string, which the caller has to check for. Binary
// mode keeps the line ends as they are on disk.
std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Success is judged by the code buffer, not by the HRESULT: an empty result means D3DX produced no
// bytecode. The messages string is written only when D3DX hands back a message buffer.
std::vector<uint32_t> AssembleWithD3DX(const std::string& text, std::string* messages) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code,
                     &errors);
  if (errors) {
    *messages = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  std::vector<uint32_t> tokens;
  if (code) {
    const auto* p = static_cast<const uint32_t*>(code->GetBufferPointer());
    // The buffer size is in bytes and a shader token has four, so a 64-byte buffer gives 16
    // tokens.
    tokens.assign(p, p + code->GetBufferSize() / 4);
    code->Release();
  }
  return tokens;
}

// Each text goes through both assemblers and the token vectors must be equal, length included. An
// assembler that yields nothing ends the test with its own messages, so two empty results can't
// pass as equal.
TEST(ShaderAssembler, GivesTheSameBytecodeAsD3DX) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"the scene shader", ReadText(TAVRO_SCENE_SHADER)},
      {"write masks and swizzles",
       "ps_2_0\ndcl t0.xyz\nmov r0.xz, t0.zyx\nmov r0.yw, t0.w\nmov r1, r0.wzyx\n"
       "mov r1.y, r0.g\nmov oC0, r1\n"},
      {"modifiers and negation",
       "ps_2_0\ndcl t0\ndef c0, 0.25, -1.5, 2, 0\nmul_sat r0, t0, -c0.y\nadd_pp r1, -r0, c0\n"
       "mov oC0, r1\n"},
      {"samplers of each kind",
       "ps_2_0\ndcl t0.xyz\ndcl_2d s0\ndcl_cube s1\ndcl_volume s2\ntexld r0, t0, s0\n"
       "texld r1, t0, s1\ntexld r2, t0, s2\nadd r0, r0, r1\nadd r0, r0, r2\nmov oC0, r0\n"},
      {"every arithmetic instruction",
       "ps_2_0\ndcl t0\ndcl v1\ndef c0, 1, 2, 3, 4\nmov r0, t0\nadd r1, r0, c0\nsub r1, r1, v1\n"
       "mad r1, r1, c0, r0\nmul r1, r1, c0\nrcp r2.x, c0.y\nrsq r2.y, c0.z\ndp3 r2.z, r1, c0\n"
       "dp4 r2.w, r1, c0\nmin r3, r1, r2\nmax r3, r3, r2\nlrp r3, c0.x, r3, r2\nfrc r3, r3\n"
       "pow r4.x, c0.x, c0.y\nabs r4, r3\nnrm r5.xyz, r4\ncmp r5, r4, r3, r2\nmov oC0, r5\n"},
  };
  for (const auto& c : cases) {
    // Catches a scene shader file that could not be read, since ReadText reports that only as an
    // empty string.
    ASSERT_FALSE(c.text.empty()) << c.name;
    std::string ours, theirs;
    const std::vector<uint32_t> mine = shaderasm::Assemble(c.text, &ours);
    const std::vector<uint32_t> d3dx = AssembleWithD3DX(c.text, &theirs);
    ASSERT_FALSE(mine.empty()) << c.name << ": " << ours;
    ASSERT_FALSE(d3dx.empty()) << c.name << ": " << theirs;
    // The four-iterator form stops at the end of the shorter vector. If 10 tokens match the first
    // 10 of 12, the reported index is 10 and the vectors still compare unequal.
    const auto diff = std::mismatch(mine.begin(), mine.end(), d3dx.begin(), d3dx.end());
    EXPECT_EQ(mine, d3dx) << c.name << ": first difference at token "
                          << (diff.first - mine.begin());
  }
}

// GoogleTest builds a new fixture for each test, so device, effect and meshes start fresh and no
// parameter set in one test reaches the next. A frame is BeginFrame, any draws, then EndFrame;
// Project and PixelOf then find the pixel of a world point in the returned image.
class SceneTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves SetUp at once and GoogleTest skips the test body, but TearDown still
  // runs with whatever was created so far.
  void SetUp() override {
    ASSERT_TRUE(m_device.Ok()) << m_device.Why();
    IDirect3DDevice9* device = m_device.Device();
    ID3DXBuffer* messages = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(device, ViewerMedia("main.fx").c_str(), nullptr, nullptr,
                                        D3DXFX_NOT_CLONEABLE | D3DXSHADER_USE_LEGACY_D3DX9_31_DLL,
                                        nullptr, &m_effect, &messages),
              S_OK);
    // Messages can come with a successful load too, so the buffer is released here as well.
    if (messages) messages->Release();
    // Begin runs the current technique, so it is chosen once here for all draws of the test.
    m_effect->SetTechnique(m_effect->GetTechniqueByName("RenderSceneShader"));
    ASSERT_EQ(m_room.Create(device, ViewerMedia("cell.x").c_str()), S_OK);
    ASSERT_EQ(m_crate.Create(device, ViewerMedia("crate.x").c_str()), S_OK);
    // D3DX cylinders lie along z, centred on the origin. Radius 1 lets Disc() scale this one to
    // any radius directly; its thickness is 0.1.
    ASSERT_EQ(D3DXCreateCylinder(device, 1.0f, 1.0f, 0.1f, 64, 8, &m_disc, nullptr), S_OK);
    ASSERT_EQ(D3DXCreateCylinder(device, 0.4f, 0.4f, 1.0f, 32, 4, &m_rod, nullptr), S_OK);
    ASSERT_EQ(D3DXCreateSphere(device, 0.5f, 48, 24, &m_sphere, nullptr), S_OK);

    // The eye stands inside the room, which reaches 8 units each way along z once stretched, and
    // looks towards the back wall at positive z.
    const D3DXVECTOR3 eye(2.6f, 2.5f, -6.6f), at(0, 1.1f, 0.8f), up(0, 1, 0);
    D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
    // The vertical field of view is 45 degrees; 640 by 400 gives an aspect ratio of 1.6. The cast
    // keeps the division from being done in integers, which would give 1.
    D3DXMatrixPerspectiveFovLH(&m_projection, D3DX_PI / 4,
                               static_cast<float>(m_device.Width()) / m_device.Height(), 0.1f,
                               100.0f);
  }

  // Runs before the members are destroyed, so these objects are released while the device still
  // exists. The null checks cover a SetUp that stopped early.
  void TearDown() override {
    if (m_sphere) m_sphere->Release();
    if (m_rod) m_rod->Release();
    if (m_disc) m_disc->Release();
    if (m_effect) m_effect->Release();
  }

  // A null parent searches the top-level parameters; an unknown name gives a null handle.
  D3DXHANDLE Parameter(const char* name) { return m_effect->GetParameterByName(nullptr, name); }

  // Sets what all draws of a frame share. The world matrix is left out on purpose of order: each
  // draw helper sets its own before it renders. Depth is cleared to 1, the far end, so the first
  // surface drawn at a pixel passes.
  void BeginFrame() {
    IDirect3DDevice9* device = m_device.Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    m_effect->SetMatrix(Parameter("g_mView"), &m_view);
    m_effect->SetMatrix(Parameter("g_mProj"), &m_projection);
  }

  // The scene has to be ended before the back buffer is read, so this closes the frame that
  // BeginFrame opened.
  std::vector<uint32_t> EndFrame() {
    m_device.Device()->EndScene();
    return m_device.ReadBackBuffer();
  }

  // The room as the viewer draws it: stretched to 12 x 5 x 16, all four handles.
  void DrawRoom() {
    D3DXMATRIX world;
    // The factors equal the room's final size, so the mesh itself measures one unit each way;
    // floor and ceiling end up at y = 0 and 5, the side walls at x = -6 and 6.
    D3DXMatrixScaling(&world, 12, 5, 16);
    m_effect->SetMatrix(Parameter("g_mWorld"), &world);
    m_device.Device()->SetFVF(m_room.m_mesh->GetFVF());
    m_room.Render(m_effect, Parameter("g_txScene"), Parameter("g_matDiffuse"),
                  Parameter("g_matSpecular"), Parameter("g_matPower"));
  }

  // The crate as the platform model draws it: texture and diffuse handles only.
  void DrawCrate(float y) {
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0, y, 0);
    m_effect->SetMatrix(Parameter("g_mWorld"), &world);
    m_crate.Render(m_effect, Parameter("g_txScene"), Parameter("g_matDiffuse"), nullptr, nullptr);
  }

  // An untextured D3DX mesh (positions and normals only), drawn as the platform
  // model draws its cylinders: the colours set, never the texture.
  void DrawPlain(ID3DXMesh* mesh, const D3DXMATRIX& world, D3DXVECTOR4 diffuse,
                 D3DXVECTOR4 specular, float power) {
    // Set before Begin, so BeginPass already applies it; the colours are set inside the pass and
    // need the CommitChanges below.
    m_effect->SetMatrix(Parameter("g_mWorld"), &world);
    UINT passes = 0;
    m_effect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      m_effect->BeginPass(p);
      m_effect->SetVector(Parameter("g_matDiffuse"), &diffuse);
      m_effect->SetVector(Parameter("g_matSpecular"), &specular);
      m_effect->SetFloat(Parameter("g_matPower"), power);
      // Parameters changed inside an active pass reach the device only through CommitChanges.
      // Without it the mesh would be drawn with the values that were current at BeginPass.
      m_effect->CommitChanges();
      // Meshes made by the D3DX shape functions consist of the single subset 0.
      mesh->DrawSubset(0);
      m_effect->EndPass();
    }
    m_effect->End();
  }

  // Lays the z-aligned cylinder flat and lifts its centre to y. With radius 1.2 and y = 0 the rim
  // point (1, 0, 0.05) is scaled to (1.2, 0, 0.05), turned to (1.2, 0.05, 0) and stays there, so
  // the top face is 0.05 above y.
  D3DXMATRIX Disc(float radius, float y) {
    D3DXMATRIX scale, flat, move;
    D3DXMatrixScaling(&scale, radius, radius, 1);
    // The angle is three quarters of a turn, which carries the cylinder's z axis onto positive y.
    D3DXMatrixRotationX(&flat, 4.712389f);
    D3DXMatrixTranslation(&move, 0, y, 0);
    // D3DX multiplies row vectors from the left, so the product applies scale, then rotation, then
    // translation. Moving before rotating would swing the height into z.
    return scale * flat * move;
  }

  static D3DXMATRIX At(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
  }

  // The pixel that a world point lands on.
  POINT Project(float x, float y, float z) {
    // Covers the whole target, so the projected x and y come out directly as pixel coordinates.
    D3DVIEWPORT9 viewport = {0, 0, m_device.Width(), m_device.Height(), 0, 1};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 world(x, y, z);
    D3DXVECTOR3 screen;
    // The point is already in world space, hence the identity world matrix. View and projection
    // are the ones BeginFrame gives the effect, which is what makes the result match the rendered
    // image.
    D3DXVec3Project(&screen, &world, &viewport, &m_projection, &m_view, &identity);
    return {static_cast<LONG>(screen.x), static_cast<LONG>(screen.y)};
  }

  // A point outside the image is reported as a failure and read as 0, so the test goes on without
  // indexing past the pixels. The signed coordinates are checked before the cast, because -1 would
  // turn into a huge UINT.
  uint32_t PixelOf(const std::vector<uint32_t>& pixels, POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= LONG(m_device.Width()) || p.y >= LONG(m_device.Height())) {
      ADD_FAILURE() << "pixel " << p.x << ", " << p.y << " is outside the image";
      return 0;
    }
    return PixelAt(pixels, m_device.Width(), static_cast<UINT>(p.x), static_cast<UINT>(p.y));
  }

  // Declared before the two file meshes and therefore destroyed after them, so the device outlives
  // what was created on it.
  TestDevice m_device{640, 400};
  // The raw pointers start as null so that TearDown can tell what SetUp managed to create.
  ID3DXEffect* m_effect = nullptr;
  CDXFileMesh m_room;
  CDXFileMesh m_crate;
  ID3DXMesh* m_disc = nullptr;
  ID3DXMesh* m_rod = nullptr;
  ID3DXMesh* m_sphere = nullptr;
  D3DXMATRIX m_view, m_projection;
};

// Pixels are laid out as 0xAARRGGBB: 0xFF804020 has red 128, green 64 and blue 32.
int Red(uint32_t c) { return (c >> 16) & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }
// The weights 3, 6 and 1 add up to 10, which keeps the result within 0 to 255. For 0xFF804020 it
// is (384 + 384 + 32) / 10 = 80.
int Luminance(uint32_t c) { return (Red(c) * 3 + Green(c) * 6 + Blue(c)) / 10; }

TEST_F(SceneTest, EffectOffersTheTechniqueAndTheSevenParameters) {
  EXPECT_EQ(m_effect->ValidateTechnique(m_effect->GetTechniqueByName("RenderSceneShader")), S_OK);
  // Shape as D3DX describes it: a vector counts as one row of four columns, a scalar as 1 by 1,
  // and a texture has no rows or columns.
  const struct {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns;
  } cases[] = {
      {"g_mWorld", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4},
      {"g_mView", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4},
      {"g_mProj", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4},
      {"g_matDiffuse", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4},
      {"g_matSpecular", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4},
      {"g_matPower", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1},
      {"g_txScene", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0},
  };
  for (const auto& c : cases) {
    D3DXHANDLE handle = Parameter(c.name);
    // Fatal, because the description below can't be queried without a handle.
    ASSERT_NE(handle, nullptr) << c.name;
    D3DXPARAMETER_DESC desc;
    ASSERT_EQ(m_effect->GetParameterDesc(handle, &desc), S_OK) << c.name;
    EXPECT_EQ(desc.Class, c.cls) << c.name;
    EXPECT_EQ(desc.Type, c.type) << c.name;
    EXPECT_EQ(desc.Rows, c.rows) << c.name;
    EXPECT_EQ(desc.Columns, c.columns) << c.name;
  }
  UINT passes = 0;
  // Opened only to learn the pass count; no pass is begun, and End closes it again.
  EXPECT_EQ(m_effect->Begin(&passes, 0), S_OK);
  EXPECT_EQ(passes, 1u);
  m_effect->End();
}

// One frame with the room, two discs and the crate serves both the picture and the pixel checks.
// Sample points lie a hair inside the surfaces, such as z = 7.99 before the wall at 8, or on the
// side of an object that faces the camera.
TEST_F(SceneTest, RoomIsLitWithItsTexturesAndTheCrateShowsItsBoards) {
  BeginFrame();
  DrawRoom();
  DrawPlain(m_disc, Disc(1.2f, 0), {0.4f, 0.4f, 0.4f, 1}, {1, 1, 1.2f, 1}, 40);
  DrawPlain(m_disc, Disc(1.5f, 1.0f), {0.8f, 0.8f, 1.2f, 1}, {1, 1, 1.2f, 1}, 40);
  // The upper disc is centred at 1.0 and 0.1 thick, so its top is at 1.05, the height the crate is
  // moved to.
  DrawCrate(1.05f);
  const std::vector<uint32_t> pixels = EndFrame();
  // Has to be fatal: PixelOf checks coordinates against the device size, not against the length of
  // this vector.
  ASSERT_FALSE(pixels.empty());
  // Written before the pixel checks, so the picture is there to look at when one of them fails.
  const std::string picture = ProgramFolder() + "\\room.bmp";
  EXPECT_TRUE(WriteBmp(std::wstring(picture.begin(), picture.end()), pixels, m_device.Width(),
                       m_device.Height()));

  const struct {
    const char* name;
    float x, y, z;
    int minLuminance, maxLuminance;
  } surfaces[] = {
      {"back wall", 4.0f, 3.2f, 7.99f, 110, 245},
      {"side wall", -5.99f, 2.5f, 3.0f, 90, 245},
      {"floor (a tile's middle)", 4.25f, 0.01f, 5.25f, 45, 245},
      {"ceiling", 1.0f, 4.99f, 7.0f, 50, 250},
  };
  for (const auto& s : surfaces) {
    const uint32_t c = PixelOf(pixels, Project(s.x, s.y, s.z));
    EXPECT_GE(Luminance(c), s.minLuminance) << s.name << std::hex << " 0x" << c;
    EXPECT_LE(Luminance(c), s.maxLuminance) << s.name << std::hex << " 0x" << c;
    // In a neutral grey the channels are close together; a gap of 40 or more between red and blue
    // counts as a colour cast.
    EXPECT_LT(std::abs(Red(c) - Blue(c)), 40) << s.name << ": not a neutral grey";
  }
  // The wall texture's skirting is darker than the paint above it.
  const uint32_t skirting = PixelOf(pixels, Project(4.0f, 0.1f, 7.99f));
  // Same x and z as the skirting point and half a unit higher, so the light differs little and the
  // texture makes the difference.
  const uint32_t paint = PixelOf(pixels, Project(4.0f, 0.6f, 7.99f));
  EXPECT_GT(Luminance(paint) - Luminance(skirting), 40) << std::hex << paint << " " << skirting;
  // The crate's boards are brown (its material is white).
  const uint32_t boards = PixelOf(pixels, Project(0.1f, 1.4f, -0.41f));
  EXPECT_GT(Red(boards), Green(boards)) << std::hex << boards;
  EXPECT_GT(Green(boards), Blue(boards)) << std::hex << boards;
  // The order red, green, blue alone would also accept a nearly grey tone; this asks for a clear
  // gap.
  EXPECT_GT(Red(boards) - Blue(boards), 40) << std::hex << boards;
}

// Draws the same rod after three different texture histories and demands the identical pixel, so
// any influence of a bound texture shows as a difference.
TEST_F(SceneTest, UntexturedCylinderShowsItsDiffuseColourWhateverTextureIsBound) {
  D3DXMATRIX upright;
  D3DXMatrixRotationX(&upright, D3DX_PI / 2);
  // Turned upright about its own centre first, then moved; the other order would swing the offset
  // around the x axis.
  const D3DXMATRIX where = upright * At(-2.0f, 1.6f, 0);
  const D3DXVECTOR4 green(0.25f, 0.8f, 0.3f, 1), noSpecular(0, 0, 0, 1);
  // The rod's radius is 0.4, so z = -0.4 is the point of its surface nearest to the camera's side.
  const POINT centre = Project(-2.0f, 1.6f, -0.4f);
  const struct {
    const char* name;
    int before;  // 0: the effect as loaded, 1: after the crate, 2: texture set to null
  } cases[] = {
      {"no texture ever set", 0}, {"after the crate's texture", 1}, {"texture set to null", 2}};
  std::vector<uint32_t> seen;
  // The order matters: the effect keeps its parameters between frames, so the untouched case must
  // run before the crate sets a texture. The results are compared by index afterwards.
  for (const auto& c : cases) {
    BeginFrame();
    if (c.before == 1) DrawCrate(0);
    if (c.before == 2) m_effect->SetTexture(Parameter("g_txScene"), nullptr);
    DrawPlain(m_rod, where, green, noSpecular, 40);
    const uint32_t colour = PixelOf(EndFrame(), centre);
    EXPECT_GT(Green(colour), 80) << c.name << std::hex << " 0x" << colour;
    // The diffuse green is 3.2 times the red and about 2.7 times the blue, so a factor of two
    // leaves room for lighting.
    EXPECT_GT(Green(colour), 2 * Red(colour)) << c.name << std::hex << " 0x" << colour;
    EXPECT_GT(Green(colour), 2 * Blue(colour)) << c.name << std::hex << " 0x" << colour;
    seen.push_back(colour);
  }
  EXPECT_EQ(seen[1], seen[0]) << "the crate's texture leaked into the cylinder";
  EXPECT_EQ(seen[2], seen[0]);
}

// Renders one sphere twice, with white and with black specular colour, and compares the brightest
// spots. Everything else is equal, so a near-white spot can only come from the specular term.
TEST_F(SceneTest, SpecularHighlightAppearsOnTheSideFacingTheLight) {
  const D3DXMATRIX where = At(-2.0f, 1.6f, 0);
  const D3DXVECTOR4 blue(0.1f, 0.1f, 0.4f, 1);
  const POINT centre = Project(-2.0f, 1.6f, 0);
  // The sphere's radius is 0.5, so this is its top point; the distance to the centre on screen
  // gives the radius in pixels.
  const POINT edge = Project(-2.0f, 2.1f, 0);
  const LONG radius = std::abs(centre.y - edge.y);
  struct Brightest {
    uint32_t colour = 0;
    POINT at = {0, 0};
  };
  // Ranks pixels by their weakest channel, so a strong blue doesn't count as bright: (30, 30, 200)
  // scores 30, (200, 200, 220) scores 200. On a tie the first pixel in scan order stays. The
  // search covers the square around the sphere, and the black background scores 0.
  auto brightest = [&](const std::vector<uint32_t>& pixels) {
    Brightest b;
    for (LONG y = centre.y - radius; y <= centre.y + radius; ++y)
      for (LONG x = centre.x - radius; x <= centre.x + radius; ++x) {
        const uint32_t c = PixelOf(pixels, {x, y});
        if (std::min({Red(c), Green(c), Blue(c)}) >
            std::min({Red(b.colour), Green(b.colour), Blue(b.colour)}))
          b = {c, {x, y}};
      }
    return b;
  };
  BeginFrame();
  DrawPlain(m_sphere, where, blue, {1, 1, 1, 1}, 40);
  const Brightest shiny = brightest(EndFrame());
  BeginFrame();
  DrawPlain(m_sphere, where, blue, {0, 0, 0, 1}, 40);
  const Brightest matt = brightest(EndFrame());

  // All three channels must exceed 170, which means a whitish spot and not merely a bright blue
  // one.
  EXPECT_GT(std::min({Red(shiny.colour), Green(shiny.colour), Blue(shiny.colour)}), 170)
      << std::hex << shiny.colour;
  EXPECT_LT(Red(matt.colour), 90) << std::hex << matt.colour;
  // The light hangs above the room's centre, up and to the right of the sphere.
  EXPECT_LT(shiny.at.y, centre.y) << "highlight below the sphere's centre";
  // Screen x grows to the right, as world x does from this camera, so a larger x is the side
  // towards the light.
  EXPECT_GT(shiny.at.x, centre.x) << "highlight on the side away from the light";
}

}  // namespace
