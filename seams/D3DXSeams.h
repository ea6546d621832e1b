// The D3DX calls that tests replace, one pointer per call, each defaulting to D3DX's
// own function: the control panel's fonts, skin textures and sprite, the viewer's
// overlay font and mesh smoothing. UI thread only; a test swaps a pointer with ScopedSeam
// (PlatformSeams.h).
#pragma once

#include <d3dx9.h>

using D3DXCreateFontAFn = HRESULT(WINAPI*)(IDirect3DDevice9* device, INT height, UINT width,
                                           UINT weight, UINT mipLevels, BOOL italic, DWORD charSet,
                                           DWORD outputPrecision, DWORD quality,
                                           DWORD pitchAndFamily, const char* face,
                                           ID3DXFont** font);
extern D3DXCreateFontAFn g_d3dxCreateFontA;

using D3DXCreateTextureFromFileExAFn = HRESULT(WINAPI*)(
    IDirect3DDevice9* device, const char* file, UINT width, UINT height, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* info, PALETTEENTRY* palette, IDirect3DTexture9** texture);
extern D3DXCreateTextureFromFileExAFn g_d3dxCreateTextureFromFileExA;

using D3DXCreateSpriteFn = HRESULT(WINAPI*)(IDirect3DDevice9* device, ID3DXSprite** sprite);
extern D3DXCreateSpriteFn g_d3dxCreateSprite;

// The viewer's overlay font (wide face name).
using D3DXCreateFontWFn = HRESULT(WINAPI*)(IDirect3DDevice9* device, INT height, UINT width,
                                           UINT weight, UINT mipLevels, BOOL italic, DWORD charSet,
                                           DWORD outputPrecision, DWORD quality,
                                           DWORD pitchAndFamily, const wchar_t* face,
                                           ID3DXFont** font);
extern D3DXCreateFontWFn g_d3dxCreateFontW;

// The viewer's mesh smoothing (mesh, adjacency, segments, quadratic normals, result,
// adjacency out). Wine's D3DX answers E_NOTIMPL and writes no result.
using D3DXTessellateNPatchesFn = HRESULT(WINAPI*)(ID3DXMesh* mesh, const DWORD* adjacency,
                                                  FLOAT segments, BOOL quadraticNormals,
                                                  ID3DXMesh** result, ID3DXBuffer** adjacencyOut);
extern D3DXTessellateNPatchesFn g_d3dxTessellateNPatches;
