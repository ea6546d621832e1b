// RunProfileTask: see RunProfileTask.h.
#include "RunProfileTask.h"

#include "MotionProfile.h"
#include "VXCLink.h"

#include <string>

RunProfileTask::RunProfileTask() { CreateOrReport(L"RunProfileTask() - Create() failed."); }

RunProfileTask::~RunProfileTask() { StopForDestruction(); }

int32_t RunProfileTask::Tick() {
  CCVNCriticalSection work(&m_workLock);
  // The dialog hands over both before it starts the task; without them there is
  // nothing to send.
  if (!m_link || !m_profile) return 0;
  IVXCLink* link = m_link->Link();
  const int32_t file = PlatformFile(m_controllerType);

  VARIANT_BOOL ready = VARIANT_FALSE;
  HRESULT hr = link->ReadFlag(file, ELEM_SYNC, 0, &ready);
  if (FAILED(hr) || ready == VARIANT_FALSE) return 0;

  const std::vector<ProfileSample>& samples = m_profile->m_samples;
  const uint32_t count = static_cast<uint32_t>(samples.size());
  if (m_sampleIndex >= count) m_sampleIndex = 0;
  if (count == 0) return 0;

  // Index, count, pose, then the command value: the controller takes the point on
  // the last write. Results are ignored; a failed write still moves the index on.
  const ProfileSample& sample = samples[m_sampleIndex];
  const float pose[6] = {sample.x, sample.y, sample.z, sample.yaw, sample.pitch, sample.roll};
  WriteOneInt(link, file, ELEM_SAMPLE_INDEX, static_cast<int32_t>(m_sampleIndex));
  WriteOneInt(link, file, ELEM_SAMPLE_COUNT, static_cast<int32_t>(count));
  m_link->WriteFloats(file, pose);
  WriteOneInt(link, file, ELEM_SYNC, SYNC_NEW_POINT);

  ++m_sampleIndex;
  ResetEvent(m_wakeEvent);
  return 0;
}
