// SmoothMesh: the N-patch tessellation with which the scene smooths the room and the
// platform model its crate. UI thread (the device's).
#pragma once

#include "CDXFileMesh.h"

// Puts the tessellation of mesh->m_mesh (segments per edge, linear normals) in its
// place and releases the loaded one. When the tessellation fails (Wine's D3DX has
// none and answers E_NOTIMPL) the loaded mesh stays, so the mesh is never lost. The
// result of the tessellation; E_FAIL for an empty mesh.
HRESULT SmoothMesh(CDXFileMesh* mesh, float segments);
