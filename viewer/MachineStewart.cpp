// MachineStewart (MachineStewart.h): the drawing of the platform model. The geometry
// comes from PlatformGeometry; here it becomes world matrices for D3DX's cylinders
// (around z, centred at the origin) and the crate. Row vectors: in A * B, A applies first.
#include "MachineStewart.h"

#include <cstring>

#include "MediaFolder.h"
#include "MeshSmoothing.h"
#include "WinHandles.h"

namespace {

// The effect's parameters as the model sets them; a name the effect does not declare
// gives a null handle, and every set through a null handle is skipped.
struct ModelParameters {
  explicit ModelParameters(ID3DXEffect* effect)
      : world(effect->GetParameterByName(nullptr, "g_mWorld")),
        diffuse(effect->GetParameterByName(nullptr, "g_matDiffuse")),
        specular(effect->GetParameterByName(nullptr, "g_matSpecular")),
        texture(effect->GetParameterByName(nullptr, "g_txScene")),
        power(effect->GetParameterByName(nullptr, "g_matPower")) {}
  D3DXHANDLE world, diffuse, specular, texture, power;
};

// One mesh's look: the values set in each pass; a null vector or power is left alone.
struct Material {
  const D3DXVECTOR4* diffuse;
  const D3DXVECTOR4* specular;
  const float* power;
};

const D3DXVECTOR4 kRodDiffuse(1, 1, 1, 1), kRodSpecular(10, 10, 10, 1);
const D3DXVECTOR4 kBodyDiffuse(0.2f, 0.2f, 0.2f, 1), kSheen(1, 1, 1.2f, 1);
const D3DXVECTOR4 kPlatformDiffuse(0.8f, 0.8f, 1.2f, 1), kBaseDiffuse(0.4f, 0.4f, 0.4f, 1);
const float kPower = 40;

void SetWorld(ID3DXEffect* effect, const ModelParameters& p, const D3DXMATRIX& world) {
  if (p.world) effect->SetMatrix(p.world, &world);
}

// Every pass of the effect's technique: the material, then the mesh's one subset.
void DrawMesh(ID3DXEffect* effect, const ModelParameters& p, ID3DXMesh* mesh,
              const Material& material) {
  UINT passes = 0;
  if (FAILED(effect->Begin(&passes, 0))) return;
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    if (p.diffuse && material.diffuse) effect->SetVector(p.diffuse, material.diffuse);
    if (p.specular && material.specular) effect->SetVector(p.specular, material.specular);
    if (p.power && material.power) effect->SetFloat(p.power, *material.power);
    effect->CommitChanges();
    mesh->DrawSubset(0);
    effect->EndPass();
  }
  effect->End();
}

D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixScaling(&m, x, y, z);
}
D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX YawPitchRoll(float yaw, float pitch, float roll) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
}

}  // namespace

MachineStewart::MachineStewart(IDirect3DDevice9* device)
    : m_actuators(),
      m_rodMesh(nullptr),
      m_discMesh(nullptr),
      m_platformPosition(),
      m_platformNormal(),
      m_platformYaw(0),
      m_platformPitch(0),
      m_platformRoll(0),
      m_heightOffset(kPlatformHeightOffset) {
  if (FAILED(D3DXCreateCylinder(device, 0.04f, 0.04f, 1.0f, 32, 32, &m_rodMesh, nullptr)))
    m_rodMesh = nullptr;
  if (FAILED(D3DXCreateCylinder(device, 1.0f, 1.0f, 0.1f, 64, 8, &m_discMesh, nullptr)))
    m_discMesh = nullptr;

  char path[MAX_PATH] = {};
  if (FAILED(FindMediaFolder(path, "crate.x"))) return;
  strncat(path, "crate.x", sizeof path - strlen(path) - 1);
  if (SUCCEEDED(m_crate.Create(device, path))) SmoothMesh(&m_crate, 8.0f);
}

MachineStewart::~MachineStewart() {
  ReleaseAndClear(m_discMesh);
  ReleaseAndClear(m_rodMesh);
  m_crate.Destroy();
}

void MachineStewart::Update(float /*elapsedSeconds*/) {}

void MachineStewart::Render(ID3DXEffect* effect) {
  for (const ActuatorJoints& joints : m_actuators) DrawActuator(effect, joints);
  DrawPlatform(effect);
}

void MachineStewart::DrawActuator(ID3DXEffect* effect, const ActuatorJoints& joints) {
  const ModelParameters p(effect);
  D3DXVECTOR4 savedDiffuse(0, 0, 0, 0), savedSpecular(0, 0, 0, 0);
  float savedPower = 0;
  if (p.diffuse) effect->GetVector(p.diffuse, &savedDiffuse);
  if (p.specular) effect->GetVector(p.specular, &savedSpecular);
  if (p.power) effect->GetFloat(p.power, &savedPower);

  // The axis turned onto the actuator's direction and started at the base joint.
  const ActuatorGeometry g = ComputeActuatorGeometry(joints);
  const D3DXMATRIX place = YawPitchRoll(float(g.heading), float(-g.elevation), 0) *
                           Translation(joints.base.x, joints.base.y, joints.base.z);

  if (m_rodMesh) {
    // The rod from 0 to L along the axis: it joins the two joints.
    SetWorld(effect, p, Scaling(1, 1, g.length) * Translation(0, 0, g.length * 0.5f) * place);
    DrawMesh(effect, p, m_rodMesh, {&kRodDiffuse, &kRodSpecular, &kPower});
    // The body: a sleeve twice as thick from 0.25 to 0.75 along the axis, whatever L.
    SetWorld(effect, p, Scaling(2, 2, 0.5f) * Translation(0, 0, 0.5f) * place);
    DrawMesh(effect, p, m_rodMesh, {&kBodyDiffuse, &kSheen, &kPower});
  }

  if (p.diffuse) effect->SetVector(p.diffuse, &savedDiffuse);
  if (p.specular) effect->SetVector(p.specular, &savedSpecular);
  if (p.power) effect->SetFloat(p.power, savedPower);
}

void MachineStewart::DrawPlatform(ID3DXEffect* effect) {
  const ModelParameters p(effect);
  D3DXVECTOR4 savedDiffuse(0, 0, 0, 0);
  if (p.diffuse) effect->GetVector(p.diffuse, &savedDiffuse);

  const PlatformPose pose = ComputePlatformPose(m_actuators);
  m_platformPosition = pose.position;
  m_platformNormal = pose.normal;
  m_platformPitch = pose.pitch;
  m_platformRoll = pose.roll;
  const Float3& at = m_platformPosition;
  const D3DXMATRIX tilt = YawPitchRoll(0, m_platformPitch, m_platformRoll);

  if (m_discMesh) {
    // The disc's axis stood upright (three quarters of a turn about x), turned by
    // the yaw, tilted, and moved to the platform centre.
    D3DXMATRIX upright, yaw;
    D3DXMatrixRotationX(&upright, 4.712389f);
    D3DXMatrixRotationY(&yaw, m_platformYaw);
    SetWorld(effect, p,
             Scaling(1.5f, 1.5f, 1) * upright * yaw * tilt * Translation(at.x, at.y, at.z));
    DrawMesh(effect, p, m_discMesh, {&kPlatformDiffuse, &kSheen, &kPower});
  }

  // The crate on the disc's top face: tilted with the platform, not turned by the
  // yaw; its own materials give its texture and colour.
  if (m_crate.m_mesh) {
    SetWorld(effect, p, tilt * Translation(at.x, at.y + 0.05f, at.z));
    m_crate.Render(effect, p.texture, p.diffuse, nullptr, nullptr);
  }

  if (m_discMesh) {
    // The base disc lying on the floor at the origin.
    SetWorld(effect, p, Scaling(1.2f, 1.2f, 1) * YawPitchRoll(0, 1.57f, 0));
    DrawMesh(effect, p, m_discMesh, {&kBaseDiffuse, nullptr, nullptr});
  }

  if (p.diffuse) effect->SetVector(p.diffuse, &savedDiffuse);
}
