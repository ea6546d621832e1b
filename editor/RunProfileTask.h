// RunProfileTask: the editor's worker that streams the profile's trajectory to the
// controller, one point per tick whenever the controller reads as ready, in a loop.
// Embedded in the main dialog, which sets m_profile, m_link and m_controllerType
// only while the task is suspended or not yet started; Tick runs on the task's thread.
#pragma once

#include "ControllerTypes.h"
#include "Thread.h"

#include <cstdint>

class CVXCLink;
class MotionProfile;

class RunProfileTask : public CTaskThread {
 public:
  RunProfileTask();
  ~RunProfileTask() override;

  int32_t Tick() override;  // always 0

  // m_listeners (CTaskThread): nothing in the editor registers.
  CVXCLink* m_link = nullptr;  // the dialog's link, not owned
  ControllerType m_controllerType = CONTROLLER_TYPE_UNKNOWN;
  MotionProfile* m_profile = nullptr;  // the dialog's profile, not owned
  uint32_t m_sampleIndex = 0;          // next sample to send; only wrapped, never reset
};
