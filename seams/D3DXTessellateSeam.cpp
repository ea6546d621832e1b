// Default of the mesh-tessellation seam.
#include "D3DXSeams.h"

D3DXTessellateNPatchesFn g_d3dxTessellateNPatches = &::D3DXTessellateNPatches;
