// CDXFileMesh: one mesh loaded from an X file with its materials and textures (found
// by name in the media folder), drawn through an effect one subset per material.
// UI thread only (the device's). Owned by its user (the viewer's room and crate),
// who creates it with a device and destroys it before that device goes.
#pragma once

#include <d3dx9.h>

class CDXFileMesh {
 public:
  CDXFileMesh();
  virtual ~CDXFileMesh();

  // Loads the X file into the managed pool, sorts its subsets by material and loads
  // the materials' textures. A load failure is returned with the object empty; a
  // failed optimisation is returned with the mesh kept and no materials.
  HRESULT Create(IDirect3DDevice9* device, const char* file);
  // Copies m_materialCount materials and loads their textures; called by Create.
  HRESULT LoadMaterials(IDirect3DDevice9* device, const D3DXMATERIAL* materials);
  // Draws every opaque subset (diffuse alpha 1 or more) in every pass of the
  // effect's technique, setting each non-null handle from the subset's material
  // first. E_FAIL without a mesh.
  HRESULT Render(ID3DXEffect* effect, D3DXHANDLE texture, D3DXHANDLE diffuse, D3DXHANDLE specular,
                 D3DXHANDLE power);
  // Releases everything; harmless on an empty object. Always S_OK.
  HRESULT Destroy();
  // Releases the vertex and index buffers and the vertex declaration of the mesh as
  // loaded; the mesh, its materials and textures stay. For a user that draws only
  // through the mesh and gives these up with the device's reset objects.
  void ReleaseLoadedBuffers();

  char m_name[512];                                  // "CDXFileMesh_Mesh"; unread
  ID3DXMesh* m_mesh;                                 // owned; its owner may replace it
  IDirect3DVertexBuffer9* m_vertexBuffer;            // owned; of the mesh as loaded
  IDirect3DIndexBuffer9* m_indexBuffer;              // owned; of the mesh as loaded
  IDirect3DVertexDeclaration9* m_vertexDeclaration;  // owned; of the mesh as loaded
  DWORD m_materialCount;                             // subset i draws material i
  D3DMATERIAL9* m_materials;                         // owned, m_materialCount entries
  IDirect3DBaseTexture9** m_materialTextures;        // owned, each entry owned or null

  CDXFileMesh(const CDXFileMesh&) = delete;
  CDXFileMesh& operator=(const CDXFileMesh&) = delete;
};

// The in-place optimisation, through which tests make it fail.
// ID3DXMesh::OptimizeInplace (flags, adjacency, no outputs).
using OptimizeMeshFn = HRESULT (*)(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency);
extern OptimizeMeshFn g_optimizeMesh;
