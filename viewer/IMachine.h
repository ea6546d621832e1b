// IMachine: a machine model that the viewer draws without knowing its kind. The frame
// step updates it and the scene draws it, once a frame on the UI thread; its owner
// (the scene's device callbacks) deletes it as the concrete type, never through here.
#pragma once

#include <d3dx9.h>

class IMachine {
 public:
  // Once a frame, after the frame step has written the model's state.
  virtual void Update(float elapsedSeconds) = 0;
  // Draws the model with this effect, inside the frame's scene.
  virtual void Render(ID3DXEffect* effect) = 0;

 protected:
  ~IMachine() = default;
};
