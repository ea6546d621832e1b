// DXDialogResourceManager: the Direct3D resources that every control panel draws with,
// shared by description (fonts by face, height and weight; textures by file), one
// sprite for all textured quads and text, and one state block that restores the device
// around a panel's drawing; also the ring of registered dialogs. One instance,
// g_DialogResourceManager, lives for the whole process; the viewer's device callbacks
// forward the four device events to it. UI thread only.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <vector>

#include "FrameworkGlobals.h"

class DXDialog;

// One distinct font; owned by the manager.
struct DXFontNode {
  char face[260];   // typeface name, at most 259 characters
  INT height;       // character height in pixels
  UINT weight;      // 400 is normal
  ID3DXFont* font;  // owned; null while no device exists
};

// One distinct image file; owned by the manager.
struct DXTextureNode {
  char file[260];              // path as given, at most 259 characters
  UINT width;                  // of the image file at the last creation; 0 before
  UINT height;                 // likewise
  IDirect3DTexture9* texture;  // owned; null without device or for an empty name
};

class DXDialogResourceManager {
 public:
  DXDialogResourceManager() = default;
  // Frees the entries; releases no Direct3D object (the device events do that).
  ~DXDialogResourceManager();

  // The index of the first entry that matches, or of a new one (created at once while a
  // device exists, its result ignored); -1 when no entry could be allocated. A stored
  // face or file matches when it begins with the requested one, ignoring case.
  int AddFont(const char* face, INT height, UINT weight);
  int AddTexture(const char* file);

  // Appends the dialog once and links the registered dialogs into a ring; always true.
  bool RegisterDialog(DXDialog* dialog);

  // Creates every font, every texture with a name, then the sprite; the first failure
  // is returned and nothing after it is created.
  HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device);
  // Resets fonts and sprite and creates the state block; its result is returned.
  HRESULT OnD3D9ResetDevice();
  void OnD3D9LostDevice();
  // Releases every device object; the entries keep their descriptions and indices.
  void OnD3D9DestroyDevice();

  // (Re-)creates one entry's device font.
  HRESULT CreateFontObject(int index);
  // Creates one entry's texture (S_OK without a name); for entries that hold none.
  HRESULT CreateTextureObject(int index);

  DXFontNode* GetFontNode(int index) const { return m_fonts[index].get(); }
  DXTextureNode* GetTextureNode(int index) const { return m_textures[index].get(); }

  DXDialogResourceManager(const DXDialogResourceManager&) = delete;
  DXDialogResourceManager& operator=(const DXDialogResourceManager&) = delete;

  IDirect3DStateBlock9* m_stateBlock = nullptr;            // owned; from reset to the next loss
  ID3DXSprite* m_sprite = nullptr;                         // owned; from creation to destruction
  std::vector<DXDialog*> m_dialogs;                        // registration order; not owned
  IDirect3DDevice9* m_device = nullptr;                    // not owned, no reference of its own
  std::vector<std::unique_ptr<DXTextureNode>> m_textures;  // index = position
  std::vector<std::unique_ptr<DXFontNode>> m_fonts;        // index = position
};
