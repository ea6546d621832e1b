// The recording fakes: the calls that are logged.
#include "FakeEffect.h"

#include <cstdio>

namespace {

// A D3DXHANDLE is a C string pointer, so it converts directly. Null needs its own text, because a
// std::string can't be built from a null pointer.
std::string Name(D3DXHANDLE handle) { return handle ? handle : "(null handle)"; }

}  // namespace

// The form of %p depends on the C runtime, so expected log lines should be built with this
// function too.
std::string TextureLabel(const IDirect3DBaseTexture9* texture) {
  if (!texture) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(texture));
  return text;
}

HRESULT FakeEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
  m_log.push_back("SetTexture " + Name(parameter) + " " + TextureLabel(texture));
  return S_OK;
}

// With %g trailing zeros vanish: (0.25, 0.8, 0.3, 1) set on g_matDiffuse logs "SetVector
// g_matDiffuse 0.25 0.8 0.3 1". The vector must not be null.
HRESULT FakeEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* v) {
  char text[96];
  std::snprintf(text, sizeof text, " %g %g %g %g", v->x, v->y, v->z, v->w);
  m_log.push_back("SetVector " + Name(parameter) + text);
  return S_OK;
}

HRESULT FakeEffect::SetFloat(D3DXHANDLE parameter, FLOAT f) {
  char text[32];
  std::snprintf(text, sizeof text, " %g", f);
  m_log.push_back("SetFloat " + Name(parameter) + text);
  return S_OK;
}

// Hands out the pass count given to the constructor, which drives the caller's pass loop.
HRESULT FakeEffect::Begin(UINT* passes, DWORD flags) {
  m_log.push_back("Begin " + std::to_string(flags));
  *passes = m_passes;
  return S_OK;
}

HRESULT FakeEffect::BeginPass(UINT pass) {
  m_log.push_back("BeginPass " + std::to_string(pass));
  return S_OK;
}

HRESULT FakeEffect::CommitChanges() {
  m_log.push_back("CommitChanges");
  return S_OK;
}

HRESULT FakeEffect::EndPass() {
  m_log.push_back("EndPass");
  return S_OK;
}

HRESULT FakeEffect::End() {
  m_log.push_back("End");
  return S_OK;
}

HRESULT FakeMesh::DrawSubset(DWORD subset) {
  m_log.push_back("DrawSubset " + std::to_string(subset));
  return S_OK;
}
