// Default of the sprite-creation seam.
#include "D3DXSeams.h"

D3DXCreateSpriteFn g_d3dxCreateSprite = &::D3DXCreateSprite;
