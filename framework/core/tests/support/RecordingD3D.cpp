// The recording fakes of Direct3D 9 and D3DX 9 objects.
#include "RecordingD3D.h"

#include <cstring>
#include <map>

namespace {

// Every live fake by address, so that logs can name the objects handed to a fake.
std::map<const void*, const FakeObject*>& Registry() {
  // A local static is built on first use, inside the first fake's constructor. Even a fake with
  // static lifetime is therefore destroyed before the map its destructor needs.
  static std::map<const void*, const FakeObject*> registry;
  return registry;
}

// The wide parameter keeps unsigned 32-bit values positive: a DWORD of 0xFFFFFFFF reads
// 4294967295, not -1. Expected texts must be built from the unsigned value as well.
std::string Number(long long value) { return std::to_string(value); }

std::string RectText(const RECT& r) {
  return "(" + Number(r.left) + ", " + Number(r.top) + ", " + Number(r.right) + ", " +
         Number(r.bottom) + ")";
}

}  // namespace

std::vector<std::string> CallLog::Matching(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : m_calls) {
    // An entry shorter than the prefix compares unequal, and an empty prefix selects the whole
    // log.
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  }
  return found;
}

std::string CallLog::Text() const {
  std::string text;
  for (const std::string& call : m_calls) text += call + "\n";
  return text;
}

// Arguments are numbers only; entries that contain names or rectangles are put together by hand in
// the methods that log them.
std::string Call(const std::string& object, const char* method,
                 std::initializer_list<long long> args) {
  std::string text = object + "." + method + "(";
  bool first = true;
  for (long long arg : args) {
    if (!first) text += ", ";
    text += Number(arg);
    first = false;
  }
  return text + ")";
}

// The address is only looked up, never dereferenced, so a pointer to a real or already destroyed
// object is harmless and gives "?".
std::string FakeName(const void* object) {
  if (!object) return "null";
  const auto found = Registry().find(object);
  return found == Registry().end() ? "?" : found->second->Name();
}

// The key is the address of the COM interface, not of this base. The fakes inherit from both, so
// the two addresses differ, and a caller of SetTexture or Draw passes the interface pointer.
FakeObject::FakeObject(CallLog* log, std::string name, const void* interfaceAddress)
    : m_log(log), m_name(std::move(name)), m_address(interfaceAddress) {
  Registry()[m_address] = this;
}

// Removing the entry keeps a later object at the same address from being logged under the old
// name.
FakeObject::~FakeObject() { Registry().erase(m_address); }

// The count starts at 1 for the creator's reference, so balanced code brings a created fake to 0.
// The object stays alive, and its Refs and records can still be read.
ULONG FakeObject::ReleaseFake(bool logged) {
  if (logged) m_log->Add(m_name + ".Release()");
  return static_cast<ULONG>(--m_refs);
}

// FakeStateBlock

HRESULT FakeStateBlock::Capture() {
  m_log->Add(Call(m_name, "Capture"));
  return S_OK;
}

HRESULT FakeStateBlock::Apply() {
  m_log->Add(Call(m_name, "Apply"));
  return S_OK;
}

// PrimitiveDraw

float PrimitiveDraw::FloatAt(UINT vertex, UINT offset) const {
  // The vertices are raw bytes, so memcpy reads the value without alignment or aliasing trouble.
  // With a stride of 20, vertex 2 at offset 4 starts at byte 44; all four bytes must lie inside
  // the copy.
  float value;
  std::memcpy(&value, &vertices[vertex * stride + offset], sizeof value);
  return value;
}

DWORD PrimitiveDraw::DwordAt(UINT vertex, UINT offset) const {
  DWORD value;
  std::memcpy(&value, &vertices[vertex * stride + offset], sizeof value);
  return value;
}

// FakeDevice

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  m_log->Add(Call(m_name, "SetRenderState", {state, value}));
  return S_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  m_log->Add(Call(m_name, "SetTextureStageState", {stage, type, value}));
  return S_OK;
}

HRESULT FakeDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  m_log->Add(Call(m_name, "SetSamplerState", {sampler, type, value}));
  return S_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  m_log->Add(m_name + ".SetTexture(" + Number(stage) + ", " + FakeName(texture) + ")");
  return S_OK;
}

HRESULT FakeDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
  m_log->Add(Call(m_name, "GetVertexDeclaration"));
  // The caller receives a reference as from a real device and must release it; a test sees
  // declaration.Refs() return to 1.
  declaration.AddRef();
  *out = &declaration;
  return S_OK;
}

HRESULT FakeDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* value) {
  m_log->Add(m_name + ".SetVertexDeclaration(" + FakeName(value) + ")");
  return S_OK;
}

HRESULT FakeDevice::SetFVF(DWORD fvf) {
  m_log->Add(Call(m_name, "SetFVF", {fvf}));
  return S_OK;
}

HRESULT FakeDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                    UINT stride) {
  m_log->Add(Call(m_name, "DrawPrimitiveUP", {type, count, stride}));
  // A fan or strip of n primitives has n + 2 vertices.
  const UINT vertices = count + 2;
  // The bytes are copied because the caller's array need only live for the call. A strip of 2
  // primitives with stride 20 copies 4 vertices, 80 bytes.
  const BYTE* bytes = static_cast<const BYTE*>(data);
  primitives.push_back({type, count, stride, std::vector<BYTE>(bytes, bytes + vertices * stride)});
  return S_OK;
}

HRESULT FakeDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
  m_log->Add(Call(m_name, "CreateStateBlock", {type}));
  // The attempt is already logged when it fails, and *out is not written.
  if (FAILED(createStateBlockResult)) return createStateBlockResult;
  // Held by unique_ptr, the blocks keep their addresses when the vector grows, so pointers handed
  // out earlier stay valid.
  stateBlocks.push_back(std::make_unique<FakeStateBlock>(m_log));
  *out = stateBlocks.back().get();
  return S_OK;
}

// FakeSprite

HRESULT FakeSprite::SetTransform(const D3DXMATRIX* matrix) {
  m_log->Add(Call(m_name, "SetTransform"));
  transform = *matrix;
  return S_OK;
}

HRESULT FakeSprite::Begin(DWORD flags) {
  m_log->Add(Call(m_name, "Begin", {flags}));
  return S_OK;
}

HRESULT FakeSprite::Draw(IDirect3DTexture9* texture, const RECT* piece, const D3DXVECTOR3* centre,
                         const D3DXVECTOR3* position, D3DCOLOR color) {
  m_log->Add(m_name + ".Draw(" + FakeName(texture) + ", " + (piece ? RectText(*piece) : "null") +
             ")");
  // The log names only texture and piece; position, colour and the transform in force are kept
  // here. A null piece becomes an all-zero RECT, so the log is what tells it from a real empty
  // one. The centre is not recorded.
  draws.push_back({FakeName(texture), piece ? *piece : RECT{},
                   position ? *position : D3DXVECTOR3(0, 0, 0), color, transform});
  return S_OK;
}

HRESULT FakeSprite::Flush() {
  m_log->Add(Call(m_name, "Flush"));
  return S_OK;
}

HRESULT FakeSprite::End() {
  m_log->Add(Call(m_name, "End"));
  return S_OK;
}

HRESULT FakeSprite::OnLostDevice() {
  m_log->Add(Call(m_name, "OnLostDevice"));
  return S_OK;
}

HRESULT FakeSprite::OnResetDevice() {
  m_log->Add(Call(m_name, "OnResetDevice"));
  return S_OK;
}

// FakeFont

INT FakeFont::DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect, DWORD format,
                        D3DCOLOR color) {
  // A negative count means a zero-terminated text; otherwise exactly count characters are taken.
  const int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
  if (format & DT_CALCRECT) {
    ++measurements;
    // Text is measured as one line, without wrapping. "Hello" at left 10, top 20 with the default
    // sizes gives right 10 + 7 * 5 = 45 and bottom 34.
    rect->right = rect->left + charWidth * length;
    rect->bottom = rect->top + height;
    return height;
  }
  const std::string drawn(text, static_cast<size_t>(length));
  m_log->Add(m_name + ".DrawText(" + drawn + ", " + RectText(*rect) + ")");
  draws.push_back({FakeName(sprite), drawn, *rect, format, color});
  // Setting drawResult to 0 makes drawing report failure, though the call has been logged and
  // kept.
  return drawResult < 0 ? height : drawResult;
}

HRESULT FakeFont::OnLostDevice() {
  m_log->Add(Call(m_name, "OnLostDevice"));
  return S_OK;
}

HRESULT FakeFont::OnResetDevice() {
  m_log->Add(Call(m_name, "OnResetDevice"));
  return S_OK;
}

// FakeD3DX

FakeD3DX* FakeD3DX::s_current = nullptr;

FakeD3DX::FakeD3DX(CallLog* log)
    : m_log(log),
      m_fontSeam(g_d3dxCreateFontA, &MakeFont),
      m_textureSeam(g_d3dxCreateTextureFromFileExA, &MakeTexture),
      m_spriteSeam(g_d3dxCreateSprite, &MakeSprite) {
  // The D3DX creation functions carry no user pointer, so the static replacements find their owner
  // through s_current.
  s_current = this;
}

FakeD3DX::~FakeD3DX() { s_current = nullptr; }

HRESULT WINAPI FakeD3DX::MakeFont(IDirect3DDevice9*, INT height, UINT width, UINT weight,
                                  UINT mipLevels, BOOL italic, DWORD charSet, DWORD precision,
                                  DWORD quality, DWORD pitchAndFamily, const char* face,
                                  ID3DXFont** font) {
  FakeD3DX* self = s_current;
  self->m_log->Add(std::string("D3DXCreateFontA(") + face + ", " + Number(height) + ", " +
                   Number(width) + ", " + Number(weight) + ", " + Number(mipLevels) + ", " +
                   Number(italic) + ", " + Number(charSet) + ", " + Number(precision) + ", " +
                   Number(quality) + ", " + Number(pitchAndFamily) + ")");
  // The request is logged before the prepared failure, so a test can check the arguments of a
  // failed creation too.
  if (FAILED(self->fontResult)) return self->fontResult;
  self->fonts.push_back(std::make_unique<FakeFont>(self->m_log, std::string("font(") + face + ")"));
  *font = self->fonts.back().get();
  return S_OK;
}

HRESULT WINAPI FakeD3DX::MakeTexture(IDirect3DDevice9*, const char* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
  FakeD3DX* self = s_current;
  // Sizes and filters are cast to int so that D3DX_DEFAULT reads -1. The colour key stays
  // unsigned: 0xFF000000 reads 4278190080.
  self->m_log->Add(std::string("D3DXCreateTextureFromFileExA(") + file + ", " +
                   Number(static_cast<int>(width)) + ", " + Number(static_cast<int>(height)) +
                   ", " + Number(mipLevels) + ", " + Number(usage) + ", " + Number(format) + ", " +
                   Number(pool) + ", " + Number(static_cast<int>(filter)) + ", " +
                   Number(static_cast<int>(mipFilter)) + ", " + Number(colorKey) + ")");
  // The name must match exactly, including case and path.
  if (self->missingFile == file) return D3DXERR_INVALIDDATA;
  self->textures.push_back(
      std::make_unique<FakeTexture>(self->m_log, std::string("texture(") + file + ")"));
  *texture = self->textures.back().get();
  // The image info is optional. Apart from the size its fields are zero, and the palette is not
  // written.
  if (info) {
    *info = {};
    info->Width = self->imageWidth;
    info->Height = self->imageHeight;
  }
  return S_OK;
}

HRESULT WINAPI FakeD3DX::MakeSprite(IDirect3DDevice9*, ID3DXSprite** sprite) {
  FakeD3DX* self = s_current;
  self->m_log->Add("D3DXCreateSprite()");
  if (FAILED(self->spriteResult)) return self->spriteResult;
  self->sprites.push_back(std::make_unique<FakeSprite>(self->m_log));
  *sprite = self->sprites.back().get();
  return S_OK;
}
