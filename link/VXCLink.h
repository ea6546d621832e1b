// CVXCLink: the programs' holder of one link to one controller (one IVXCLink
// reference), and CreateLink, which makes one through the link server's factory.
// Called on the UI thread; in the editor also from one task thread at a time.
#pragma once

#include "VXCLinkServer.h"

#include <cstdint>

class CVXCLink {
 public:
  explicit CVXCLink(IVXCLink* link);  // adds a reference
  ~CVXCLink();                        // releases it

  HRESULT Connect();
  void Disconnect();
  bool IsConnected();
  HRESULT ReadFloats(int32_t file, int32_t element, int32_t count, float* destination);
  HRESULT WriteInts(int32_t file, int32_t element, const int32_t* source);  // writes source[0]
  HRESULT WriteFloats(int32_t file, const float* source);                   // 6 values to ELEM_POSE

  IVXCLink* Link() const { return m_link; }

  CVXCLink(const CVXCLink&) = delete;
  CVXCLink& operator=(const CVXCLink&) = delete;

 private:
  IVXCLink* m_link;
};

// Null on failure; shows the link server's two warnings for an uninitialised COM and
// an unregistered server. The factory comes through g_coCreateInstance and the
// warnings through g_messageBox (PlatformSeams.h).
CVXCLink* CreateLink(int32_t linkType, const wchar_t* address);

// The same steps as CVXCLink::WriteInts on a bare link (used where a task holds the link).
HRESULT WriteOneInt(IVXCLink* link, int32_t file, int32_t element, int32_t value);
