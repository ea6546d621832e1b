// VXCLink.dll as the programs reach it: registered in the test prefix, created with
// CoCreateInstance, talking to the simulator (tests/e2e/with_simulator.sh starts it:
// VXC-A at 127.0.71.1, VXC-B at 127.0.71.2) or to link_fake_controller on
// 127.0.71.50, which it starts beside. Nothing listens on 127.0.71.99.
#include <winsock2.h>
#include <windows.h>
#include <oaidl.h>
#include <initguid.h>

#include "ControllerTypes.h"
#include "LinkProtocol.h"
#include "VXCLinkServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kControllerA[] = L"127.0.71.1";
const wchar_t kControllerB[] = L"127.0.71.2";
const wchar_t kNobody[] = L"127.0.71.99";

// Counts from system start, so clock changes do not matter. It moves in steps of roughly 10 to 16
// ms, which suits upper bounds but not fine timing.
double NowMs() { return GetTickCount64(); }

// COM for the test thread (free-threaded); the factory; links made from it.
class LinkServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // While this thread holds the multithreaded apartment, threads that never call CoInitializeEx
    // count as members of it. The workers in ServesManyThreadsAtOnce depend on that.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    HRESULT hr = CoCreateInstance(CLSID_VXCLinkFactory, nullptr, CLSCTX_ALL, IID_IVXCLinkFactory,
                                  reinterpret_cast<void**>(&m_factory));
    ASSERT_EQ(hr, S_OK) << "VXCLink.dll registered in the test prefix?";
  }
  // Runs even when SetUp failed, hence the null check on the factory. CoUninitialize comes last
  // because it may unload the DLL, and a Release after that could call into unmapped code.
  void TearDown() override {
    for (IVXCLink* link : m_links) link->Release();
    if (m_factory) m_factory->Release();
    CoUninitialize();
  }

  // Keeps the new link's reference in m_links, so callers must not Release it. The out pointer is
  // preset to a non-null dummy: a test that expects null after a refusal passes only if the server
  // itself stored null.
  HRESULT NewLink(LONG type, const wchar_t* address, IVXCLink** link) {
    BSTR text = address ? SysAllocString(address) : nullptr;
    *link = reinterpret_cast<IVXCLink*>(1);
    HRESULT hr = m_factory->NewLink(type, text, link);
    SysFreeString(text);
    if (SUCCEEDED(hr) && *link) m_links.push_back(*link);
    return hr;
  }

  // Returns null only when no link was made; a failed Connect is recorded, but the link still
  // comes back. The checks are EXPECT because gtest's fatal ASSERT macros do not compile in a
  // function that returns a value. Links to either controller get the same type here, and the
  // tests name the register file in each call.
  IVXCLink* Connected(const wchar_t* address) {
    IVXCLink* link = nullptr;
    EXPECT_EQ(NewLink(LINK_TYPE_VXC_B, address, &link), S_OK);
    if (!link) return nullptr;
    EXPECT_EQ(link->Connect(), S_OK);
    return link;
  }

  IVXCLinkFactory* m_factory = nullptr;
  std::vector<IVXCLink*> m_links;
};

// Builds a zero-based, one-dimensional VT_I4 array, the shape WriteInts accepts. The VARIANT owns
// the array, so the caller has to VariantClear it.
VARIANT IntArray(const std::vector<LONG>& values) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    SafeArrayPutElement(v.parray, &i, const_cast<LONG*>(&values[i]));
  }
  return v;
}

VARIANT FloatArray(const std::vector<float>& values) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_R4;
  v.parray = SafeArrayCreateVector(VT_R4, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    SafeArrayPutElement(v.parray, &i, const_cast<float*>(&values[i]));
  }
  return v;
}

// Frees the array whatever the outcome and hands back the HRESULT unchecked, so that tests can
// expect a failure.
HRESULT WriteInt(IVXCLink* link, LONG file, LONG element, LONG value) {
  VARIANT v = IntArray({value});
  HRESULT hr = link->WriteInts(file, element, 1, v);
  VariantClear(&v);
  return hr;
}

// Reads `count` floats; the VARIANT must be a one-dimensional VT_R4 array of count.
HRESULT ReadFloats(IVXCLink* link, LONG file, LONG element, LONG count, std::vector<float>* out) {
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = link->ReadFloats(file, element, count, &v);
  if (SUCCEEDED(hr)) {
    EXPECT_EQ(v.vt, VT_ARRAY | VT_R4);
    EXPECT_EQ(SafeArrayGetDim(v.parray), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(v.parray), 4u);
    EXPECT_EQ(v.parray->rgsabound[0].cElements, static_cast<ULONG>(count));
    EXPECT_EQ(v.parray->rgsabound[0].lLbound, 0);
    float* data = nullptr;
    SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data));
    out->assign(data, data + count);
    // The lock has to go before VariantClear, which cannot free an array that is still locked.
    SafeArrayUnaccessData(v.parray);
  } else {
    // A failed read must leave the VARIANT as VariantInit set it. The caller's vector is not
    // touched either, so values preset there survive.
    EXPECT_EQ(v.vt, VT_EMPTY);
  }
  VariantClear(&v);
  return hr;
}

LONG ReadInt(IVXCLink* link, LONG file, LONG element) {
  // Comes back if the call fails without storing anything; no test expects this number.
  LONG value = -12345;
  EXPECT_EQ(link->ReadInt(file, element, &value), S_OK);
  return value;
}

TEST_F(LinkServerTest, IsRegisteredFreeThreaded) {
  wchar_t clsid[64];
  StringFromGUID2(CLSID_VXCLinkFactory, clsid, 64);
  const std::wstring key = std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32";
  wchar_t model[32] = L"";
  DWORD size = sizeof model;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"ThreadingModel", RRF_RT_REG_SZ, nullptr,
                         model, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(model, L"Both");
  wchar_t path[MAX_PATH] = L"";
  // RegGetValueW takes the size in bytes and overwrites it with the size it read, so it is set
  // again for the larger buffer.
  size = sizeof path;
  ASSERT_EQ(
      RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size),
      ERROR_SUCCESS);
  EXPECT_NE(std::wstring(path).find(L"VXCLink.dll"), std::wstring::npos) << path;
}

TEST_F(LinkServerTest, NewLinkTakesDottedIPv4AndLinkTypesZeroToFour) {
  struct Row {
    const char* name;
    LONG type;
    const wchar_t* address;
    HRESULT result;
  };
  // Types -1 and 5 sit just outside the accepted range. The wide digit is a fullwidth 2, which a
  // loose Unicode digit test would let through. Broadcast, multicast and any are well-formed text
  // but name no single host. No row calls Connect, so an accepted address needs nobody behind it.
  const Row rows[] = {
      {"VXC-B", 4, L"127.0.71.2", S_OK},
      {"VXC-A", 3, L"10.1.2.3", S_OK},
      {"type 0", 0, L"127.0.71.2", S_OK},
      {"type 1", 1, L"127.0.71.2", S_OK},
      {"type -1", -1, L"127.0.71.2", E_INVALIDARG},
      {"type 5", 5, L"127.0.71.2", E_INVALIDARG},
      {"no address", 4, nullptr, E_INVALIDARG},
      {"empty", 4, L"", E_INVALIDARG},
      {"host name", 4, L"localhost", E_INVALIDARG},
      {"three parts", 4, L"127.0.71", E_INVALIDARG},
      {"part over 255", 4, L"127.0.71.256", E_INVALIDARG},
      {"trailing blank", 4, L"127.0.71.2 ", E_INVALIDARG},
      {"port", 4, L"127.0.71.2:47100", E_INVALIDARG},
      {"wide digit", 4, L"127.0.71.\xFF12", E_INVALIDARG},
      {"broadcast", 4, L"255.255.255.255", E_INVALIDARG},
      {"multicast", 4, L"224.0.0.1", E_INVALIDARG},
      {"any", 4, L"0.0.0.0", E_INVALIDARG},
      {"long text", 4, L"127.0.71.2.127.0.71.2.127.0.71.2", E_INVALIDARG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IVXCLink* link = nullptr;
    EXPECT_EQ(NewLink(row.type, row.address, &link), row.result);
    if (row.result == S_OK) {
      ASSERT_NE(link, nullptr);
      BSTR address = nullptr;
      EXPECT_EQ(link->GetAddress(&address), S_OK);
      EXPECT_STREQ(address, row.address);
      SysFreeString(address);
      // Preset to the opposite of the expected answer, to catch a call that returns S_OK without
      // storing a flag.
      VARIANT_BOOL connected = VARIANT_TRUE;
      EXPECT_EQ(link->IsConnected(0, &connected), S_OK);
      EXPECT_EQ(connected, VARIANT_FALSE) << "not before Connect";
    } else {
      EXPECT_EQ(link, nullptr);
    }
  }
}

TEST_F(LinkServerTest, ConnectFailsWithinASecondWhenNothingAnswers) {
  IVXCLink* link = nullptr;
  ASSERT_EQ(NewLink(LINK_TYPE_VXC_B, kNobody, &link), S_OK);
  const double start = NowMs();
  EXPECT_TRUE(FAILED(link->Connect()));
  EXPECT_LT(NowMs() - start, 1000.0);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(link->IsConnected(0, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // Calls on a link that is not connected fail at once, without waiting for an answer.
  const double before = NowMs();
  flag = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(link->ReadFlag(PLATFORM_FILE_VXC_B, ELEM_SYNC, 0, &flag)));
  EXPECT_TRUE(FAILED(WriteInt(link, PLATFORM_FILE_VXC_B, ELEM_SAMPLE_INDEX, 1)));
  std::vector<float> values;
  EXPECT_TRUE(FAILED(ReadFloats(link, PLATFORM_FILE_VXC_B, ELEM_BASE_JOINTS, 12, &values)));
  // One bound for the three calls together, so a single wait of 50 ms among them is enough to
  // fail.
  EXPECT_LT(NowMs() - before, 50.0);
}

TEST_F(LinkServerTest, ReadsAndWritesTheControllersRegisters) {
  IVXCLink* b = Connected(kControllerB);
  IVXCLink* a = Connected(kControllerA);
  ASSERT_TRUE(a && b);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(b->IsConnected(0, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  // Integers round-trip; each model answers in its own file only.
  EXPECT_EQ(WriteInt(b, PLATFORM_FILE_VXC_B, ELEM_SAMPLE_INDEX, 17), S_OK);
  EXPECT_EQ(ReadInt(b, PLATFORM_FILE_VXC_B, ELEM_SAMPLE_INDEX), 17);
  EXPECT_EQ(WriteInt(a, PLATFORM_FILE_VXC_A, ELEM_SAMPLE_INDEX, -3), S_OK);
  EXPECT_EQ(ReadInt(a, PLATFORM_FILE_VXC_A, ELEM_SAMPLE_INDEX), -3);
  EXPECT_EQ(WriteInt(b, PLATFORM_FILE_VXC_A, ELEM_SAMPLE_INDEX, 1), DISP_E_BADINDEX);
  std::vector<float> values;
  EXPECT_EQ(ReadFloats(a, PLATFORM_FILE_VXC_B, ELEM_BASE_JOINTS, 12, &values), DISP_E_BADINDEX);
  // The span would be elements 250 to 261; the test wants it refused as a whole, not answered in
  // part.
  EXPECT_EQ(ReadFloats(b, PLATFORM_FILE_VXC_B, 250, 12, &values), DISP_E_BADINDEX);
  EXPECT_EQ(WriteInt(b, PLATFORM_FILE_VXC_B, ELEM_BASE_JOINTS, 0), E_ACCESSDENIED);
  // An error reply is an answer: the link stays connected.
  EXPECT_EQ(b->IsConnected(0, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  // The joints as the viewer reads them: base pair 0 at 58 degrees on the unit circle.
  ASSERT_EQ(ReadFloats(b, PLATFORM_FILE_VXC_B, ELEM_BASE_JOINTS, 12, &values), S_OK);
  // The read above is an ASSERT because values is still empty if it fails, and indexing would run
  // past the end. The expected numbers are about 0.5299 and 0.8480.
  EXPECT_NEAR(values[0], std::cos(58 * 3.14159265 / 180), 1e-6);
  EXPECT_NEAR(values[1], std::sin(58 * 3.14159265 / 180), 1e-6);

  // A pose and the command value 2: the yaw reads back, the tip joints rise.
  VARIANT pose = FloatArray({0, 0, 0.25f, 12.5f, 0, 0});
  EXPECT_EQ(b->WriteFloats(PLATFORM_FILE_VXC_B, ELEM_POSE, 6, pose), S_OK);
  VariantClear(&pose);
  EXPECT_EQ(b->ReadFlag(PLATFORM_FILE_VXC_B, ELEM_SYNC, 0, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE) << "ready before the point";
  EXPECT_EQ(WriteInt(b, PLATFORM_FILE_VXC_B, ELEM_SYNC, SYNC_NEW_POINT), S_OK);
  EXPECT_EQ(b->ReadFlag(PLATFORM_FILE_VXC_B, ELEM_SYNC, 0, &flag), S_OK);
  // Holds only if the controller stays busy for longer than the round trip of this read.
  EXPECT_EQ(flag, VARIANT_FALSE) << "busy right after it";
  ASSERT_EQ(ReadFloats(b, PLATFORM_FILE_VXC_B, ELEM_POSE_YAW, 3, &values), S_OK);
  // These are indexes 3 to 5 of the pose. Exact comparison works because 12.5 has an exact binary
  // form.
  EXPECT_EQ(values, (std::vector<float>{12.5f, 0, 0}));
  ASSERT_EQ(ReadFloats(b, PLATFORM_FILE_VXC_B, ELEM_TIP_JOINTS, 18, &values), S_OK);
  // The 18 values are six joints of three coordinates, so the heights are at indexes 2, 5, 8, 11,
  // 14 and 17.
  for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(values[3 * j + 2], 0.25f) << j;

  // The two methods the programs never use.
  EXPECT_EQ(b->WriteFlag(PLATFORM_FILE_VXC_B, 20, VARIANT_TRUE), S_OK);
  // VARIANT_TRUE is -1 in COM, yet the register must read back as 1.
  EXPECT_EQ(ReadInt(b, PLATFORM_FILE_VXC_B, 20), 1);
  VARIANT ints;
  VariantInit(&ints);
  ASSERT_EQ(b->ReadInts(PLATFORM_FILE_VXC_B, 20, 2, &ints), S_OK);
  EXPECT_EQ(ints.vt, VT_ARRAY | VT_I4);
  VariantClear(&ints);
}

TEST_F(LinkServerTest, WritesRefuseAnArrayOfTheWrongShape) {
  IVXCLink* b = Connected(kControllerB);
  ASSERT_TRUE(b);
  // The refused arrays carry 98, 99 or zeros, so a write that slips through would show when the
  // element no longer reads 5.
  ASSERT_EQ(WriteInt(b, PLATFORM_FILE_VXC_B, 21, 5), S_OK);

  VARIANT scalar;
  VariantInit(&scalar);
  scalar.vt = VT_I4;
  scalar.lVal = 99;
  VARIANT doubles;
  VariantInit(&doubles);
  doubles.vt = VT_ARRAY | VT_R8;
  doubles.parray = SafeArrayCreateVector(VT_R8, 0, 1);
  VARIANT twoDims;
  VariantInit(&twoDims);
  SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
  twoDims.vt = VT_ARRAY | VT_I4;
  // One by one, so it holds a single element like a valid array and only the number of dimensions
  // can cause the refusal.
  twoDims.parray = SafeArrayCreate(VT_I4, 2, bounds);
  VARIANT noArray;
  VariantInit(&noArray);
  noArray.vt = VT_ARRAY | VT_I4;
  VARIANT two = IntArray({99, 98});
  VARIANT one = IntArray({99});
  VARIANT floats = FloatArray({99});
  VARIANT tooMany;
  VariantInit(&tooMany);
  tooMany.vt = VT_ARRAY | VT_I4;
  // Length and count agree in the row that uses this, which leaves the size limit as the only
  // ground for refusal.
  tooMany.parray = SafeArrayCreateVector(VT_I4, 0, LINK_MAX_WORDS + 1);

  struct Row {
    const char* name;
    bool floatsCall;
    LONG count;
    // A reference, not a copy: the VARIANTs above must not be cleared before the loop over the
    // rows ends.
    const VARIANT& value;
  };
  const Row rows[] = {
      {"a scalar", false, 1, scalar},
      {"doubles", false, 1, doubles},
      {"two dimensions", false, 1, twoDims},
      {"no array", false, 1, noArray},
      {"more elements than the count", false, 1, two},
      {"fewer elements than the count", false, 3, two},
      {"count 0", false, 0, one},
      {"negative count", false, -1, one},
      {"past the largest count", false, LINK_MAX_WORDS + 1, tooMany},
      {"floats to WriteInts", false, 1, floats},
      {"ints to WriteFloats", true, 1, one},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HRESULT hr = row.floatsCall ? b->WriteFloats(PLATFORM_FILE_VXC_B, 21, row.count, row.value)
                                : b->WriteInts(PLATFORM_FILE_VXC_B, 21, row.count, row.value);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(ReadInt(b, PLATFORM_FILE_VXC_B, 21), 5) << "nothing written";
  }
  for (VARIANT* v : {&doubles, &twoDims, &two, &one, &floats, &tooMany}) VariantClear(v);

  VARIANT out;
  EXPECT_EQ(b->ReadFloats(PLATFORM_FILE_VXC_B, 0, 0, &out), E_INVALIDARG);
  EXPECT_EQ(b->ReadFloats(PLATFORM_FILE_VXC_B, 0, LINK_MAX_WORDS + 1, &out), E_INVALIDARG);
  // The count is valid here, so the null pointer alone decides, and it has its own code,
  // E_POINTER.
  EXPECT_EQ(b->ReadFloats(PLATFORM_FILE_VXC_B, 0, 1, nullptr), E_POINTER);
  EXPECT_EQ(b->ReadFlag(PLATFORM_FILE_VXC_B, 0, 0, nullptr), E_POINTER);
  EXPECT_EQ(b->IsConnected(0, nullptr), E_POINTER);
}

// Several threads that never initialised COM share one link; each reads back only its
// own values, so no reply reaches the wrong caller.
TEST_F(LinkServerTest, ServesManyThreadsAtOnce) {
  IVXCLink* b = Connected(kControllerB);
  ASSERT_TRUE(b);
  // Thread t owns element 100 + t and writes t * 1000 + i with i below 150, so thread 2 stays
  // within 2000 to 2149. The ranges do not overlap, so a value delivered to the wrong thread
  // cannot match.
  constexpr int kThreads = 4, kRounds = 150;
  std::atomic<int> failures{0};
  std::atomic<HRESULT> firstFailure{S_OK};
  std::vector<std::thread> threads;
  const double start = NowMs();
  for (int t = 0; t < kThreads; ++t) {
    // The threads borrow b without AddRef; m_links holds its reference until TearDown, which comes
    // after the joins.
    threads.emplace_back([b, t, &failures, &firstFailure] {
      const LONG element = 100 + t;
      for (int i = 0; i < kRounds; ++i) {
        VARIANT v = IntArray({t * 1000 + i});
        HRESULT hr = b->WriteInts(PLATFORM_FILE_VXC_B, element, 1, v);
        if (hr != S_OK) ++failures, firstFailure = hr;
        VariantClear(&v);
        LONG value = -1;
        hr = b->ReadInt(PLATFORM_FILE_VXC_B, element, &value);
        if (hr != S_OK || value != t * 1000 + i) ++failures, firstFailure = hr;
        VARIANT_BOOL connected = VARIANT_FALSE;
        if (b->IsConnected(0, &connected) != S_OK || !connected) ++failures, firstFailure = E_FAIL;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0) << std::hex << "first failure " << firstFailure.load();
  EXPECT_LT(NowMs() - start, 20000.0);
}

// link_fake_controller (started beside this test) answers a read of two values at
// element E on 127.0.71.50 with its faulty reply number E.
TEST_F(LinkServerTest, TakesOnlyTheControllersReplyToTheRequest) {
  struct Row {
    const char* name;
    LONG fakeCase;
    bool accepted;
  };
  // The numbers must stay equal to the Case values in link_fake_controller.cpp, because each is
  // sent as the element to read.
  const Row rows[] = {
      {"the reply", 1, true},
      {"only from another address", 2, false},
      {"a stray from another address first", 3, true},
      {"another id", 4, false},
      {"one value short", 5, false},
      {"one value too many", 6, false},
      {"a count that claims more", 7, false},
      {"an oversized datagram", 8, false},
      {"truncated", 9, false},
      {"only from another port", 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a new link, since a rejected reply leaves the old one disconnected.
    IVXCLink* link = Connected(L"127.0.71.50");
    ASSERT_TRUE(link);
    // Differs from both the proper reply and the stray's zeros, so the checks below can tell which
    // data, if any, arrived.
    std::vector<float> values{9, 9};
    const double start = NowMs();
    HRESULT hr = ReadFloats(link, PLATFORM_FILE_VXC_B, row.fakeCase, 2, &values);
    const double took = NowMs() - start;
    VARIANT_BOOL connected = VARIANT_FALSE;
    link->IsConnected(0, &connected);
    if (row.accepted) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(values, (std::vector<float>{1.5f, 2.5f}));
      EXPECT_EQ(connected, VARIANT_TRUE);
    } else {
      // A bad reply must be ignored, not reported: the link goes on waiting until its time is up.
      // The fake controller repeats the same fault for each request to that element, so asking
      // again cannot help.
      EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
      EXPECT_EQ(values, (std::vector<float>{9, 9}));
      EXPECT_EQ(connected, VARIANT_FALSE) << "no answer ends the connection";
      EXPECT_LT(took, 400.0) << "bounded wait";
    }
  }
}

}  // namespace
