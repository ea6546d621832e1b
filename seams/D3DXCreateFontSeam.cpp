// Default of the font-creation seam.
#include "D3DXSeams.h"

D3DXCreateFontAFn g_d3dxCreateFontA = &::D3DXCreateFontA;
