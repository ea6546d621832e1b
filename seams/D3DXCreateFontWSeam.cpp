// Default of the wide font-creation seam.
#include "D3DXSeams.h"

D3DXCreateFontWFn g_d3dxCreateFontW = &::D3DXCreateFontW;
