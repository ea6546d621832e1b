// CVXCLink and CreateLink against an in-test fake link server, plus the two
// creation failures of the real COM run time (no COM on the thread, a class that is
// not registered).
#include "VXCLink.h"

#include "ControllerTypes.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "FakeLink.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// ---------------------------------------------------------------------------------
// Reading floats

// A VARIANT holding a SAFEARRAY of `type` with the given bounds, elements 0.5, 1.5, ...
HRESULT FillArray(VARIANT* out, VARTYPE vt, VARTYPE arrayType, std::vector<SAFEARRAYBOUND> bounds) {
  // The array's real element type and the type written into the VARIANT are separate arguments, so
  // a case can label 8-byte doubles as VT_R4 and show that the label alone is not believed.
  SAFEARRAY* array = SafeArrayCreate(arrayType, static_cast<UINT>(bounds.size()), bounds.data());
  if (!array) return E_OUTOFMEMORY;
  // The product over all dimensions: {12, 0} twice gives 144 elements to fill, and a bound of 0
  // gives 0, so nothing is written into the empty array.
  ULONG total = 1;
  for (const SAFEARRAYBOUND& b : bounds) total *= b.cElements;
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  for (ULONG i = 0; i < total; ++i) {
    // These values are exact in binary (element 11 is 11.5), which lets the tests compare floats
    // without a tolerance.
    if (arrayType == VT_R4) static_cast<float*>(data)[i] = 0.5f + i;
    if (arrayType == VT_R8) static_cast<double*>(data)[i] = 0.5 + i;
  }
  SafeArrayUnaccessData(array);
  // The array now belongs to the VARIANT, and whoever receives it frees it by clearing the
  // VARIANT.
  out->vt = vt;
  out->parray = array;
  return S_OK;
}

// One server reply to a request for 12 floats, with the result ReadFloats must give for it.
struct ReadCase {
  const char* name;
  std::function<HRESULT(VARIANT*)> reply;
  HRESULT expected;
  int copied;  // floats copied into the destination (0 when refused)
};

TEST(VXCLinkReadFloats, AcceptsOnlyOneDimensionalFloatArraysOfAtLeastCount) {
  // clang-format off
  const ReadCase cases[] = {
      {"exactly 12 floats", [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{12, 0}}); }, S_OK, 12},
      {"14 floats: first 12 copied",
       [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{14, 0}}); }, S_OK, 12},
      {"12 floats from lower bound 5",
       [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{12, 5}}); }, S_OK, 12},
      {"11 floats for 12", [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{11, 0}}); }, E_FAIL, 0},
      {"empty array", [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{0, 0}}); }, E_FAIL, 0},
      {"doubles", [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R8, VT_R8, {{12, 0}}); }, E_FAIL, 0},
      {"8-byte elements labelled as floats",
       [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R8, {{12, 0}}); }, E_FAIL, 0},
      {"two dimensions of 12 by 1",
       [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{1, 0}, {12, 0}}); }, E_FAIL, 0},
      {"two dimensions of 12 by 12",
       [](VARIANT* v) { return FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{12, 0}, {12, 0}}); }, E_FAIL, 0},
      {"a single float, not an array",
       [](VARIANT* v) {
         // Without the VT_ARRAY bit the union holds a number, so reading parray here would take
         // float bits for a pointer.
         v->vt = VT_R4;
         v->fltVal = 1.0f;
         return S_OK;
       },
       E_FAIL, 0},
      {"array type without an array",
       [](VARIANT* v) {
         // The type tag is the right one, so only a check of the pointer itself tells this reply
         // from a usable array.
         v->vt = VT_ARRAY | VT_R4;
         v->parray = nullptr;
         return S_OK;
       },
       E_FAIL, 0},
      {"server failure passed on", [](VARIANT*) { return HRESULT(0x80070005); }, HRESULT(0x80070005), 0},
      {"server failure with an array left in the VARIANT",
       [](VARIANT* v) {
         // The array is valid and long enough, yet the failure code must win: nothing may be
         // copied from it.
         FillArray(v, VT_ARRAY | VT_R4, VT_R4, {{12, 0}});
         return HRESULT(0x80004004);
       },
       HRESULT(0x80004004), 0},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    fake.SetFloatsReply(c.reply);
    CVXCLink link(&fake);
    // One element more than is asked for. The 13th shows a copy that runs too far, and -7 occurs
    // in none of the replies, so an untouched element can be told from a copied one.
    float destination[13];
    for (float& f : destination) f = -7.0f;

    EXPECT_EQ(c.expected, link.ReadFloats(PLATFORM_FILE_VXC_A, ELEM_BASE_JOINTS, 12, destination));

    for (int i = 0; i < 13; ++i) {
      // With 14 floats in the reply, elements 0 to 11 must be 0.5 to 11.5 and element 12 still -7.
      // For a refused reply all 13 must be -7, which also catches a copy made before the check
      // failed.
      float expected = i < c.copied ? 0.5f + i : -7.0f;
      EXPECT_EQ(expected, destination[i]) << "element " << i;
    }
    std::vector<LinkCall> calls = fake.Calls();
    // Exactly one call: a refused reply must not make the wrapper ask again. ASSERT rather than
    // EXPECT, because the lines below index calls[0].
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(PLATFORM_FILE_VXC_A, calls[0].file);
    EXPECT_EQ(ELEM_BASE_JOINTS, calls[0].element);
    EXPECT_EQ(12, calls[0].count);
  }
}

// An object whose references show whether the VARIANT holding it was cleared.
struct CountedUnknown : IUnknown {
  // Starts with the test's own reference. Release never deletes, since the object lives on the
  // stack and its count is read after the VARIANT should have been cleared.
  LONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(VXCLinkReadFloats, ClearsTheReturnedVariantWhetherRefusedOrFailed) {
  struct Case {
    const char* name;
    HRESULT reply;
    HRESULT expected;
  } const cases[] = {
      {"success, refused content", S_OK, E_FAIL},
      {"server failure", E_UNEXPECTED, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedUnknown object;
    FakeLink fake;
    fake.SetFloatsReply([&](VARIANT* v) {
      // This reference belongs to the VARIANT and takes the count to 2. Only clearing the VARIANT
      // brings it back to 1, so a path that returns early without clearing leaves 2. In the second
      // case the VARIANT is filled although the call fails.
      object.AddRef();
      v->vt = VT_UNKNOWN;
      v->punkVal = &object;
      return c.reply;
    });
    CVXCLink link(&fake);
    float destination[3] = {};
    EXPECT_EQ(c.expected, link.ReadFloats(PLATFORM_FILE_VXC_A, ELEM_POSE_YAW, 3, destination));
    EXPECT_EQ(1, object.refs) << "the VARIANT was not cleared";
  }
}

// ---------------------------------------------------------------------------------
// Writing, connection state, references

TEST(VXCLinkWrite, WriteIntsSendsOnlyTheFirstValueAsOneElementArray) {
  FakeLink fake;
  CVXCLink link(&fake);
  // Three values are on offer, so a wrapper that passed on more than the first would show in the
  // count and in the recorded array.
  const int32_t values[] = {7, 8, 9};
  EXPECT_EQ(S_OK, link.WriteInts(PLATFORM_FILE_VXC_B, ELEM_SAMPLE_INDEX, values));

  std::vector<LinkCall> calls = fake.Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("WriteInts", calls[0].method);
  EXPECT_EQ(PLATFORM_FILE_VXC_B, calls[0].file);
  EXPECT_EQ(ELEM_SAMPLE_INDEX, calls[0].element);
  EXPECT_EQ(1, calls[0].count);
  EXPECT_EQ(VT_ARRAY | VT_I4, calls[0].type);
  EXPECT_EQ(0, calls[0].lowerBound);
  EXPECT_EQ(std::vector<LONG>{7}, calls[0].ints);
}

TEST(VXCLinkWrite, WriteFloatsSendsSixValuesToThePose) {
  FakeLink fake;
  CVXCLink link(&fake);
  // The seventh value, 99, lies behind the pose and must not be sent: the recorded floats have to
  // equal the first six exactly.
  const float pose[] = {0.1f, -0.2f, 0.3f, 10.0f, -20.0f, 30.0f, 99.0f};
  EXPECT_EQ(S_OK, link.WriteFloats(PLATFORM_FILE_VXC_A, pose));

  std::vector<LinkCall> calls = fake.Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("WriteFloats", calls[0].method);
  EXPECT_EQ(PLATFORM_FILE_VXC_A, calls[0].file);
  EXPECT_EQ(ELEM_POSE, calls[0].element);
  EXPECT_EQ(6, calls[0].count);
  EXPECT_EQ(VT_ARRAY | VT_R4, calls[0].type);
  EXPECT_EQ(0, calls[0].lowerBound);
  EXPECT_EQ(std::vector<float>(pose, pose + 6), calls[0].floats);
}

TEST(VXCLinkWrite, WriteResultsArePassedOn) {
  FakeLink fake;
  // The result that the link object gives for a read-only element (StatusResult in
  // LinkServer.cpp), so callers can tell it from a lost connection only if the wrapper leaves it
  // unchanged.
  fake.SetWriteResult(E_ACCESSDENIED);
  CVXCLink link(&fake);
  const int32_t one = 1;
  const float pose[6] = {};
  EXPECT_EQ(E_ACCESSDENIED, link.WriteInts(PLATFORM_FILE_VXC_A, ELEM_SYNC, &one));
  EXPECT_EQ(E_ACCESSDENIED, link.WriteFloats(PLATFORM_FILE_VXC_A, pose));
}

// Any success code and any non-zero flag count. The second case uses S_FALSE and 1, so a
// comparison with S_OK or with VARIANT_TRUE (-1) would fail it. After a failed call the flag is
// ignored, even when it is set.
TEST(VXCLinkConnection, IsConnectedNeedsSuccessAndAFlag) {
  struct Case {
    const char* name;
    HRESULT hr;
    VARIANT_BOOL flag;
    bool expected;
  } const cases[] = {
      {"success, flag set", S_OK, VARIANT_TRUE, true},
      {"success, flag 1", S_FALSE, 1, true},
      {"success, flag clear", S_OK, VARIANT_FALSE, false},
      {"failure, flag set", E_FAIL, VARIANT_TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    fake.SetConnected(c.hr, c.flag);
    CVXCLink link(&fake);
    EXPECT_EQ(c.expected, link.IsConnected());
    std::vector<LinkCall> calls = fake.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0, calls[0].count) << "the reserved argument";
  }
}

TEST(VXCLinkConnection, ConnectAndDisconnectReachTheLink) {
  FakeLink fake;
  // A specific failure code, so that a wrapper returning a fixed result would not pass. Disconnect
  // must reach the link even after this failed Connect.
  fake.SetConnectResult(HRESULT(0x8007274D));
  CVXCLink link(&fake);
  EXPECT_EQ(HRESULT(0x8007274D), link.Connect());
  link.Disconnect();
  std::vector<LinkCall> calls = fake.Calls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("Connect", calls[0].method);
  EXPECT_EQ("Disconnect", calls[1].method);
}

TEST(VXCLinkHolder, HoldsOneReferenceForItsLifetime) {
  FakeLink fake;
  {
    CVXCLink link(&fake);
    // One reference is the test's own and one is the holder's. The holder must give its own back
    // on destruction, and no more, as the fake lives on the stack.
    EXPECT_EQ(2, fake.RefCount());
  }
  EXPECT_EQ(1, fake.RefCount());
}

// ---------------------------------------------------------------------------------
// Creation through a fake factory

FakeLinkFactory* g_factory = nullptr;
// The creation hook is a plain function pointer and cannot carry state, so the fake below finds
// its factory and its result in these globals. A test sets them before it calls CreateLink.
HRESULT g_factoryCreateResult = S_OK;

HRESULT WINAPI CreateFakeFactory(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                 LPVOID* object) {
  // A failing creation hands out a null pointer, as CoCreateInstance does, and leaves the
  // factory's reference count alone.
  if (FAILED(g_factoryCreateResult)) {
    *object = nullptr;
    return g_factoryCreateResult;
  }
  // EXPECT only: the ASSERT macros return without a value and so cannot be used in a function that
  // returns an HRESULT.
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_VXCLinkFactory));
  EXPECT_TRUE(IsEqualIID(iid, IID_IVXCLinkFactory));
  EXPECT_EQ(nullptr, outer);
  EXPECT_EQ(static_cast<DWORD>(CLSCTX_ALL), context);
  // The caller's reference comes from QueryInterface. CreateLink has to release it, which the
  // tests see in factory.refs.
  return g_factory->QueryInterface(iid, object);
}

// Records the boxes for the test's duration; the real CoCreateInstance unless a case
// puts its fake in.
class CreateLinkTest : public ::testing::Test {
 protected:
  // The failure cases leave their last error code in the global, and it would otherwise reach the
  // next test.
  void SetUp() override { g_factoryCreateResult = S_OK; }
  // The pointer refers to a local of the test body, which is gone by now.
  void TearDown() override { g_factory = nullptr; }
  BoxRecorder m_boxes;
};

TEST_F(CreateLinkTest, PassesLinkTypesOneToFourAndTurnsOthersIntoZero) {
  struct Case {
    const char* name;
    int32_t linkType;
    // What NewLink must receive. The server refuses types outside 0 to 4 with E_INVALIDARG, so 5
    // or -1 has to arrive as 0 for the link to be made at all.
    LONG passed;
  } const cases[] = {
      {"VXC-A", LINK_TYPE_VXC_A, 3},
      {"VXC-B", LINK_TYPE_VXC_B, 4},
      {"1", 1, 1},
      {"2", 2, 2},
      {"0", 0, 0},
      {"5", 5, 0},
      {"7", 7, 0},
      {"-1", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    FakeLinkFactory factory(&fake);
    g_factory = &factory;
    ScopedSeam<CoCreateInstanceFn> create(g_coCreateInstance, &CreateFakeFactory);

    CVXCLink* link = CreateLink(c.linkType, L"192.168.1.40");

    // The lines below dereference the holder, so a null one must end the test here.
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(&fake, link->Link());
    EXPECT_EQ(c.passed, factory.linkType);
    EXPECT_EQ(L"192.168.1.40", factory.address);
    EXPECT_EQ(1, factory.refs) << "factory released";
    // The test's reference plus the holder's. A count of 3 would mean that the reference handed
    // out by NewLink was kept besides the holder's own.
    EXPECT_EQ(2, fake.RefCount()) << "the holder keeps the only reference";
    // The caller owns the holder that CreateLink returns, and deleting it releases the link.
    delete link;
    EXPECT_EQ(1, fake.RefCount());
    EXPECT_TRUE(ShownBoxes().empty());
  }
}

TEST_F(CreateLinkTest, FailuresGiveNoHolderAndOnlyTheTwoKnownOnesAMessage) {
  struct Case {
    const char* name;
    HRESULT createResult;  // of the factory's creation
    // Matters only where createResult is S_OK; otherwise NewLink is never reached.
    HRESULT newLinkResult;
    int boxes;
  } const cases[] = {
      {"NewLink fails", S_OK, E_INVALIDARG, 0},
      {"factory: out of memory", E_OUTOFMEMORY, S_OK, 0},
      {"factory: no interface", E_NOINTERFACE, S_OK, 0},
      {"factory: COM not initialised", CO_E_NOTINITIALIZED, S_OK, 1},
      {"factory: class not registered", REGDB_E_CLASSNOTREG, S_OK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder lives for the whole test while the cases share it, so each case must start from
    // an empty list for its count to hold.
    ClearShownBoxes();
    FakeLink fake;
    FakeLinkFactory factory(&fake);
    factory.result = c.newLinkResult;
    g_factory = &factory;
    g_factoryCreateResult = c.createResult;
    ScopedSeam<CoCreateInstanceFn> create(g_coCreateInstance, &CreateFakeFactory);

    EXPECT_EQ(nullptr, CreateLink(LINK_TYPE_VXC_A, L"10.0.0.1"));
    EXPECT_EQ(static_cast<size_t>(c.boxes), ShownBoxes().size());
    // In the first case the factory was created before NewLink failed, so this checks that the
    // error path releases it too.
    EXPECT_EQ(1, factory.refs);
    EXPECT_EQ(1, fake.RefCount());
  }
}

// ---------------------------------------------------------------------------------
// The two warnings, from the real COM run time

const wchar_t kCaption[] = L"VXCLink COM Object";
// Only the first piece carries the L prefix; joined to it, the pieces that follow become wide as
// well. The text is compared whole, so a change of wording in CreateLink has to be repeated here.
const wchar_t kNotInitialized[] =
    L"The Component Object Model (COM) has not been initialized for use by this thread.  Since the "
    "CVXCLink class requires COM objects in VXCLINK.DLL, make sure that you call "
    "CoInitializeEx(0, COINIT_MULTITHREADED) or equivalent before using CVXCLink.";
const wchar_t kNotRegistered[] =
    L"The VXCLink.dll COM server has not been registered. Run \"regsvr32 vxclink.dll\" from the "
    "command line to register the COM object.";

// A class identifier nobody registers.
const CLSID kUnregistered = {
    0x3b1e6f0a, 0x91c2, 0x4d7e, {0x8a, 0x55, 0x0c, 0x2f, 0x61, 0xd4, 0x9e, 0x17}};

// The one box shown: the warning `text`, without an owner, under the link's caption.
void ExpectOnlyTheWarning(const wchar_t* text) {
  const std::vector<ShownBox> boxes = ShownBoxes();
  // ASSERT leaves only this helper and not the test that called it, so the tests call it last.
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(nullptr, boxes[0].owner);
  EXPECT_EQ(text, boxes[0].text);
  EXPECT_EQ(kCaption, boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), boxes[0].type);
}

HRESULT WINAPI CreateUnregistered(REFCLSID, LPUNKNOWN outer, DWORD context, REFIID iid,
                                  LPVOID* object) {
  // Everything but the class is passed on, so the error comes from the real run time. The class is
  // swapped because the real one may be registered on the machine that runs the test.
  return CoCreateInstance(kUnregistered, outer, context, iid, object);
}

TEST_F(CreateLinkTest, WarnsWhenComIsNotInitialisedOnTheThread) {
  // A thread of its own that never initialises COM; no thread of this process
  // enters the multi-threaded apartment, so there is no implicit one either.
  CVXCLink* link = reinterpret_cast<CVXCLink*>(1);
  // The pointer starts out non-null, so a null afterwards proves that CreateLink returned it. The
  // join makes the other thread's write visible before it is read.
  std::thread([&] { link = CreateLink(LINK_TYPE_VXC_A, L"10.0.0.1"); }).join();

  EXPECT_EQ(nullptr, link);
  ExpectOnlyTheWarning(kNotInitialized);
}

TEST_F(CreateLinkTest, WarnsWhenTheServerIsNotRegistered) {
  ScopedSeam<CoCreateInstanceFn> unregistered(g_coCreateInstance, &CreateUnregistered);
  CVXCLink* link = reinterpret_cast<CVXCLink*>(1);
  // COM is set up and taken down on a thread of its own, which leaves the test runner's thread as
  // it was. The single-threaded apartment also keeps the process free of a multi-threaded one, as
  // the test above requires.
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    link = CreateLink(LINK_TYPE_VXC_B, L"10.0.0.1");
    CoUninitialize();
  }).join();

  EXPECT_EQ(nullptr, link);
  ExpectOnlyTheWarning(kNotRegistered);
}

}  // namespace
