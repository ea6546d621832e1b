// Tests of CEthernetDeviceList on a real list window under Wine, driven by posted
// WM_DEVICE_UPDATED / WM_DEVICE_REMOVED as the discovery thread sends them. The list
// is set up without Initialize, whose task start would broadcast: the embedded task
// only opens its socket here and sends nothing.
#include "EthernetDeviceList.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Live heap blocks of the sizes of the posted objects (a record, a MAC array), to
// see that the list frees what it is sent.
std::atomic<long> g_livePostedBlocks{0};

namespace {
// A block is recognised by its size alone, so an unrelated block of six bytes is counted too. The
// count therefore means something only as a difference between two readings taken close together.
bool IsPostedSize(size_t size) { return size == sizeof(EthernetDevice) || size == 6; }
}  // namespace

namespace {

// A header in front of each block remembers its size for the release.
void* Allocate(size_t size) {
  // The header takes a whole max_align_t, although it stores only a size_t, so that the address
  // handed out keeps the alignment malloc gives. An empty request still gets one byte behind the
  // header.
  auto* block = static_cast<size_t*>(std::malloc(sizeof(std::max_align_t) + (size ? size : 1)));
  if (!block) throw std::bad_alloc();
  *block = size;
  // The requested size is compared, without the header, because Release reads the same number back
  // and has to reach the same verdict.
  if (IsPostedSize(size)) ++g_livePostedBlocks;
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

// Expects an address that Allocate returned: it steps back over the header to find the size and
// the start of the malloc block.
void Release(void* pointer) {
  // Deleting a null pointer is legal and has no header to step back to.
  if (!pointer) return;
  auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
  if (IsPostedSize(*block)) --g_livePostedBlocks;
  std::free(block);
}

}  // namespace

// These operators have to be replaced as a set. A delete that reads a header would go wrong on a
// block from a new that wrote none, and the other way round.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
// The size the compiler passes is ignored, as the header already holds it.
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

namespace {

// The using-declaration makes SetUpColumns public here, so that the fixture can call this one part
// of the set-up by itself.
class TestDeviceList : public CEthernetDeviceList {
 public:
  using CEthernetDeviceList::SetUpColumns;
};

// The MACs differ only in their last byte, so macTail decides which controller a record belongs
// to: two records with the same tail are one controller to the list, whatever else differs.
EthernetDevice Device(uint8_t macTail, const wchar_t* part, const wchar_t* name, uint32_t ip,
                      int32_t linkType = 4) {
  EthernetDevice d;
  d.reported = true;
  d.mac = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, macTail};
  d.partNumber = part;
  d.controllerName = name;
  d.ipAddress = ip;
  d.subnetMask = 0xFFFFFF00;
  d.linkType = linkType;
  d.ipMode = 1;
  return d;
}

// The first octet goes to the top byte: Ip(10, 1, 2, 3) is 0x0A010203. The casts come before the
// shifts because an octet of 128 or more, such as 192, would overflow a signed int when shifted by
// 24.
constexpr uint32_t Ip(int a, int b, int c, int d) {
  return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

// The list in a top-level window, bound as the dialog binds it (subclassed).
class DeviceListTest : public testing::Test {
 protected:
  void SetUp() override {
    // The list view window class has to be registered before MakeList can create a window of it.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    MakeList();
  }
  void TearDown() override { DropList(); }

  // A new list; extended styles set before the list's own set-up may be given.
  void MakeList(DWORD exStyleBefore = 0) {
    // SetUp has already made a list when a test calls this, and the scenario table calls it once
    // per scenario, so the earlier one goes first.
    DropList();
    m_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 500, 200, nullptr, nullptr,
                               nullptr, nullptr);
    // As a child window the list is destroyed with m_parent, and the HMENU argument is its control
    // id, not a menu.
    HWND hWnd = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 404,
                                150, m_parent, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
    // A mask of 0 makes the message replace the whole extended style. It is sent before
    // SetUpColumns, so a test can see whether styles already present survive.
    if (exStyleBefore) SendMessageW(hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyleBefore);
    m_list.reset(new TestDeviceList);
    // From here on messages to the window reach m_list, which is what lets the posted device
    // messages be handled.
    ASSERT_TRUE(m_list->SubclassWindow(hWnd));
    m_list->SetUpColumns();
  }
  // The window goes first, while the C++ object that handles its messages still exists; the object
  // is deleted only after the queue is drained. With no window yet, as on the first call, this
  // does nothing harmful.
  void DropList() {
    if (m_parent) DestroyWindow(m_parent);
    m_parent = nullptr;
    Pump();
    m_list.reset();
  }

  // Handles all that is queued, in the order posted, and returns without waiting once the queue is
  // empty. After it a test can look at the result of its posts.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // The copy belongs to the receiver once posted; the test keeps no pointer to it.
  void PostUpdate(const EthernetDevice& d) {
    PostMessageW(m_list->m_hWnd, WM_DEVICE_UPDATED, 0,
                 reinterpret_cast<LPARAM>(new EthernetDevice(d)));
  }
  // The message carries six bare bytes from new[], not a MacAddress, and the receiver has to
  // release them as an array.
  void PostRemove(const MacAddress& mac) {
    auto* bytes = new uint8_t[6];
    std::copy(mac.begin(), mac.end(), bytes);
    PostMessageW(m_list->m_hWnd, WM_DEVICE_REMOVED, 0, reinterpret_cast<LPARAM>(bytes));
  }
  // Row -1 addresses all rows, so the old selection is cleared before the new row is selected.
  void Select(int row) {
    m_list->SetItemState(-1, 0, LVIS_SELECTED);
    m_list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  // Declared before m_list and so destroyed after it: the replacement is still in place while the
  // list object goes.
  ScopedSeam<MessageBoxFn> m_boxes{g_messageBox, &SilentMessageBox};
  HWND m_parent = nullptr;
  std::unique_ptr<TestDeviceList> m_list;
};

TEST_F(DeviceListTest, InitializeSetsStylesAndColumns) {
  MakeList(LVS_EX_GRIDLINES);
  CEthernetDeviceList& list = *m_list;
  EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);
  EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_GRIDLINES) << "other extended styles are kept";

  CRect client;
  list.GetClientRect(&client);
  // Widths are whole percentages of the client width, rounded down: a client 404 pixels wide gives
  // 121, 80, 80 and 121.
  struct Column {
    const wchar_t* heading;
    int width;
  } expected[] = {
      {L"Part Number", client.Width() * 30 / 100},
      {L"Controller Name", client.Width() * 20 / 100},
      {L"IP Address", client.Width() * 20 / 100},
      {L"Ethernet (MAC) Address", client.Width() * 30 / 100},
  };
  for (int i = 0; i < 4; ++i) {
    wchar_t heading[64] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = heading;
    column.cchTextMax = 64;
    ASSERT_TRUE(list.SendMessage(LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, expected[i].heading);
    EXPECT_EQ(column.cx, expected[i].width) << expected[i].heading;
    // The format field can hold other flags besides the alignment, so only the alignment bits are
    // compared.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
}

// The inputs cover a zero octet, octets above 127, which must not turn negative, and MAC bytes
// below 0x10, which need a leading zero.
TEST(DeviceListText, AddressAndMacTexts) {
  EXPECT_EQ(CEthernetDeviceList::FormatAddress(Ip(10, 1, 2, 3)), L"10.1.2.3");
  EXPECT_EQ(CEthernetDeviceList::FormatAddress(Ip(255, 0, 168, 9)), L"255.0.168.9");
  EXPECT_EQ(CEthernetDeviceList::FormatMac({0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}),
            L"00-0A-1B-2C-3D-4E");
  EXPECT_EQ(CEthernetDeviceList::FormatMac({0xFF, 0xFE, 0x01, 0x80, 0x7F, 0x00}),
            L"FF-FE-01-80-7F-00");
}

// One step of a scenario: a post, or the operator selecting a row.
struct Step {
  enum Kind { kUpdate, kRemove, kSelect } kind;
  EthernetDevice device;  // kUpdate: the record; kRemove: its mac
  int row;                // kSelect
};
Step Update(const EthernetDevice& d) { return {Step::kUpdate, d, 0}; }
Step Remove(const EthernetDevice& d) { return {Step::kRemove, d, 0}; }
Step SelectRow(int row) { return {Step::kSelect, EthernetDevice(), row}; }

struct Row {
  const wchar_t* part;
  const wchar_t* name;
  const wchar_t* address;
  const wchar_t* mac;
  // The item data of the row. It follows the lowest free number, not the row's position, so the
  // two drift apart after a removal.
  int32_t key;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
  std::vector<Row> rows;
  int selected;  // -1: none
};

// A and A2 share a MAC, as do B and B2, so the second of each pair is a change of the same
// controller. C has an empty name to show that such a row is still listed.
const EthernetDevice A = Device(0x4E, L"VXC-B 6-axis", L"Platform A", Ip(10, 1, 2, 3));
const EthernetDevice A2 = Device(0x4E, L"VXC-B 6-axis r2", L"Platform A renamed", Ip(10, 1, 2, 9));
const EthernetDevice B = Device(0x01, L"VXC-A", L"Bench", Ip(192, 168, 1, 20), 3);
const EthernetDevice B2 = Device(0x01, L"VXC-A", L"Bench 2", Ip(192, 168, 1, 21), 3);
const EthernetDevice C = Device(0x02, L"VXC-B", L"", Ip(172, 16, 0, 5));
const EthernetDevice D = Device(0x03, L"VXC-B", L"Spare", Ip(172, 16, 0, 6));
const EthernetDevice Unknown = Device(0x77, L"never", L"shown", Ip(1, 1, 1, 1));

// Each macro fills the first four members of a Row, which leaves the key to be written beside it,
// as in {ROW_A, 0}.
#define ROW_A L"VXC-B 6-axis", L"Platform A", L"10.1.2.3", L"00-0A-1B-2C-3D-4E"
#define ROW_A2 L"VXC-B 6-axis r2", L"Platform A renamed", L"10.1.2.9", L"00-0A-1B-2C-3D-4E"
#define ROW_B L"VXC-A", L"Bench", L"192.168.1.20", L"00-0A-1B-2C-3D-01"
#define ROW_B2 L"VXC-A", L"Bench 2", L"192.168.1.21", L"00-0A-1B-2C-3D-01"
#define ROW_C L"VXC-B", L"", L"172.16.0.5", L"00-0A-1B-2C-3D-02"
#define ROW_D L"VXC-B", L"Spare", L"172.16.0.6", L"00-0A-1B-2C-3D-03"

TEST_F(DeviceListTest, PostsTurnIntoRows) {
  // For the smallest free key: A, B and C take 0, 1 and 2; removing B and A frees 1 and 0; D then
  // takes 0 and A, coming back, takes 1. The rows read C, D, A with keys 2, 0, 1.
  const Scenario scenarios[] = {
      {"new controllers are appended in the order reported",
       {Update(A), Update(B), Update(C)},
       {{ROW_A, 0}, {ROW_B, 1}, {ROW_C, 2}},
       -1},
      {"a controller reported again is updated in place",
       {Update(A), Update(B), Update(A2)},
       {{ROW_A2, 0}, {ROW_B, 1}},
       -1},
      {"the selected row stays selected when its controller changes",
       {Update(A), Update(B), SelectRow(1), Update(B2)},
       {{ROW_A, 0}, {ROW_B2, 1}},
       1},
      {"an update of another row keeps the selection where it was",
       {Update(A), Update(B), SelectRow(0), Update(B2)},
       {{ROW_A, 0}, {ROW_B2, 1}},
       0},
      {"an update without a selection selects nothing", {Update(A), Update(A2)}, {{ROW_A2, 0}}, -1},
      {"a removed row's key is reused and its new row goes to the end",
       {Update(A), Update(B), Update(C), Remove(A), Update(D)},
       {{ROW_B, 1}, {ROW_C, 2}, {ROW_D, 0}},
       -1},
      {"the smallest free key is taken",
       {Update(A), Update(B), Update(C), Remove(B), Remove(A), Update(D), Update(A)},
       {{ROW_C, 2}, {ROW_D, 0}, {ROW_A, 1}},
       -1},
      {"a removal of a MAC never shown changes nothing",
       {Update(A), Update(B), SelectRow(1), Remove(Unknown)},
       {{ROW_A, 0}, {ROW_B, 1}},
       1},
      {"removing the selected controller leaves no selection",
       {Update(A), Update(B), SelectRow(1), Remove(B)},
       {{ROW_A, 0}},
       -1},
      {"a removed controller reported again is new",
       {Update(A), Update(B), Remove(A), Update(A2)},
       {{ROW_B, 1}, {ROW_A2, 0}},
       -1},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A fresh list for each scenario, so that keys start from 0 again.
    MakeList();
    CEthernetDeviceList& list = *m_list;

    for (const Step& step : s.steps) {
      if (step.kind == Step::kUpdate) PostUpdate(step.device);
      if (step.kind == Step::kRemove) PostRemove(step.device.mac);
      // Each post is handled before the next step, so a later selection finds the rows that the
      // earlier posts made.
      Pump();
      if (step.kind == Step::kSelect) Select(step.row);
    }

    // A wrong count ends the test here, since the loop below indexes s.rows by the list's own row
    // number.
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(s.rows.size()));
    for (int r = 0; r < list.GetItemCount(); ++r) {
      SCOPED_TRACE(testing::Message() << "row " << r);
      const Row& want = s.rows[r];
      EXPECT_EQ(list.GetItemText(r, 0), want.part);
      EXPECT_EQ(list.GetItemText(r, 1), want.name);
      EXPECT_EQ(list.GetItemText(r, 2), want.address);
      EXPECT_EQ(list.GetItemText(r, 3), want.mac);
      EXPECT_EQ(static_cast<int32_t>(list.GetItemData(r)), want.key);
      EthernetDevice record;
      // The record is fetched by row as well, to show that the row's key leads to the same
      // controller as its texts.
      ASSERT_TRUE(list.GetDevice(r, record));
      EXPECT_EQ(CEthernetDeviceList::FormatMac(record.mac), want.mac);
      EXPECT_EQ(record.controllerName, want.name);
    }
    // The search returns -1 when nothing is selected, which is also how the scenarios write it.
    // The count below would reveal a second selected row.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), s.selected);
    EXPECT_EQ(list.GetSelectedCount(), s.selected >= 0 ? 1u : 0u);
  }
}

TEST_F(DeviceListTest, GetDeviceKeepsToTheRows) {
  PostUpdate(A);
  PostUpdate(B);
  Pump();
  EthernetDevice record = Device(0x99, L"untouched", L"", 0);
  struct Case {
    const char* name;
    int row;
    bool found;
  } cases[] = {{"first row", 0, true},
               {"last row", 1, true},
               {"minus one", -1, false},
               {"the row count", 2, false},
               {"far below", -1000, false}};
  // The failing calls come after the successful ones and share one record, so the checks below
  // also show that a failed call leaves it untouched.
  for (const Case& c : cases) {
    EXPECT_EQ(m_list->GetDevice(c.row, record), c.found) << c.name;
  }
  EXPECT_EQ(record.controllerName, L"Bench") << "the last successful call's record";
  EXPECT_EQ(record.linkType, 3);
  EXPECT_EQ(record.ipAddress, Ip(192, 168, 1, 20));

  // A row whose item data names no record (not one the list made) has no device.
  int stray = m_list->InsertItem(m_list->GetItemCount(), L"stray");
  // Only keys 0 and 1 are in use here, so 55 matches no record.
  m_list->SetItemData(stray, 55);
  EXPECT_FALSE(m_list->GetDevice(stray, record));
}

TEST_F(DeviceListTest, PostsStillQueuedWhenTheWindowGoesAreFreed) {
  PostUpdate(A);
  Pump();
  // Read after A has been handled, so that whatever the list keeps for A is part of the baseline.
  long before = g_livePostedBlocks;
  PostUpdate(B);  // still queued when the window is destroyed
  PostRemove(A.mac);
  long queued = g_livePostedBlocks - before;
  DestroyWindow(m_parent);
  // Keeps TearDown from destroying the same window again.
  m_parent = nullptr;
  // Nothing was pumped since the two posts, so their record and MAC array must have been freed
  // during DestroyWindow itself.
  long after = g_livePostedBlocks - before;
  EXPECT_EQ(m_list->m_hWnd, nullptr);
  EXPECT_EQ(queued, 2);
  EXPECT_EQ(after, 0) << "the objects of the queued posts were not freed";
}

}  // namespace
