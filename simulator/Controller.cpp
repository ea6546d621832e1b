// One simulated motion controller: see Controller.h.
#include "Controller.h"

namespace {

// Both ends are exclusive: the base joints fill cells 34 to 45 and the tips 47 to 64, so cell 46
// between them stays writable.
constexpr int32_t kBaseEnd = ELEM_BASE_JOINTS + 12;
constexpr int32_t kTipEnd = ELEM_TIP_JOINTS + 18;
constexpr size_t kMaxWritesPerPoint = 64;  // the record keeps the first ones

bool Computed(int32_t element) {
  return (element >= ELEM_BASE_JOINTS && element < kBaseEnd) ||
         (element >= ELEM_TIP_JOINTS && element < kTipEnd);
}

}  // namespace

Controller::Controller(const ControllerConfig& config, PointRecorder* recorder)
    : m_config(config), m_recorder(recorder) {
  // The cells start at zero, so this derives the joints of the zero pose; without it they would
  // read 0 until the first point.
  UpdateJoints();
}

LinkMessage Controller::Handle(const LinkMessage& request, double nowMs) {
  LinkMessage reply;
  reply.op = request.op;
  reply.id = request.id;
  reply.file = request.file;
  reply.element = request.element;
  reply.count = request.count;
  // The range check and the write loop use count and words as they come, so this test has to run
  // before them.
  if (!LinkRequestIsWellFormed(request)) {
    reply.status = LINK_STATUS_BAD_REQUEST;
    return reply;
  }
  if (request.op == LINK_OP_HELLO) return reply;
  reply.status = CheckRange(request);
  if (reply.status != LINK_STATUS_OK) return reply;

  if (request.op == LINK_OP_READ) {
    if (m_recorder)
      m_recorder->RecordRead(nowMs, m_config.ipAddress, request.file, request.element,
                             request.count);
    for (int32_t i = 0; i < request.count; ++i) {
      reply.words.push_back(ReadCell(request.element + i, nowMs));
    }
  } else {
    // One entry per request, not per cell. It is added before the cells are written, so the write
    // that triggers a point is part of that point's record.
    if (m_writes.size() < kMaxWritesPerPoint) m_writes.push_back(request.element);
    // Cells go in ascending order: seven words from element 0 fill the pending pose before cell 6
    // takes it.
    for (int32_t i = 0; i < request.count; ++i) {
      WriteCell(request.element + i, request.words[i], nowMs);
    }
  }
  return reply;
}

uint16_t Controller::CheckRange(const LinkMessage& request) const {
  if (request.file != PlatformFile()) return LINK_STATUS_BAD_FILE;
  // Subtracting count from the limit avoids the overflow that element + count could have; with
  // count 4 the last valid start is 252.
  if (request.element < 0 || request.element > CONTROLLER_FILE_CELLS - request.count) {
    return LINK_STATUS_BAD_ELEMENT;
  }
  if (request.op == LINK_OP_WRITE) {
    // The whole span is checked before anything is stored, so a write of cells 33 and 34 is
    // refused and 33 keeps its value.
    for (int32_t i = 0; i < request.count; ++i) {
      if (Computed(request.element + i)) return LINK_STATUS_READ_ONLY;
    }
  }
  return LINK_STATUS_OK;
}

uint32_t Controller::ReadCell(int32_t element, double nowMs) const {
  if (element == ELEM_SYNC) return Ready(nowMs) ? 1 : 0;
  return m_cells[static_cast<size_t>(element)];
}

void Controller::WriteCell(int32_t element, uint32_t value, double nowMs) {
  if (element >= ELEM_POSE && element < ELEM_POSE + 6) {
    m_pendingPose[static_cast<size_t>(element - ELEM_POSE)] = WordToFloat(value);
  } else if (element == ELEM_SYNC) {
    if (value == SYNC_NEW_POINT) TakePoint(nowMs);
  } else {
    m_cells[static_cast<size_t>(element)] = value;
  }
}

void Controller::TakePoint(double nowMs) {
  // UpdateJoints reads the pose from the cells, so this copy comes first. The pending pose is not
  // cleared: components not written again carry over to the next point.
  for (int i = 0; i < 6; ++i)
    m_cells[static_cast<size_t>(ELEM_POSE + i)] = FloatToWord(m_pendingPose[i]);
  UpdateJoints();
  m_readyAtMs = nowMs + m_config.readyMs;

  PointRecord record;
  record.number = m_points++;
  record.timeMs = nowMs;
  record.address = m_config.ipAddress;
  record.file = PlatformFile();
  record.index = static_cast<int32_t>(m_cells[ELEM_SAMPLE_INDEX]);
  record.count = static_cast<int32_t>(m_cells[ELEM_SAMPLE_COUNT]);
  for (int i = 0; i < 6; ++i) record.pose[i] = m_pendingPose[i];
  // The swap leaves m_writes empty for the next point, with or without a recorder.
  record.writes.swap(m_writes);
  if (m_recorder) m_recorder->Record(record);
}

void Controller::UpdateJoints() {
  PlatformPose pose;
  pose.x = WordToFloat(m_cells[ELEM_POSE + 0]);
  pose.y = WordToFloat(m_cells[ELEM_POSE + 1]);
  pose.z = WordToFloat(m_cells[ELEM_POSE + 2]);
  pose.yaw = WordToFloat(m_cells[ELEM_POSE + 3]);
  pose.pitch = WordToFloat(m_cells[ELEM_POSE + 4]);
  pose.roll = WordToFloat(m_cells[ELEM_POSE + 5]);
  const PlatformJoints joints = SolveJoints(m_geometry, pose);
  float base[12], tip[18];
  WireBaseJoints(joints, base);
  WireTipJoints(m_geometry, joints, tip);
  for (int i = 0; i < 12; ++i)
    m_cells[static_cast<size_t>(ELEM_BASE_JOINTS + i)] = FloatToWord(base[i]);
  for (int i = 0; i < 18; ++i)
    m_cells[static_cast<size_t>(ELEM_TIP_JOINTS + i)] = FloatToWord(tip[i]);
}
