// Tests of the platform model's drawing under Wine: the meshes and the crate on a real
// device (with Wine's missing tessellation, the loaded crate stays), the mesh
// smoothing both ways, and what Render sets and draws, recorded by a fake effect and
// fake meshes: every part's material (the crate's texture and diffuse colour only),
// the rod and body joined to their joints, the disc turned by the yaw while the crate
// keeps its heading, an effect without g_matPower, and a cylinder that could not be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "D3DXSeams.h"
#include "MachineStewart.h"
#include "MediaFolder.h"
#include "MeshSmoothing.h"
#include "ParameterEffect.h"
#include "PlatformSeams.h"
#include "TestDevice.h"
#include "WireJoints.h"

namespace {

D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z) {
  const D3DXVECTOR3 p(x, y, z);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

void ExpectNear(const D3DXVECTOR3& actual, Float3 expected, const std::string& what,
                float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The level platform's tilt (pitch -0.0008, roll +0.0008) moves a unit vector by this.
constexpr float kLevelTilt = 2e-3f;

long Count(const CallLog& log, const std::string& entry) {
  return std::count(log.begin(), log.end(), entry);
}

class MachineStewartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_device.Ok()) << m_device.Why(); }

  // A model on the device whose cylinders are replaced by recording meshes and whose
  // crate is empty (or keeps the materials of "crate.x" and draws through a recording
  // mesh), in the neutral pose.
  std::unique_ptr<MachineStewart> RecordingModel(bool withCrate = false) {
    auto model = std::make_unique<MachineStewart>(m_device.Device());
    model->m_rodMesh->Release();
    model->m_rodMesh = &m_rod;
    model->m_discMesh->Release();
    model->m_discMesh = &m_disc;
    if (withCrate && model->m_crate.m_mesh) {
      model->m_crate.m_mesh->Release();
      model->m_crate.m_mesh = &m_crateMesh;
    } else {
      model->m_crate.Destroy();
    }
    MapWireJoints(kNeutralWireJoints, model->m_heightOffset, model->m_actuators,
                  &model->m_platformYaw);
    return model;
  }

  TestDevice m_device{320, 200};
  CallLog m_log;
  FakeMesh m_rod{m_log};
  FakeMesh m_disc{m_log};
  FakeMesh m_crateMesh{m_log};
};

TEST_F(MachineStewartTest, BuildsItsMeshesAndKeepsTheLoadedCrate) {
  MachineStewart model(m_device.Device());
  ASSERT_NE(model.m_rodMesh, nullptr);
  ASSERT_NE(model.m_discMesh, nullptr);
  // Wine's D3DX cannot tessellate; the crate as loaded is drawn.
  ASSERT_NE(model.m_crate.m_mesh, nullptr);
  EXPECT_GT(model.m_crate.m_materialCount, 0u);
  EXPECT_NEAR(model.m_heightOffset, 1.0f, 0);
  EXPECT_EQ(model.m_platformYaw, 0);
  for (const ActuatorJoints& a : model.m_actuators) EXPECT_EQ(a.tip.y, 0);

  // The rod: radius 0.04 and length 1 along z.
  D3DXVECTOR3 centre, low, high;
  float radius = 0;
  void* vertices = nullptr;
  ASSERT_EQ(model.m_rodMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices), S_OK);
  D3DXComputeBoundingBox(static_cast<D3DXVECTOR3*>(vertices), model.m_rodMesh->GetNumVertices(),
                         model.m_rodMesh->GetNumBytesPerVertex(), &low, &high);
  D3DXComputeBoundingSphere(static_cast<D3DXVECTOR3*>(vertices), model.m_rodMesh->GetNumVertices(),
                            model.m_rodMesh->GetNumBytesPerVertex(), &centre, &radius);
  model.m_rodMesh->UnlockVertexBuffer();
  EXPECT_NEAR(high.x, 0.04f, 1e-5f);
  EXPECT_NEAR(low.z, -0.5f, 1e-5f);
  EXPECT_NEAR(high.z, 0.5f, 1e-5f);
}

TEST_F(MachineStewartTest, SmoothingKeepsTheLoadedMeshUnlessTessellationGivesOne) {
  struct Case {
    const char* name;
    bool tessellates;
  } cases[] = {{"tessellation fails, as in Wine", false}, {"tessellation succeeds", true}};
  for (const Case& c : cases) {
    static ID3DXMesh* s_result;
    s_result = nullptr;
    if (c.tessellates) {
      ASSERT_EQ(D3DXCreateBox(m_device.Device(), 1, 1, 1, &s_result, nullptr), S_OK);
    }
    ScopedSeam<D3DXTessellateNPatchesFn> seam(
        g_d3dxTessellateNPatches,
        [](ID3DXMesh*, const DWORD*, FLOAT, BOOL, ID3DXMesh** out, ID3DXBuffer**) -> HRESULT {
          if (!s_result) return E_NOTIMPL;
          *out = s_result;
          return S_OK;
        });
    CDXFileMesh mesh;
    ASSERT_EQ(D3DXCreateSphere(m_device.Device(), 1, 8, 8, &mesh.m_mesh, nullptr), S_OK);
    ID3DXMesh* loaded = mesh.m_mesh;
    loaded->AddRef();

    SmoothMesh(&mesh, 8.0f);
    if (c.tessellates) {
      EXPECT_EQ(mesh.m_mesh, s_result) << c.name;
      EXPECT_EQ(loaded->Release(), 0u) << c.name << ": the loaded mesh was not released";
    } else {
      EXPECT_EQ(mesh.m_mesh, loaded) << c.name;
      EXPECT_EQ(loaded->Release(), 1u) << c.name;
    }
    mesh.Destroy();
  }
}

TEST_F(MachineStewartTest, EachPartWithItsMaterial) {
  auto model = RecordingModel(true);
  const CDXFileMesh& crate = model->m_crate;
  ASSERT_EQ(crate.m_mesh, &m_crateMesh) << "crate.x was not loaded";
  ASSERT_EQ(crate.m_materialCount, 1u);
  const D3DMATERIAL9& boards = crate.m_materials[0];
  ASSERT_EQ(boards.Diffuse.a, 1.0f) << "an opaque crate";
  ASSERT_GT(boards.Power, 0.0f) << "a material whose power a wrong draw would set";
  ParameterEffect effect(m_log, SceneParameterNames());
  model->Render(&effect);

  // Rod and body of six actuators, then the platform disc, the crate and the base disc.
  EXPECT_EQ(Count(m_log, "DrawSubset 0"), 15) << ::testing::PrintToString(m_log);
  ASSERT_EQ(effect.worlds.size(), 15u);
  const std::vector<std::string> firstActuator(m_log.begin(), m_log.begin() + 24);
  const std::vector<std::string> expected = {
      "GetVector g_matDiffuse", "GetVector g_matSpecular", "GetFloat g_matPower",
      "SetMatrix g_mWorld", "Begin 0", "BeginPass 0", "SetVector g_matDiffuse 1 1 1 1",
      "SetVector g_matSpecular 10 10 10 1", "SetFloat g_matPower 40", "CommitChanges",
      "DrawSubset 0", "EndPass", "End", "SetMatrix g_mWorld", "Begin 0", "BeginPass 0",
      "SetVector g_matDiffuse 0.2 0.2 0.2 1", "SetVector g_matSpecular 1 1 1.2 1",
      "SetFloat g_matPower 40", "CommitChanges", "DrawSubset 0", "EndPass", "End",
      // the values before the actuator come back
      "SetVector g_matDiffuse 0 0 0 0"};
  EXPECT_EQ(firstActuator, expected);

  const auto platform =
      std::find(m_log.begin(), m_log.end(), "SetVector g_matDiffuse 0.8 0.8 1.2 1");
  ASSERT_NE(platform, m_log.end());
  const std::vector<std::string> rest(platform, m_log.end());
  char boardsDiffuse[96];
  std::snprintf(boardsDiffuse, sizeof boardsDiffuse, "SetVector g_matDiffuse %g %g %g %g",
                boards.Diffuse.r, boards.Diffuse.g, boards.Diffuse.b, boards.Diffuse.a);
  const std::vector<std::string> expectedRest = {
      "SetVector g_matDiffuse 0.8 0.8 1.2 1", "SetVector g_matSpecular 1 1 1.2 1",
      "SetFloat g_matPower 40", "CommitChanges", "DrawSubset 0", "EndPass", "End",
      // the crate sets its texture and diffuse colour, never the specular or the power:
      // those stay as the platform disc left them
      "SetMatrix g_mWorld", "Begin 0", "BeginPass 0",
      "SetTexture g_txScene " + TextureLabel(crate.m_materialTextures[0]), boardsDiffuse,
      "CommitChanges", "DrawSubset 0", "EndPass", "End",
      // the base disc sets the diffuse colour only
      "SetMatrix g_mWorld", "Begin 0", "BeginPass 0", "SetVector g_matDiffuse 0.4 0.4 0.4 1",
      "CommitChanges", "DrawSubset 0", "EndPass", "End", "SetVector g_matDiffuse 0 0 0 0"};
  EXPECT_EQ(rest, expectedRest);
}

TEST_F(MachineStewartTest, RodAndBodyJoinTheirJoints) {
  struct Case {
    const char* name;
    ActuatorJoints joints;
    Float3 bodyDirection;  // unit direction from the base joint
  } cases[] = {
      {"neutral B0", {{0.529919f, 0, 0.848048f}, {0.999391f, 1, 0.034899f}}, {}},
      {"along +x", {{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}},
      {"along -z, raised", {{1, 0.5f, 1}, {1, 0.5f, -2}}, {0, 0, -1}},
      {"steep along -x", {{0, 0, 0}, {-1, 3, 0}}, {}},
      {"straight up", {{0.2f, 0, 0.2f}, {0.2f, 1.5f, 0.2f}}, {0, 1, 0}},
      // the rod collapses; the body lies along +x
      {"coinciding joints", {{0.3f, 0.1f, -0.2f}, {0.3f, 0.1f, -0.2f}}, {1, 0, 0}},
  };
  for (Case& c : cases) {
    auto model = RecordingModel();
    ParameterEffect effect(m_log, SceneParameterNames());
    model->DrawActuator(&effect, c.joints);
    ASSERT_EQ(effect.worlds.size(), 2u) << c.name;
    const Float3 b = c.joints.base, t = c.joints.tip;
    Float3 u = c.bodyDirection;
    const float length = std::sqrt((t.x - b.x) * (t.x - b.x) + (t.y - b.y) * (t.y - b.y) +
                                   (t.z - b.z) * (t.z - b.z));
    if (u.x == 0 && u.y == 0 && u.z == 0)
      u = {(t.x - b.x) / length, (t.y - b.y) / length, (t.z - b.z) / length};
    const D3DXMATRIX& rod = effect.worlds[0];
    const D3DXMATRIX& body = effect.worlds[1];
    ExpectNear(Apply(rod, 0, 0, -0.5f), b, std::string(c.name) + ": rod at the base joint");
    ExpectNear(Apply(rod, 0, 0, 0.5f), t, std::string(c.name) + ": rod at the platform joint");
    ExpectNear(Apply(body, 0, 0, -0.5f), {b.x + 0.25f * u.x, b.y + 0.25f * u.y, b.z + 0.25f * u.z},
               std::string(c.name) + ": body starts 0.25 along");
    ExpectNear(Apply(body, 0, 0, 0.5f), {b.x + 0.75f * u.x, b.y + 0.75f * u.y, b.z + 0.75f * u.z},
               std::string(c.name) + ": body ends 0.75 along");
    // The body is twice the rod's thickness: 0.08.
    const D3DXVECTOR3 side = Apply(body, 0.04f, 0, 0) - Apply(body, 0, 0, 0);
    EXPECT_NEAR(D3DXVec3Length(&side), 0.08f, 1e-5f) << c.name;
  }
}

TEST_F(MachineStewartTest, TheYawTurnsTheDiscAndNotTheCrate) {
  auto model = RecordingModel();
  char crate[MAX_PATH] = {};
  ASSERT_EQ(FindMediaFolder(crate, "crate.x"), S_OK);
  strcat(crate, "crate.x");
  ASSERT_EQ(model->m_crate.Create(m_device.Device(), crate), S_OK);
  const Float3 centre = {0, 1, 0};
  for (float yaw : {0.0f, 0.5236f, -1.2f}) {
    model->m_platformYaw = yaw;
    ParameterEffect effect(m_log, SceneParameterNames());
    model->DrawPlatform(&effect);
    ASSERT_EQ(effect.worlds.size(), 3u) << yaw;  // disc, crate, base
    const D3DXMATRIX &disc = effect.worlds[0], &crate = effect.worlds[1], &base = effect.worlds[2];

    ExpectNear(Apply(disc, 0, 0, 0), centre, "disc centre");
    // The disc's axis stands upright; its radius is 1.5 and turns with the yaw
    // (D3DX's yaw turns +x towards -z).
    ExpectNear(Apply(disc, 0, 0, 1) - Apply(disc, 0, 0, 0), {0, 1, 0}, "disc axis", kLevelTilt);
    ExpectNear(Apply(disc, 1, 0, 0) - Apply(disc, 0, 0, 0),
               {1.5f * std::cos(yaw), 0, -1.5f * std::sin(yaw)}, "disc turned by the yaw",
               1.5f * kLevelTilt);
    // The crate stands on the disc's top face at its model size, facing +x whatever the yaw.
    ExpectNear(Apply(crate, 0, 0, 0), {0, 1.05f, 0}, "crate on the disc");
    ExpectNear(Apply(crate, 1, 0, 0) - Apply(crate, 0, 0, 0), {1, 0, 0}, "crate heading",
               kLevelTilt);
    // The base disc lies on the floor at the origin, radius 1.2.
    ExpectNear(Apply(base, 0, 0, 0), {0, 0, 0}, "base centre");
    ExpectNear(Apply(base, 1, 0, 0), {1.2f, 0, 0}, "base radius");
    EXPECT_NEAR(std::fabs(Apply(base, 0, 0, 1).y), 1.0f, 1e-3f) << "base axis upright";

    // The derived pose is kept for the overlay.
    EXPECT_NEAR(model->m_platformPosition.y, 1.0f, 1e-6f);
    EXPECT_NEAR(model->m_platformNormal.y, 0.8660f, 1e-4f);
    EXPECT_NEAR(model->m_platformPitch, -0.0008f, 1e-4f);
    EXPECT_NEAR(model->m_platformRoll, 0.0008f, 1e-4f);
  }
}

TEST_F(MachineStewartTest, WithoutSomeParametersOrMeshesTheRestIsDrawn) {
  struct Case {
    const char* name;
    std::set<std::string> parameters;
    bool rod, disc;
    long draws, floats;
  } cases[] = {
      {"no g_matPower",
       {"g_mWorld", "g_matDiffuse", "g_matSpecular", "g_txScene"},
       true,
       true,
       14,
       0},
      {"no parameters at all", {}, true, true, 14, 0},
      {"no rod mesh", SceneParameterNames(), false, true, 2, 6 + 1},
      {"no disc mesh", SceneParameterNames(), true, false, 12, 12 + 6},
  };
  for (const Case& c : cases) {
    m_log.clear();
    auto model = RecordingModel();
    if (!c.rod) model->m_rodMesh = nullptr;
    if (!c.disc) model->m_discMesh = nullptr;
    ParameterEffect effect(m_log, c.parameters);
    model->Render(&effect);
    EXPECT_EQ(Count(m_log, "DrawSubset 0"), c.draws) << c.name;
    const long floats = std::count_if(m_log.begin(), m_log.end(), [](const std::string& e) {
      return e.rfind("SetFloat", 0) == 0;
    });
    EXPECT_EQ(floats, c.floats) << c.name;
    // The pose is derived whatever was drawn.
    EXPECT_NEAR(model->m_platformPosition.y, 1.0f, 1e-6f) << c.name;
  }
}

}  // namespace
