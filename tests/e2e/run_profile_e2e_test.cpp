// RunProfileTask end to end: the editor's streaming task, CVXCLink made by CreateLink
// through the registered VXCLink.dll, and the simulator (started by with_simulator.sh
// with the controllers named below), whose record of points is checked here.
// COM is initialised on the test thread only, as on the editor's UI thread; the
// task's thread calls the link without it.
#include <windows.h>

#include "ControllerTypes.h"
#include "MotionProfile.h"
#include "RunProfileTask.h"
#include "TestTime.h"
#include "VXCLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Simulated controllers (see the test's registration in tests/e2e/CMakeLists.txt).
const wchar_t kFastA[] = L"127.0.72.1";    // VXC-A, always ready
const wchar_t kFastB[] = L"127.0.72.2";    // VXC-B, always ready
const wchar_t kPacedB1[] = L"127.0.72.3";  // VXC-B, ready 150 ms after a point
const wchar_t kPacedB2[] = L"127.0.72.4";
const wchar_t kDoomed[] = L"127.0.73.1";  // VXC-B, always ready; killed by the test

struct RecordedPoint {
  std::string address;
  int file = 0, index = 0, count = 0;
  float pose[6] = {};
  std::string writes;
};

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// The simulator's record, the points of one controller.
std::vector<RecordedPoint> ReadRecord(const wchar_t* address) {
  std::vector<RecordedPoint> points;
  const char* path = std::getenv("TAVRO_SIM_RECORD");
  if (!path) return points;
  std::ifstream in(path);
  std::string line;
  const std::string wanted = Narrow(address);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RecordedPoint p;
    std::string number, time;
    fields >> number >> time >> p.address >> p.file >> p.index >> p.count;
    for (float& v : p.pose) fields >> v;
    fields >> p.writes;
    if (fields && p.address == wanted) points.push_back(p);
  }
  return points;
}

std::vector<ProfileSample> Samples(int count, float scale) {
  std::vector<ProfileSample> samples;
  for (int i = 0; i < count; ++i) {
    const float v = scale * static_cast<float>(i + 1);
    samples.push_back({v, -v, v / 10, 2 * v, -3 * v, v / 4});
  }
  return samples;
}

class RunProfileE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("TAVRO_SIM_RECORD"), nullptr) << "run through with_simulator.sh";
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    for (CVXCLink* link : m_links) {
      link->Disconnect();
      delete link;
    }
    CoUninitialize();
  }

  CVXCLink* Connect(int32_t linkType, const wchar_t* address) {
    CVXCLink* link = CreateLink(linkType, address);
    EXPECT_NE(link, nullptr);
    if (!link) return nullptr;
    m_links.push_back(link);
    EXPECT_EQ(link->Connect(), S_OK);
    return link;
  }

  // Hands the task what the dialog would (while suspended) and starts it; returns
  // once the controller at `address` has recorded `points` in all, then suspends.
  bool RunUntil(RunProfileTask& task, CVXCLink* link, ControllerType type, MotionProfile* profile,
                const wchar_t* address, size_t points) {
    task.m_profile = profile;
    task.m_link = link;
    task.m_controllerType = type;
    task.Start();
    const bool reached = WaitFor([&] { return ReadRecord(address).size() >= points; }, 10000, 5);
    task.Suspend();
    return reached;
  }

  std::vector<CVXCLink*> m_links;
};

void ExpectPoint(const RecordedPoint& p, int file, int index,
                 const std::vector<ProfileSample>& samples) {
  EXPECT_EQ(p.file, file);
  EXPECT_EQ(p.index, index);
  EXPECT_EQ(p.count, static_cast<int>(samples.size()));
  EXPECT_EQ(p.writes, "138,139,0,6") << "index, count, pose, then 2";
  const ProfileSample& s = samples.at(static_cast<size_t>(index));
  const float expected[6] = {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p.pose[k], expected[k]) << "pose value " << k;
}

TEST_F(RunProfileE2E, StreamsEveryPointInOrderToTheModelsFile) {
  struct Row {
    const char* name;
    int32_t linkType;
    ControllerType controllerType;
    const wchar_t* address;
    int file;
  };
  const Row rows[] = {
      {"VXC-B", LINK_TYPE_VXC_B, CONTROLLER_TYPE_VXC_B, kFastB, PLATFORM_FILE_VXC_B},
      {"VXC-A", LINK_TYPE_VXC_A, CONTROLLER_TYPE_VXC_A, kFastA, PLATFORM_FILE_VXC_A},
      {"unknown type on a VXC-A", LINK_TYPE_VXC_A, CONTROLLER_TYPE_UNKNOWN, kFastA,
       PLATFORM_FILE_VXC_A},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CVXCLink* link = Connect(row.linkType, row.address);
    ASSERT_TRUE(link);
    MotionProfile profile;
    profile.m_samples = Samples(3, 0.01f);
    const size_t before = ReadRecord(row.address).size();
    RunProfileTask task;
    ASSERT_TRUE(RunUntil(task, link, row.controllerType, &profile, row.address, before + 8));
    const std::vector<RecordedPoint> points = ReadRecord(row.address);
    ASSERT_GE(points.size(), before + 8);
    for (size_t i = before; i < points.size(); ++i) {
      SCOPED_TRACE("point " + std::to_string(i - before));
      ExpectPoint(points[i], row.file, static_cast<int>((i - before) % 3), profile.m_samples);
    }
    task.Stop();
  }
}

// The index survives a suspension and a new trajectory; only the wrap brings it back.
TEST_F(RunProfileE2E, NewRunContinuesAtTheNextIndexOrWraps) {
  struct Row {
    const char* name;
    const wchar_t* address;
    int newSamples;
    int firstIndex;
  };
  const Row rows[] = {
      {"20 samples: continues at 7", kPacedB1, 20, 7},
      {"5 samples: starts at 0", kPacedB2, 5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CVXCLink* link = Connect(LINK_TYPE_VXC_B, row.address);
    ASSERT_TRUE(link);
    MotionProfile first, second;
    first.m_samples = Samples(10, 0.01f);
    second.m_samples = Samples(row.newSamples, -0.02f);
    RunProfileTask task;
    // The controller takes a point every 150 ms: the task is suspended well before
    // an eighth one.
    ASSERT_TRUE(RunUntil(task, link, CONTROLLER_TYPE_VXC_B, &first, row.address, 7));
    ASSERT_EQ(ReadRecord(row.address).size(), 7u) << "suspended after samples 0 to 6";
    EXPECT_EQ(task.m_sampleIndex, 7u);

    ASSERT_TRUE(RunUntil(task, link, CONTROLLER_TYPE_VXC_B, &second, row.address, 9));
    const std::vector<RecordedPoint> points = ReadRecord(row.address);
    for (int i = 0; i < 7; ++i) ExpectPoint(points[i], PLATFORM_FILE_VXC_B, i, first.m_samples);
    ExpectPoint(points[7], PLATFORM_FILE_VXC_B, row.firstIndex, second.m_samples);
    ExpectPoint(points[8], PLATFORM_FILE_VXC_B, row.firstIndex + 1, second.m_samples);
    task.Stop();
  }
}

// Forwards to the real link and counts the task's ready-flag reads and their longest
// duration, so the test sees the task tick on after the controller died.
class CountingLink : public IVXCLink {
 public:
  explicit CountingLink(IVXCLink* inner) : m_inner(inner) { m_inner->AddRef(); }
  virtual ~CountingLink() { m_inner->Release(); }

  long ReadFlagCalls() const { return m_readFlags; }
  double LongestReadFlagMs() const { return m_longestMs; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVXCLink) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* c) override {
    return m_inner->GetTypeInfoCount(c);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return m_inner->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l,
                                          DISPID* d) override {
    return m_inner->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD w, DISPPARAMS* p, VARIANT* v,
                                   EXCEPINFO* e, UINT* a) override {
    return m_inner->Invoke(d, r, l, w, p, v, e, a);
  }
  HRESULT STDMETHODCALLTYPE Connect() override { return m_inner->Connect(); }
  HRESULT STDMETHODCALLTYPE Disconnect() override { return m_inner->Disconnect(); }
  HRESULT STDMETHODCALLTYPE IsConnected(LONG r, VARIANT_BOOL* c) override {
    return m_inner->IsConnected(r, c);
  }
  HRESULT STDMETHODCALLTYPE GetAddress(BSTR* a) override { return m_inner->GetAddress(a); }
  HRESULT STDMETHODCALLTYPE ReadInts(LONG f, LONG e, LONG c, VARIANT* v) override {
    return m_inner->ReadInts(f, e, c, v);
  }
  HRESULT STDMETHODCALLTYPE ReadFloats(LONG f, LONG e, LONG c, VARIANT* v) override {
    return m_inner->ReadFloats(f, e, c, v);
  }
  HRESULT STDMETHODCALLTYPE ReadInt(LONG f, LONG e, LONG* v) override {
    return m_inner->ReadInt(f, e, v);
  }
  HRESULT STDMETHODCALLTYPE ReadFlag(LONG f, LONG e, LONG r, VARIANT_BOOL* flag) override {
    const ULONGLONG start = GetTickCount64();
    HRESULT hr = m_inner->ReadFlag(f, e, r, flag);
    const double took = static_cast<double>(GetTickCount64() - start);
    if (took > m_longestMs) m_longestMs = took;
    ++m_readFlags;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE WriteFlag(LONG f, LONG e, VARIANT_BOOL v) override {
    return m_inner->WriteFlag(f, e, v);
  }
  HRESULT STDMETHODCALLTYPE WriteInts(LONG f, LONG e, LONG c, VARIANT v) override {
    return m_inner->WriteInts(f, e, c, v);
  }
  HRESULT STDMETHODCALLTYPE WriteFloats(LONG f, LONG e, LONG c, VARIANT v) override {
    return m_inner->WriteFloats(f, e, c, v);
  }

 private:
  IVXCLink* m_inner;
  std::atomic<long> m_refs{1};
  std::atomic<long> m_readFlags{0};
  std::atomic<double> m_longestMs{0};  // written by the task's thread only
};

TEST_F(RunProfileE2E, ControllerKilledMidStreamLeavesTheTaskTicking) {
  CVXCLink* real = Connect(LINK_TYPE_VXC_B, kDoomed);
  ASSERT_TRUE(real);
  CVXCLink* idle = Connect(LINK_TYPE_VXC_B, kDoomed);  // a second link nobody uses
  ASSERT_TRUE(idle);
  CountingLink* counting = new CountingLink(real->Link());
  CVXCLink link(counting);  // the holder takes its own reference
  counting->Release();

  MotionProfile profile;
  profile.m_samples = Samples(3, 0.01f);
  RunProfileTask task;
  task.m_profile = &profile;
  task.m_link = &link;
  task.m_controllerType = CONTROLLER_TYPE_VXC_B;
  task.Start();
  ASSERT_TRUE(WaitFor([] { return ReadRecord(kDoomed).size() >= 10; }, 10000, 5));

  EXPECT_TRUE(idle->IsConnected());

  // Kill the simulator (with_simulator.sh watches for this file) while the task runs.
  const char* killFile = std::getenv("TAVRO_SIM_KILL_FILE");
  ASSERT_NE(killFile, nullptr);
  std::fclose(std::fopen(killFile, "w"));

  // The UI thread's view: the link reports no connection within a bounded time, and
  // so does the idle link, whose keep-alive goes unanswered.
  EXPECT_TRUE(WaitFor([&] { return !link.IsConnected(); }, 3000, 5));
  EXPECT_TRUE(WaitFor([&] { return !idle->IsConnected(); }, 3000, 5));

  // The task keeps ticking at its pace, each call failing fast, and never crashes.
  const long before = counting->ReadFlagCalls();
  Sleep(500);
  const long ticks = counting->ReadFlagCalls() - before;
  EXPECT_GT(ticks, 20) << "about 100 ticks of 5 ms in 500 ms";
  EXPECT_EQ(task.m_state, THREAD_STATE_RUNNING);
  EXPECT_EQ(WaitForSingleObject(task.m_finishedEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_LE(counting->LongestReadFlagMs(), 400.0) << "no call blocks long";
  EXPECT_FALSE(link.IsConnected());

  // The dialog can still suspend and stop it.
  const ULONGLONG start = GetTickCount64();
  task.Suspend();
  EXPECT_EQ(task.m_state, THREAD_STATE_SUSPENDED);
  task.Stop();
  EXPECT_EQ(WaitForSingleObject(task.m_finishedEvent, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_LT(GetTickCount64() - start, 2000u);
}

}  // namespace
