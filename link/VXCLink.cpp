// CVXCLink and CreateLink: see VXCLink.h. No lock of its own: the link server
// accepts calls from any thread, and owners replace a holder only while the tasks
// that use it are suspended.
#include <windows.h>
#include <oaidl.h>
// The link server's identifiers are defined here, for every program that links this.
#include <initguid.h>

#include "VXCLink.h"

#include "ControllerTypes.h"
#include "PlatformSeams.h"
#include "WinHandles.h"

#include <cstring>
#include <new>

namespace {

// Plain ASCII texts: shown as wide text, they read as they always did.
const wchar_t kLinkCaption[] = L"VXCLink COM Object";
const wchar_t kComNotInitialized[] =
    L"The Component Object Model (COM) has not been initialized for use by this thread.  "
    L"Since the CVXCLink class requires COM objects in VXCLINK.DLL, make sure that you call "
    L"CoInitializeEx(0, COINIT_MULTITHREADED) or equivalent before using CVXCLink.";
const wchar_t kServerNotRegistered[] =
    L"The VXCLink.dll COM server has not been registered. Run \"regsvr32 vxclink.dll\" "
    L"from the command line to register the COM object.";

// A one-dimensional SAFEARRAY of count elements of the given type, lower bound 0,
// filled from source and wrapped in a VARIANT (empty when the array can't be made).
VARIANT MakeArrayVariant(VARTYPE type, const void* source, ULONG count, size_t elementSize) {
  VARIANT value;
  VariantInit(&value);
  SAFEARRAYBOUND bound = {count, 0};
  SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
  if (!array) return value;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    memcpy(data, source, count * elementSize);
    SafeArrayUnaccessData(array);
  }
  value.vt = VT_ARRAY | type;
  value.parray = array;
  return value;
}

}  // namespace

CVXCLink::CVXCLink(IVXCLink* link) : m_link(link) {
  if (m_link) m_link->AddRef();
}

CVXCLink::~CVXCLink() {
  if (m_link) m_link->Release();
  m_link = nullptr;
}

HRESULT CVXCLink::Connect() { return m_link->Connect(); }

void CVXCLink::Disconnect() { m_link->Disconnect(); }

bool CVXCLink::IsConnected() {
  VARIANT_BOOL connected = VARIANT_FALSE;
  HRESULT hr = m_link->IsConnected(0, &connected);
  return SUCCEEDED(hr) && connected != VARIANT_FALSE;
}

HRESULT CVXCLink::ReadFloats(int32_t file, int32_t element, int32_t count, float* destination) {
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = m_link->ReadFloats(file, element, count, &value);
  if (SUCCEEDED(hr)) {
    SAFEARRAY* array = value.parray;
    LONG lower = 0, upper = -1;
    bool usable = value.vt == (VT_ARRAY | VT_R4) && array && SafeArrayGetDim(array) == 1 &&
                  SafeArrayGetElemsize(array) == sizeof(float) &&
                  SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) &&
                  SUCCEEDED(SafeArrayGetUBound(array, 1, &upper)) &&
                  static_cast<LONGLONG>(upper) - lower + 1 >= count;
    void* data = nullptr;
    if (usable && count > 0) usable = SUCCEEDED(SafeArrayAccessData(array, &data));
    if (usable) {
      if (count > 0) {
        memcpy(destination, data, static_cast<size_t>(count) * sizeof(float));
        SafeArrayUnaccessData(array);
      }
    } else {
      hr = E_FAIL;
    }
  }
  VariantClear(&value);
  return hr;
}

HRESULT CVXCLink::WriteInts(int32_t file, int32_t element, const int32_t* source) {
  return WriteOneInt(m_link, file, element, source[0]);
}

HRESULT CVXCLink::WriteFloats(int32_t file, const float* source) {
  VARIANT value = MakeArrayVariant(VT_R4, source, 6, sizeof(float));
  HRESULT hr = m_link->WriteFloats(file, ELEM_POSE, 6, value);
  VariantClear(&value);
  return hr;
}

HRESULT WriteOneInt(IVXCLink* link, int32_t file, int32_t element, int32_t value) {
  LONG one = value;
  VARIANT values = MakeArrayVariant(VT_I4, &one, 1, sizeof(LONG));
  HRESULT hr = link->WriteInts(file, element, 1, values);
  VariantClear(&values);
  return hr;
}

CVXCLink* CreateLink(int32_t linkType, const wchar_t* address) {
  ComPtr<IVXCLinkFactory> factory;
  HRESULT hr = g_coCreateInstance(CLSID_VXCLinkFactory, nullptr, CLSCTX_ALL, IID_IVXCLinkFactory,
                                  factory.put_void());
  if (FAILED(hr) || !factory) {
    if (hr == CO_E_NOTINITIALIZED)
      g_messageBox(nullptr, kComNotInitialized, kLinkCaption, MB_ICONWARNING);
    else if (hr == REGDB_E_CLASSNOTREG)
      g_messageBox(nullptr, kServerNotRegistered, kLinkCaption, MB_ICONWARNING);
    return nullptr;
  }

  LONG type = (linkType >= 1 && linkType <= 4) ? linkType : 0;
  BSTR text = SysAllocString(address);
  ComPtr<IVXCLink> link;
  CVXCLink* holder = nullptr;
  // The holder, if made, keeps its own reference; ours goes with `link`.
  if (SUCCEEDED(factory->NewLink(type, text, link.put())) && link)
    holder = new (std::nothrow) CVXCLink(link.get());
  SysFreeString(text);
  return holder;
}
