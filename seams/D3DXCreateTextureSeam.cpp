// Default of the texture-file seam.
#include "D3DXSeams.h"

D3DXCreateTextureFromFileExAFn g_d3dxCreateTextureFromFileExA = &::D3DXCreateTextureFromFileExA;
