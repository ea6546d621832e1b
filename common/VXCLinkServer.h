// The link server's interfaces (VXCLink.dll, a registered in-process COM server).
// Shared by the programs (through CVXCLink) and by our stand-in server in linkserver/.
// Both interfaces are dual; their IDispatch part is not used by the programs.
// Slot order of IVXCLink is fixed; the four methods the programs never call are
// implemented by the server all the same.
#pragma once

#include <windows.h>
#include <oaidl.h>

// {60EA7526-8742-4E54-A848-F90F32EF8D42}
DEFINE_GUID(CLSID_VXCLinkFactory, 0x60ea7526, 0x8742, 0x4e54, 0xa8, 0x48, 0xf9, 0x0f, 0x32, 0xef,
            0x8d, 0x42);
// {0DFC6B84-C24A-4FCA-9DC1-2711749DF5CE}
DEFINE_GUID(IID_IVXCLinkFactory, 0x0dfc6b84, 0xc24a, 0x4fca, 0x9d, 0xc1, 0x27, 0x11, 0x74, 0x9d,
            0xf5, 0xce);
// {515D41D3-1535-46C6-8A21-03FBA42527EB}
DEFINE_GUID(IID_IVXCLink, 0x515d41d3, 0x1535, 0x46c6, 0x8a, 0x21, 0x03, 0xfb, 0xa4, 0x25, 0x27,
            0xeb);

struct IVXCLink : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Connect() = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
  virtual HRESULT STDMETHODCALLTYPE IsConnected(LONG reserved, VARIANT_BOOL* connected) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAddress(BSTR* address) = 0;  // not used by the programs
  virtual HRESULT STDMETHODCALLTYPE ReadInts(LONG file, LONG element, LONG count,
                                             VARIANT* values) = 0;  // not used by the programs
  virtual HRESULT STDMETHODCALLTYPE ReadFloats(LONG file, LONG element, LONG count,
                                               VARIANT* values) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadInt(LONG file, LONG element, LONG* value) = 0;  // not used
  virtual HRESULT STDMETHODCALLTYPE ReadFlag(LONG file, LONG element, LONG reserved,
                                             VARIANT_BOOL* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteFlag(LONG file, LONG element,
                                              VARIANT_BOOL flag) = 0;  // not used
  virtual HRESULT STDMETHODCALLTYPE WriteInts(LONG file, LONG element, LONG count,
                                              VARIANT values) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteFloats(LONG file, LONG element, LONG count,
                                                VARIANT values) = 0;
};

struct IVXCLinkFactory : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE NewLink(LONG linkType, BSTR address, IVXCLink** link) = 0;
};
