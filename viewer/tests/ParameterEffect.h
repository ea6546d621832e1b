// ParameterEffect: a recording effect (FakeEffect) that declares a chosen set of the
// scene's parameters, keeps the values set on them and the world matrices set, so the
// viewer's drawing tests can check what was drawn where. Handles are the names. Test
// thread only; owned by the test.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeEffect.h"

class ParameterEffect : public FakeEffect {
 public:
  ParameterEffect(CallLog& log, std::set<std::string> names)
      : FakeEffect(log, 1), m_log(log), m_names(std::move(names)) {}

  // Every world matrix set, in order.
  std::vector<D3DXMATRIX> worlds;

  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE, const char* name) override {
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->c_str();
  }
  STDMETHOD(SetMatrix)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
    m_log.push_back(std::string("SetMatrix ") + parameter);
    if (std::string(parameter) == "g_mWorld") worlds.push_back(*matrix);
    return S_OK;
  }
  STDMETHOD(SetVector)(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override {
    m_vectors[parameter] = *vector;
    return FakeEffect::SetVector(parameter, vector);
  }
  STDMETHOD(GetVector)(D3DXHANDLE parameter, D3DXVECTOR4* vector) override {
    m_log.push_back(std::string("GetVector ") + parameter);
    auto it = m_vectors.find(parameter);
    *vector = it == m_vectors.end() ? D3DXVECTOR4(0, 0, 0, 0) : it->second;
    return S_OK;
  }
  STDMETHOD(SetFloat)(D3DXHANDLE parameter, FLOAT f) override {
    m_floats[parameter] = f;
    return FakeEffect::SetFloat(parameter, f);
  }
  STDMETHOD(GetFloat)(D3DXHANDLE parameter, FLOAT* f) override {
    m_log.push_back(std::string("GetFloat ") + parameter);
    auto it = m_floats.find(parameter);
    *f = it == m_floats.end() ? 0.0f : it->second;
    return S_OK;
  }

 private:
  CallLog& m_log;
  std::set<std::string> m_names;
  std::map<std::string, D3DXVECTOR4> m_vectors;
  std::map<std::string, float> m_floats;
};

// The seven parameters of "main.fx".
inline std::set<std::string> SceneParameterNames() {
  return {"g_mWorld",      "g_mView",   "g_mProj",   "g_matDiffuse",
          "g_matSpecular", "g_txScene", "g_matPower"};
}
