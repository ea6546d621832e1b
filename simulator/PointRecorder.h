// The simulator's record of every point a controller takes: one text line per point,
// flushed at once so the record is complete up to the last point even when the
// simulator is killed; and, in a file of its own, of every read a controller answers.
// Owned by main, shared by the controllers (socket loop thread).
//
// Line format (blank-separated; lines starting with '#' are comments):
//   <n> <time_ms> <address> <file> <index> <count> <x> <y> <z> <yaw> <pitch> <roll> <writes>
//   n        the controller's point number, from 0
//   time_ms  receive time of the command value 2, ms since the simulator started
//   address  the controller's IPv4 address; file: its platform file
//   index, count   ELEM_SAMPLE_INDEX and ELEM_SAMPLE_COUNT as held when the point was taken
//   x .. roll      the pose taken (metres, degrees)
//   writes   the start elements of the writes since the previous point, in order,
//            comma-separated, ending with 6 (e.g. 138,139,0,6)
//
// Read record line format: <time_ms> <address> <file> <element> <count>, the receive
// time and the controller's address as above, then the read's file, first element and
// count (for example "812.406 10.213.1.11 1024 34 12").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PointRecord {
  uint64_t number = 0;
  double timeMs = 0;
  uint32_t address = 0;  // host order
  int32_t file = 0;
  int32_t index = 0;
  int32_t count = 0;
  float pose[6] = {};
  std::vector<int32_t> writes;
};

std::string FormatPointRecord(const PointRecord& record);

class PointRecorder {
 public:
  PointRecorder() = default;
  ~PointRecorder();
  bool Open(const std::string& path, std::string* error);       // truncates; writes the header
  void Record(const PointRecord& record);                       // no-op when not open
  bool OpenReads(const std::string& path, std::string* error);  // the read record
  // One read answered; no-op when the read record is not open.
  void RecordRead(double timeMs, uint32_t address, int32_t file, int32_t element, int32_t count);

  PointRecorder(const PointRecorder&) = delete;
  PointRecorder& operator=(const PointRecorder&) = delete;

 private:
  FILE* m_file = nullptr;
  FILE* m_reads = nullptr;
};
