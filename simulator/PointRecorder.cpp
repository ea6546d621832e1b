// The simulator's point record: see PointRecorder.h.
#include "PointRecorder.h"

#include "LinkProtocol.h"

#include <cerrno>
#include <cstring>

std::string FormatPointRecord(const PointRecord& record) {
  // Room for the six leading fields; snprintf would cut a longer text rather than write past the
  // end.
  char head[160];
  std::snprintf(head, sizeof head, "%llu %.3f %s %d %d %d",
                static_cast<unsigned long long>(record.number), record.timeMs,
                FormatLinkAddress(record.address).c_str(), record.file, record.index, record.count);
  std::string line = head;
  for (float value : record.pose) {
    char number[32];
    // Nine significant digits are enough to read the same float back, and %g drops trailing zeros,
    // so 0.25 stays "0.25".
    std::snprintf(number, sizeof number, " %.9g", value);
    line += number;
  }
  line += ' ';
  for (size_t i = 0; i < record.writes.size(); ++i) {
    if (i > 0) line += ',';
    line += std::to_string(record.writes[i]);
  }
  // The dash stands in for an empty list, so a line has 13 fields whether or not there were
  // writes.
  if (record.writes.empty()) line += '-';
  return line;
}

// Either file may never have been opened, and fclose must not be given a null pointer.
PointRecorder::~PointRecorder() {
  if (m_file) std::fclose(m_file);
  if (m_reads) std::fclose(m_reads);
}

bool PointRecorder::Open(const std::string& path, std::string* error) {
  m_file = std::fopen(path.c_str(), "w");
  if (!m_file) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::fputs("# n time_ms address file index count x y z yaw pitch roll writes\n", m_file);
  std::fflush(m_file);
  return true;
}

void PointRecorder::Record(const PointRecord& record) {
  if (!m_file) return;
  std::fputs(FormatPointRecord(record).c_str(), m_file);
  std::fputc('\n', m_file);
  std::fflush(m_file);
}

// Independent of Open: either record can be kept without the other, since each has its own file
// pointer.
bool PointRecorder::OpenReads(const std::string& path, std::string* error) {
  m_reads = std::fopen(path.c_str(), "w");
  if (!m_reads) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::fputs("# time_ms address file element count\n", m_reads);
  std::fflush(m_reads);
  return true;
}

void PointRecorder::RecordRead(double timeMs, uint32_t address, int32_t file, int32_t element,
                               int32_t count) {
  // Lets callers report reads without checking whether this record was asked for.
  if (!m_reads) return;
  std::fprintf(m_reads, "%.3f %s %d %d %d\n", timeMs, FormatLinkAddress(address).c_str(), file,
               element, count);
  std::fflush(m_reads);
}
