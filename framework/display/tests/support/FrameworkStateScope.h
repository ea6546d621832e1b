// FrameworkStateScope: for one test, a zeroed DXState in g_DXState that holds the
// given Direct3D object (a FakeDirect3D9, or null to let GetDirect3D load the real
// one), and no adapter catalogue before or after, so every test builds its own. Test
// (UI) thread only; the scope owns the record, the test the Direct3D object.
#pragma once

#include "DXEnumeration.h"
#include "DXState.h"

class FrameworkStateScope {
 public:
  explicit FrameworkStateScope(IDirect3D9* direct3D) : m_saved(g_DXState) {
    DestroyEnumeration();
    m_state.m_direct3D = direct3D;
    g_DXState = &m_state;
  }
  ~FrameworkStateScope() {
    DestroyEnumeration();
    g_DXState = m_saved;
  }

  DXState& State() { return m_state; }

  FrameworkStateScope(const FrameworkStateScope&) = delete;
  FrameworkStateScope& operator=(const FrameworkStateScope&) = delete;

 private:
  DXState m_state = {};
  DXState* m_saved;
};
