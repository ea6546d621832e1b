// The panel's shared fonts, textures, sprite and state block, and the dialog ring.
#include "DXDialogResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "D3DXSeams.h"
#include "DXDialog.h"
#include "WinHandles.h"

// Keeps fonts and textures as entries that dialogs share by index, separate from the device
// objects behind them. Asking for one already listed returns its index; a new one is recorded, and
// its object is made at once if a device exists, otherwise when the device is created. The device
// calls run in the order create, reset, lost, destroy: drawing needs the state block that reset
// makes and lost releases. The entries outlive the device, so indexes held by dialogs stay valid.
DXDialogResourceManager g_DialogResourceManager;

namespace {

// A stored name matches a request that it begins with, ignoring case.
bool NameMatches(const char* stored, const char* requested) {
  // Only the length of the request counts: a stored "Arial Black" serves a request for "arial",
  // but not the other way round.
  return _strnicmp(stored, requested, std::strlen(requested)) == 0;
}

void CopyName(char (&to)[260], const char* from) {
  std::strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

}  // namespace

DXDialogResourceManager::~DXDialogResourceManager() = default;

int DXDialogResourceManager::AddFont(const char* face, INT height, UINT weight) {
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const DXFontNode* node = m_fonts[i].get();
    if (NameMatches(node->face, face) && node->height == height && node->weight == weight)
      return static_cast<int>(i);
  }
  std::unique_ptr<DXFontNode> node(new (std::nothrow) DXFontNode{});
  if (!node) return -1;
  CopyName(node->face, face);
  node->height = height;
  node->weight = weight;
  m_fonts.push_back(std::move(node));
  const int index = static_cast<int>(m_fonts.size()) - 1;
  // A failed creation does not fail the call; the font stays null and DrawText reports it.
  if (m_device) CreateFontObject(index);
  return index;
}

int DXDialogResourceManager::AddTexture(const char* file) {
  for (size_t i = 0; i < m_textures.size(); ++i) {
    if (NameMatches(m_textures[i]->file, file)) return static_cast<int>(i);
  }
  std::unique_ptr<DXTextureNode> node(new (std::nothrow) DXTextureNode{});
  if (!node) return -1;
  CopyName(node->file, file);
  m_textures.push_back(std::move(node));
  const int index = static_cast<int>(m_textures.size()) - 1;
  if (m_device) CreateTextureObject(index);
  return index;
}

bool DXDialogResourceManager::RegisterDialog(DXDialog* dialog) {
  if (std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end()) return true;
  m_dialogs.push_back(dialog);
  const size_t count = m_dialogs.size();
  if (count > 1) {
    m_dialogs[count - 2]->m_nextDialog = dialog;
    dialog->m_prevDialog = m_dialogs[count - 2];
  }
  // Closes the ring. With A and B listed, adding C links B to C above, then C to A and A back to C
  // here; a lone dialog points to itself.
  m_dialogs.back()->m_nextDialog = m_dialogs.front();
  m_dialogs.front()->m_prevDialog = m_dialogs.back();
  return true;
}

HRESULT DXDialogResourceManager::CreateFontObject(int index) {
  DXFontNode* node = m_fonts[index].get();
  ReleaseAndClear(node->font);
  return g_d3dxCreateFontA(m_device, node->height, 0, node->weight, 1, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           node->face, &node->font);
}

HRESULT DXDialogResourceManager::CreateTextureObject(int index) {
  DXTextureNode* node = m_textures[index].get();
  if (node->file[0] == '\0') return S_OK;
  D3DXIMAGE_INFO info = {};
  // A managed texture survives a device reset, which is why the lost and reset steps leave
  // textures alone. The size in info is that of the picture in the file.
  const HRESULT hr = g_d3dxCreateTextureFromFileExA(
      m_device, node->file, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &node->texture);
  if (FAILED(hr)) return hr;
  node->width = info.Width;
  node->height = info.Height;
  return S_OK;
}

HRESULT DXDialogResourceManager::OnD3D9CreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const HRESULT hr = CreateFontObject(static_cast<int>(i));
    if (FAILED(hr)) return hr;
  }
  for (size_t i = 0; i < m_textures.size(); ++i) {
    const HRESULT hr = CreateTextureObject(static_cast<int>(i));
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = g_d3dxCreateSprite(device, &m_sprite);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT DXDialogResourceManager::OnD3D9ResetDevice() {
  for (const auto& node : m_fonts) {
    if (node->font) node->font->OnResetDevice();
  }
  if (m_sprite) m_sprite->OnResetDevice();
  // Overwrites the pointer, so OnD3D9LostDevice must have released the old block; an unreleased
  // one would also make the device reset fail.
  return m_device->CreateStateBlock(D3DSBT_ALL, &m_stateBlock);
}

void DXDialogResourceManager::OnD3D9LostDevice() {
  for (const auto& node : m_fonts) {
    if (node->font) node->font->OnLostDevice();
  }
  if (m_sprite) m_sprite->OnLostDevice();
  ReleaseAndClear(m_stateBlock);
}

void DXDialogResourceManager::OnD3D9DestroyDevice() {
  // Fonts and textures added from here on are only recorded until the next device arrives.
  m_device = nullptr;
  for (const auto& node : m_fonts) ReleaseAndClear(node->font);
  for (const auto& node : m_textures) ReleaseAndClear(node->texture);
  ReleaseAndClear(m_sprite);
}
