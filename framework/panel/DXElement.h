// DXElement: the look of one piece of a panel control: which skin texture and font slot
// of its dialog it uses, the text format, the piece of the skin image, and the state
// colours of the image tint and of the text. Every control owns copies of its
// elements; the dialog keeps the defaults per control type. UI thread only.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "ControlColors.h"

struct DXElement {
  UINT textureSlot;           // the dialog's texture slot
  UINT fontSlot;              // the dialog's font slot
  DWORD textFormat;           // DT_* flags for ID3DXFont::DrawTextA
  RECT textureRect;           // the piece, in image pixels
  DXBlendColor textureColor;  // tint of the piece
  DXBlendColor fontColor;     // colour of the text
};
