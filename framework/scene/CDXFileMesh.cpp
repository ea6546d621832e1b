// CDXFileMesh: loading, drawing and releasing an X-file mesh.
#include "CDXFileMesh.h"

#include <cstring>
#include <new>

#include "MediaFolder.h"
#include "MediaPath.h"
#include "WinHandles.h"

namespace {

// Loads an X-file mesh, sorts it so that subset numbers match material numbers, and draws it
// through an effect. Create empties the object, loads and optimises the mesh, then has
// LoadMaterials copy the materials and find a texture for each. Render walks those arrays by
// subset index, so m_materialCount must always agree with them, and failure paths set it to 0.
// Destroy releases everything and is shared by Create and the destructor.
HRESULT OptimizeInplace(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency) {
  return mesh->OptimizeInplace(flags, adjacency, nullptr, nullptr, nullptr);
}

// The created texture as its base interface (the typed reference released); null
// when the creation failed.
template <class Texture>
IDirect3DBaseTexture9* AsBase(HRESULT hr, Texture* texture) {
  IDirect3DBaseTexture9* base = nullptr;
  if (SUCCEEDED(hr) && texture) {
    // QueryInterface adds a reference of its own, so after the typed one is released the caller
    // owns exactly one.
    texture->QueryInterface(IID_PPV_ARGS(&base));
    texture->Release();
  }
  return base;
}

// A texture of the type its image holds; null when the file cannot be read or
// loaded, or holds another kind of resource.
IDirect3DBaseTexture9* LoadTexture(IDirect3DDevice9* device, const char* path) {
  D3DXIMAGE_INFO info;
  // The header is read first because each texture type needs its own D3DX loader.
  if (FAILED(D3DXGetImageInfoFromFileA(path, &info))) return nullptr;
  switch (info.ResourceType) {
    case D3DRTYPE_TEXTURE: {
      IDirect3DTexture9* t = nullptr;
      const HRESULT hr = D3DXCreateTextureFromFileA(device, path, &t);
      return AsBase(hr, t);
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      IDirect3DVolumeTexture9* t = nullptr;
      const HRESULT hr = D3DXCreateVolumeTextureFromFileA(device, path, &t);
      return AsBase(hr, t);
    }
    case D3DRTYPE_CUBETEXTURE: {
      IDirect3DCubeTexture9* t = nullptr;
      const HRESULT hr = D3DXCreateCubeTextureFromFileA(device, path, &t);
      return AsBase(hr, t);
    }
    default: return nullptr;
  }
}

D3DXVECTOR4 Vector(const D3DCOLORVALUE& c) { return D3DXVECTOR4(c.r, c.g, c.b, c.a); }

}  // namespace

OptimizeMeshFn g_optimizeMesh = OptimizeInplace;

// The null members matter: Create and the destructor both call Destroy, which would otherwise
// release garbage pointers.
CDXFileMesh::CDXFileMesh()
    : m_mesh(nullptr),
      m_vertexBuffer(nullptr),
      m_indexBuffer(nullptr),
      m_vertexDeclaration(nullptr),
      m_materialCount(0),
      m_materials(nullptr),
      m_materialTextures(nullptr) {
  std::strcpy(m_name, "CDXFileMesh_Mesh");
}

CDXFileMesh::~CDXFileMesh() { Destroy(); }

HRESULT CDXFileMesh::Create(IDirect3DDevice9* device, const char* file) {
  Destroy();

  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  HRESULT hr = D3DXLoadMeshFromXA(file, D3DXMESH_MANAGED, device, &adjacency, &materials, nullptr,
                                  &m_materialCount, &m_mesh);
  if (FAILED(hr)) {
    m_mesh = nullptr;
    m_materialCount = 0;
    return hr;
  }

  // Subsets sorted by material, so that DrawSubset(i) draws material i. Wine's D3DX
  // lacks the vertex-cache reordering (E_NOTIMPL): then sort without it.
  const DWORD* adjacent =
      adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr;
  const DWORD sort = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT;
  hr = g_optimizeMesh(m_mesh, sort | D3DXMESHOPT_VERTEXCACHE, adjacent);
  // Both attempts read the adjacency data, so its buffer is released after the second one.
  if (FAILED(hr)) hr = g_optimizeMesh(m_mesh, sort, adjacent);
  if (FAILED(hr)) {
    m_materialCount = 0;  // the mesh stays, without materials: it draws no subset
    ReleaseAndClear(adjacency);
    ReleaseAndClear(materials);
    return hr;
  }

  if (materials && materials->GetBufferSize() > 0) {
    hr = LoadMaterials(device, static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()));
  } else {
    m_materialCount = 0;
    hr = S_OK;
  }
  ReleaseAndClear(adjacency);
  ReleaseAndClear(materials);

  // Fetched after the optimisation, which may rearrange the mesh's data. Each Get call adds a
  // reference that ReleaseLoadedBuffers gives back.
  m_mesh->GetVertexBuffer(&m_vertexBuffer);
  m_mesh->GetIndexBuffer(&m_indexBuffer);
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (SUCCEEDED(m_mesh->GetDeclaration(declaration)))
    device->CreateVertexDeclaration(declaration, &m_vertexDeclaration);
  // This is the result of LoadMaterials, or S_OK without materials. After a failed allocation
  // there the mesh and its buffers are still held, with a material count of 0.
  return hr;
}

HRESULT CDXFileMesh::LoadMaterials(IDirect3DDevice9* device, const D3DXMATERIAL* materials) {
  if (m_materialCount == 0 || !materials) return S_OK;

  // The materials are copied because Create releases the D3DX buffer they come from. With nothrow
  // a failed allocation yields null, and deleting a null array does nothing, so one branch covers
  // either failure.
  m_materials = new (std::nothrow) D3DMATERIAL9[m_materialCount];
  m_materialTextures = new (std::nothrow) IDirect3DBaseTexture9*[m_materialCount];
  if (!m_materials || !m_materialTextures) {
    delete[] m_materials;
    delete[] m_materialTextures;
    m_materials = nullptr;
    m_materialTextures = nullptr;
    m_materialCount = 0;  // nothing to draw from
    return E_OUTOFMEMORY;
  }

  for (DWORD i = 0; i < m_materialCount; ++i) {
    m_materials[i] = materials[i].MatD3D;
    // Set before the early exits below, so that an entry whose name is empty or whose file is not
    // found stays null, and Destroy can walk the whole array. A missing texture doesn't fail the
    // load.
    m_materialTextures[i] = nullptr;
    const char* name = materials[i].pTextureFilename;
    if (!name || !name[0]) continue;
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (FAILED(FindMediaFolder(folder, name)) || !JoinMediaPath(path, sizeof path, folder, name))
      continue;
    m_materialTextures[i] = LoadTexture(device, path);
  }
  return S_OK;
}

HRESULT CDXFileMesh::Render(ID3DXEffect* effect, D3DXHANDLE texture, D3DXHANDLE diffuse,
                            D3DXHANDLE specular, D3DXHANDLE power) {
  if (!m_mesh) return E_FAIL;

  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT p = 0; p < passes; ++p) {
    effect->BeginPass(p);
    for (DWORD i = 0; i < m_materialCount; ++i) {
      const D3DMATERIAL9& material = m_materials[i];
      if (material.Diffuse.a < 1.0f) continue;  // translucent subsets are never drawn
      // A null entry is set too; otherwise the subset would be drawn with the texture of the one
      // before it.
      if (texture) effect->SetTexture(texture, m_materialTextures[i]);
      if (diffuse) {
        const D3DXVECTOR4 v = Vector(material.Diffuse);
        effect->SetVector(diffuse, &v);
      }
      if (specular) {
        const D3DXVECTOR4 v = Vector(material.Specular);
        effect->SetVector(specular, &v);
      }
      if (power) effect->SetFloat(power, material.Power);
      // Parameters changed between BeginPass and EndPass reach the device through this call;
      // without it the subset would be drawn with earlier values.
      effect->CommitChanges();
      m_mesh->DrawSubset(i);
    }
    effect->EndPass();
  }
  effect->End();
  return S_OK;
}

void CDXFileMesh::ReleaseLoadedBuffers() {
  ReleaseAndClear(m_indexBuffer);
  ReleaseAndClear(m_vertexBuffer);
  ReleaseAndClear(m_vertexDeclaration);
}

HRESULT CDXFileMesh::Destroy() {
  ReleaseLoadedBuffers();
  if (m_materialTextures) {
    // Needs the count that the array was allocated with, so m_materialCount is cleared after this
    // loop. With 3 materials, clearing it first would leak up to 3 textures.
    for (DWORD i = 0; i < m_materialCount; ++i) ReleaseAndClear(m_materialTextures[i]);
  }
  delete[] m_materialTextures;
  m_materialTextures = nullptr;
  delete[] m_materials;
  m_materials = nullptr;
  ReleaseAndClear(m_mesh);
  m_materialCount = 0;
  return S_OK;
}
