// MachineStewart: the six-actuator platform that the viewer draws in its room. The
// frame step writes its joint table and yaw every frame; Render derives the platform
// pose from the joints and draws the actuators, the platform disc with the payload
// crate, and the base disc. UI thread only. Made by OnCreateDevice with each device
// and deleted by OnDestroyDevice: its meshes belong to that device.
#pragma once

#include <d3dx9.h>

#include "CDXFileMesh.h"
#include "IMachine.h"
#include "PlatformGeometry.h"
#include "WireJoints.h"

class MachineStewart : public IMachine {
 public:
  // Makes the two cylinder meshes and loads "crate.x" from the media folder. A mesh
  // that cannot be made stays null and its parts are not drawn; a crate that is not
  // found or does not load stays empty.
  explicit MachineStewart(IDirect3DDevice9* device);
  virtual ~MachineStewart();

  void Update(float elapsedSeconds) override;
  void Render(ID3DXEffect* effect) override;

  void DrawActuator(ID3DXEffect* effect, const ActuatorJoints& joints);
  // Derives the platform pose into the members, then draws the platform disc, the
  // crate and the base disc.
  void DrawPlatform(ID3DXEffect* effect);

  ActuatorJoints m_actuators[kActuatorCount];  // B0, B1, D0, D1, F0, F1; written by the frame step
  ID3DXMesh* m_rodMesh;                        // owned: radius 0.04, length 1, along z
  ID3DXMesh* m_discMesh;                       // owned: radius 1, thickness 0.1, along z
  CDXFileMesh m_crate;                         // the payload, drawn at its model size
  Float3 m_platformPosition;                   // derived by DrawPlatform
  Float3 m_platformNormal;                     // derived by DrawPlatform, not normalised
  float m_platformYaw;                         // radians; written by the frame step
  float m_platformPitch;                       // radians; derived by DrawPlatform
  float m_platformRoll;                        // radians; derived by DrawPlatform
  float m_heightOffset;                        // the platform joints' zero above the floor

  MachineStewart(const MachineStewart&) = delete;
  MachineStewart& operator=(const MachineStewart&) = delete;
};
