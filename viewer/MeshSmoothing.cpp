// SmoothMesh (MeshSmoothing.h). The tessellation goes through the seam
// g_d3dxTessellateNPatches.
#include "MeshSmoothing.h"

#include "D3DXSeams.h"

HRESULT SmoothMesh(CDXFileMesh* mesh, float segments) {
  if (!mesh->m_mesh) return E_FAIL;
  ID3DXMesh* smooth = nullptr;
  const HRESULT hr =
      g_d3dxTessellateNPatches(mesh->m_mesh, nullptr, segments, FALSE, &smooth, nullptr);
  // A success code without a mesh becomes E_FAIL, so a caller that sees success can rely on the
  // mesh having been replaced.
  if (FAILED(hr) || !smooth) return FAILED(hr) ? hr : E_FAIL;
  mesh->m_mesh->Release();
  mesh->m_mesh = smooth;
  return hr;
}
