// Recording stand-ins for the Direct3D 9 and D3DX 9 objects that framework code calls,
// for tests under Wine that check what the code asked of the device rather than a
// picture: FakeDevice, FakeStateBlock, FakeTexture, FakeVertexDeclaration, FakeSprite
// and FakeFont, all writing into one CallLog in call order; and FakeD3DX, which puts
// itself into the D3DX creation seams (D3DXSeams.h) for its lifetime and makes fakes
// instead of real fonts, textures and sprites. Test thread only.
//
// Ownership: the test (or FakeD3DX) owns every fake; Release only counts, so a test
// can check that each reference was given back. Methods that the framework does not
// call answer E_NOTIMPL or zero; extend a fake where new code needs more.
//
// Log entries read "object.Method(arguments)" with numbers in decimal, for example
// "device.SetRenderState(27, 1)" or "font(Arial).DrawText(Connect, ...)"; Call()
// builds the same text for expected sequences. Objects are named by the test or by
// FakeD3DX ("font(Arial)", "texture(skin.bmp)", "sprite", "stateblock").
#pragma once

#include <d3dx9.h>

#include <memory>
#include <string>
#include <vector>

#include "D3DXSeams.h"
#include "PlatformSeams.h"

class CallLog {
 public:
  void Add(const std::string &call) { m_calls.push_back(call); }
  void Clear() { m_calls.clear(); }
  const std::vector<std::string> &Calls() const { return m_calls; }
  // The entries that begin with the prefix, in order.
  std::vector<std::string> Matching(const std::string &prefix) const;
  // The whole log, one entry a line (for failure messages).
  std::string Text() const;

 private:
  std::vector<std::string> m_calls;
};

// "object.Method(a, b, ...)" with the numbers in decimal.
std::string Call(const std::string &object, const char *method,
                 std::initializer_list<long long> args = {});

// The name under which a fake is logged; "null" for null, "?" for an unknown object.
std::string FakeName(const void *object);

// Shared by every fake: a name, the log and a reference count that never deletes.
class FakeObject {
 public:
  // Registers the object's interface address under the name.
  FakeObject(CallLog *log, std::string name, const void *interfaceAddress);
  virtual ~FakeObject();
  const std::string &Name() const { return m_name; }
  long Refs() const { return m_refs; }

 protected:
  ULONG AddRefFake() { return static_cast<ULONG>(++m_refs); }
  ULONG ReleaseFake(bool logged);
  CallLog *m_log;
  std::string m_name;
  const void *m_address;
  long m_refs = 1;
};

#define FAKE_NOTIMPL(name, params) \
  HRESULT STDMETHODCALLTYPE name params override { return E_NOTIMPL; }
#define FAKE_ZERO(type, name, params) \
  type STDMETHODCALLTYPE name params override { return type(); }
#define FAKE_IUNKNOWN(logRelease)                                         \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override { \
    *out = nullptr;                                                       \
    return E_NOINTERFACE;                                                 \
  }                                                                       \
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefFake(); }      \
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseFake(logRelease); }

class FakeStateBlock : public IDirect3DStateBlock9, public FakeObject {
 public:
  explicit FakeStateBlock(CallLog *log, std::string name = "stateblock")
      : FakeObject(log, std::move(name), static_cast<IDirect3DStateBlock9 *>(this)) {}
  FAKE_IUNKNOWN(true)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9 **))
  HRESULT STDMETHODCALLTYPE Capture() override;
  HRESULT STDMETHODCALLTYPE Apply() override;
};

class FakeVertexDeclaration : public IDirect3DVertexDeclaration9, public FakeObject {
 public:
  explicit FakeVertexDeclaration(CallLog *log, std::string name = "declaration")
      : FakeObject(log, std::move(name), static_cast<IDirect3DVertexDeclaration9 *>(this)) {}
  FAKE_IUNKNOWN(true)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9 **))
  FAKE_NOTIMPL(GetDeclaration, (D3DVERTEXELEMENT9 *, UINT *))
};

class FakeTexture : public IDirect3DTexture9, public FakeObject {
 public:
  FakeTexture(CallLog *log, std::string name)
      : FakeObject(log, std::move(name), static_cast<IDirect3DTexture9 *>(this)) {}
  FAKE_IUNKNOWN(true)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9 **))
  FAKE_NOTIMPL(SetPrivateData, (REFGUID, const void *, DWORD, DWORD))
  FAKE_NOTIMPL(GetPrivateData, (REFGUID, void *, DWORD *))
  FAKE_NOTIMPL(FreePrivateData, (REFGUID))
  FAKE_ZERO(DWORD, SetPriority, (DWORD))
  FAKE_ZERO(DWORD, GetPriority, ())
  FAKE_ZERO(void, PreLoad, ())
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  FAKE_ZERO(DWORD, SetLOD, (DWORD))
  FAKE_ZERO(DWORD, GetLOD, ())
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  FAKE_NOTIMPL(SetAutoGenFilterType, (D3DTEXTUREFILTERTYPE))
  FAKE_ZERO(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType, ())
  FAKE_ZERO(void, GenerateMipSubLevels, ())
  FAKE_NOTIMPL(GetLevelDesc, (UINT, D3DSURFACE_DESC *))
  FAKE_NOTIMPL(GetSurfaceLevel, (UINT, IDirect3DSurface9 **))
  FAKE_NOTIMPL(LockRect, (UINT, D3DLOCKED_RECT *, const RECT *, DWORD))
  FAKE_NOTIMPL(UnlockRect, (UINT))
  FAKE_NOTIMPL(AddDirtyRect, (const RECT *))
};

// One DrawPrimitiveUP: its arguments and a copy of the vertex bytes.
struct PrimitiveDraw {
  D3DPRIMITIVETYPE type;
  UINT count, stride;
  std::vector<BYTE> vertices;
  // The float at a byte offset of vertex i (for positions), and the DWORD likewise.
  float FloatAt(UINT vertex, UINT offset) const;
  DWORD DwordAt(UINT vertex, UINT offset) const;
};

// Logs the state, texture, FVF, declaration and drawing calls of the panel; makes
// FakeStateBlocks. GetVertexDeclaration hands out `declaration` with a reference.
class FakeDevice : public IDirect3DDevice9, public FakeObject {
 public:
  explicit FakeDevice(CallLog *log, std::string name = "device")
      : FakeObject(log, std::move(name), static_cast<IDirect3DDevice9 *>(this)), declaration(log) {}

  HRESULT createStateBlockResult = S_OK;
  FakeVertexDeclaration declaration;
  std::vector<std::unique_ptr<FakeStateBlock>> stateBlocks;  // made by CreateStateBlock
  std::vector<PrimitiveDraw> primitives;                     // every DrawPrimitiveUP

  FAKE_IUNKNOWN(false)
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                 DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                            DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
  HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9 **out) override;
  HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9 *value) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void *data,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type,
                                             IDirect3DStateBlock9 **out) override;

  // Not used by the framework code under test yet.
  FAKE_NOTIMPL(TestCooperativeLevel, ())
  FAKE_ZERO(UINT, GetAvailableTextureMem, ())
  FAKE_NOTIMPL(EvictManagedResources, ())
  FAKE_NOTIMPL(GetDirect3D, (IDirect3D9 **))
  FAKE_NOTIMPL(GetDeviceCaps, (D3DCAPS9 *))
  FAKE_NOTIMPL(GetDisplayMode, (UINT, D3DDISPLAYMODE *))
  FAKE_NOTIMPL(GetCreationParameters, (D3DDEVICE_CREATION_PARAMETERS *))
  FAKE_NOTIMPL(SetCursorProperties, (UINT, UINT, IDirect3DSurface9 *))
  FAKE_ZERO(void, SetCursorPosition, (int, int, DWORD))
  FAKE_ZERO(WINBOOL, ShowCursor, (WINBOOL))
  FAKE_NOTIMPL(CreateAdditionalSwapChain, (D3DPRESENT_PARAMETERS *, IDirect3DSwapChain9 **))
  FAKE_NOTIMPL(GetSwapChain, (UINT, IDirect3DSwapChain9 **))
  FAKE_ZERO(UINT, GetNumberOfSwapChains, ())
  FAKE_NOTIMPL(Reset, (D3DPRESENT_PARAMETERS *))
  FAKE_NOTIMPL(Present, (const RECT *, const RECT *, HWND, const RGNDATA *))
  FAKE_NOTIMPL(GetBackBuffer, (UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9 **))
  FAKE_NOTIMPL(GetRasterStatus, (UINT, D3DRASTER_STATUS *))
  FAKE_NOTIMPL(SetDialogBoxMode, (WINBOOL))
  FAKE_ZERO(void, SetGammaRamp, (UINT, DWORD, const D3DGAMMARAMP *))
  FAKE_ZERO(void, GetGammaRamp, (UINT, D3DGAMMARAMP *))
  FAKE_NOTIMPL(CreateTexture,
               (UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9 **, HANDLE *))
  FAKE_NOTIMPL(CreateVolumeTexture, (UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                     IDirect3DVolumeTexture9 **, HANDLE *))
  FAKE_NOTIMPL(CreateCubeTexture,
               (UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9 **, HANDLE *))
  FAKE_NOTIMPL(CreateVertexBuffer,
               (UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9 **, HANDLE *))
  FAKE_NOTIMPL(CreateIndexBuffer,
               (UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9 **, HANDLE *))
  FAKE_NOTIMPL(CreateRenderTarget, (UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL,
                                    IDirect3DSurface9 **, HANDLE *))
  FAKE_NOTIMPL(CreateDepthStencilSurface, (UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD,
                                           WINBOOL, IDirect3DSurface9 **, HANDLE *))
  FAKE_NOTIMPL(UpdateSurface,
               (IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const POINT *))
  FAKE_NOTIMPL(UpdateTexture, (IDirect3DBaseTexture9 *, IDirect3DBaseTexture9 *))
  FAKE_NOTIMPL(GetRenderTargetData, (IDirect3DSurface9 *, IDirect3DSurface9 *))
  FAKE_NOTIMPL(GetFrontBufferData, (UINT, IDirect3DSurface9 *))
  FAKE_NOTIMPL(StretchRect, (IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const RECT *,
                             D3DTEXTUREFILTERTYPE))
  FAKE_NOTIMPL(ColorFill, (IDirect3DSurface9 *, const RECT *, D3DCOLOR))
  FAKE_NOTIMPL(CreateOffscreenPlainSurface,
               (UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9 **, HANDLE *))
  FAKE_NOTIMPL(SetRenderTarget, (DWORD, IDirect3DSurface9 *))
  FAKE_NOTIMPL(GetRenderTarget, (DWORD, IDirect3DSurface9 **))
  FAKE_NOTIMPL(SetDepthStencilSurface, (IDirect3DSurface9 *))
  FAKE_NOTIMPL(GetDepthStencilSurface, (IDirect3DSurface9 **))
  FAKE_NOTIMPL(BeginScene, ())
  FAKE_NOTIMPL(EndScene, ())
  FAKE_NOTIMPL(Clear, (DWORD, const D3DRECT *, DWORD, D3DCOLOR, float, DWORD))
  FAKE_NOTIMPL(SetTransform, (D3DTRANSFORMSTATETYPE, const D3DMATRIX *))
  FAKE_NOTIMPL(GetTransform, (D3DTRANSFORMSTATETYPE, D3DMATRIX *))
  FAKE_NOTIMPL(MultiplyTransform, (D3DTRANSFORMSTATETYPE, const D3DMATRIX *))
  FAKE_NOTIMPL(SetViewport, (const D3DVIEWPORT9 *))
  FAKE_NOTIMPL(GetViewport, (D3DVIEWPORT9 *))
  FAKE_NOTIMPL(SetMaterial, (const D3DMATERIAL9 *))
  FAKE_NOTIMPL(GetMaterial, (D3DMATERIAL9 *))
  FAKE_NOTIMPL(SetLight, (DWORD, const D3DLIGHT9 *))
  FAKE_NOTIMPL(GetLight, (DWORD, D3DLIGHT9 *))
  FAKE_NOTIMPL(LightEnable, (DWORD, WINBOOL))
  FAKE_NOTIMPL(GetLightEnable, (DWORD, WINBOOL *))
  FAKE_NOTIMPL(SetClipPlane, (DWORD, const float *))
  FAKE_NOTIMPL(GetClipPlane, (DWORD, float *))
  FAKE_NOTIMPL(GetRenderState, (D3DRENDERSTATETYPE, DWORD *))
  FAKE_NOTIMPL(BeginStateBlock, ())
  FAKE_NOTIMPL(EndStateBlock, (IDirect3DStateBlock9 **))
  FAKE_NOTIMPL(SetClipStatus, (const D3DCLIPSTATUS9 *))
  FAKE_NOTIMPL(GetClipStatus, (D3DCLIPSTATUS9 *))
  FAKE_NOTIMPL(GetTexture, (DWORD, IDirect3DBaseTexture9 **))
  FAKE_NOTIMPL(GetTextureStageState, (DWORD, D3DTEXTURESTAGESTATETYPE, DWORD *))
  FAKE_NOTIMPL(GetSamplerState, (DWORD, D3DSAMPLERSTATETYPE, DWORD *))
  FAKE_NOTIMPL(ValidateDevice, (DWORD *))
  FAKE_NOTIMPL(SetPaletteEntries, (UINT, const PALETTEENTRY *))
  FAKE_NOTIMPL(GetPaletteEntries, (UINT, PALETTEENTRY *))
  FAKE_NOTIMPL(SetCurrentTexturePalette, (UINT))
  FAKE_NOTIMPL(GetCurrentTexturePalette, (UINT *))
  FAKE_NOTIMPL(SetScissorRect, (const RECT *))
  FAKE_NOTIMPL(GetScissorRect, (RECT *))
  FAKE_NOTIMPL(SetSoftwareVertexProcessing, (WINBOOL))
  FAKE_ZERO(WINBOOL, GetSoftwareVertexProcessing, ())
  FAKE_NOTIMPL(SetNPatchMode, (float))
  FAKE_ZERO(float, GetNPatchMode, ())
  FAKE_NOTIMPL(DrawPrimitive, (D3DPRIMITIVETYPE, UINT, UINT))
  FAKE_NOTIMPL(DrawIndexedPrimitive, (D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT))
  FAKE_NOTIMPL(DrawIndexedPrimitiveUP,
               (D3DPRIMITIVETYPE, UINT, UINT, UINT, const void *, D3DFORMAT, const void *, UINT))
  FAKE_NOTIMPL(ProcessVertices,
               (UINT, UINT, UINT, IDirect3DVertexBuffer9 *, IDirect3DVertexDeclaration9 *, DWORD))
  FAKE_NOTIMPL(CreateVertexDeclaration, (const D3DVERTEXELEMENT9 *, IDirect3DVertexDeclaration9 **))
  FAKE_NOTIMPL(GetFVF, (DWORD *))
  FAKE_NOTIMPL(CreateVertexShader, (const DWORD *, IDirect3DVertexShader9 **))
  FAKE_NOTIMPL(SetVertexShader, (IDirect3DVertexShader9 *))
  FAKE_NOTIMPL(GetVertexShader, (IDirect3DVertexShader9 **))
  FAKE_NOTIMPL(SetVertexShaderConstantF, (UINT, const float *, UINT))
  FAKE_NOTIMPL(GetVertexShaderConstantF, (UINT, float *, UINT))
  FAKE_NOTIMPL(SetVertexShaderConstantI, (UINT, const int *, UINT))
  FAKE_NOTIMPL(GetVertexShaderConstantI, (UINT, int *, UINT))
  FAKE_NOTIMPL(SetVertexShaderConstantB, (UINT, const WINBOOL *, UINT))
  FAKE_NOTIMPL(GetVertexShaderConstantB, (UINT, WINBOOL *, UINT))
  FAKE_NOTIMPL(SetStreamSource, (UINT, IDirect3DVertexBuffer9 *, UINT, UINT))
  FAKE_NOTIMPL(GetStreamSource, (UINT, IDirect3DVertexBuffer9 **, UINT *, UINT *))
  FAKE_NOTIMPL(SetStreamSourceFreq, (UINT, UINT))
  FAKE_NOTIMPL(GetStreamSourceFreq, (UINT, UINT *))
  FAKE_NOTIMPL(SetIndices, (IDirect3DIndexBuffer9 *))
  FAKE_NOTIMPL(GetIndices, (IDirect3DIndexBuffer9 **))
  FAKE_NOTIMPL(CreatePixelShader, (const DWORD *, IDirect3DPixelShader9 **))
  FAKE_NOTIMPL(SetPixelShader, (IDirect3DPixelShader9 *))
  FAKE_NOTIMPL(GetPixelShader, (IDirect3DPixelShader9 **))
  FAKE_NOTIMPL(SetPixelShaderConstantF, (UINT, const float *, UINT))
  FAKE_NOTIMPL(GetPixelShaderConstantF, (UINT, float *, UINT))
  FAKE_NOTIMPL(SetPixelShaderConstantI, (UINT, const int *, UINT))
  FAKE_NOTIMPL(GetPixelShaderConstantI, (UINT, int *, UINT))
  FAKE_NOTIMPL(SetPixelShaderConstantB, (UINT, const WINBOOL *, UINT))
  FAKE_NOTIMPL(GetPixelShaderConstantB, (UINT, WINBOOL *, UINT))
  FAKE_NOTIMPL(DrawRectPatch, (UINT, const float *, const D3DRECTPATCH_INFO *))
  FAKE_NOTIMPL(DrawTriPatch, (UINT, const float *, const D3DTRIPATCH_INFO *))
  FAKE_NOTIMPL(DeletePatch, (UINT))
  FAKE_NOTIMPL(CreateQuery, (D3DQUERYTYPE, IDirect3DQuery9 **))
};

// One sprite Draw: the texture, source piece, position, colour and the transform then.
struct SpriteDraw {
  std::string texture;
  RECT piece;
  D3DXVECTOR3 position;
  D3DCOLOR color;
  D3DXMATRIX transform;
};

class FakeSprite : public ID3DXSprite, public FakeObject {
 public:
  explicit FakeSprite(CallLog *log, std::string name = "sprite")
      : FakeObject(log, std::move(name), static_cast<ID3DXSprite *>(this)) {
    D3DXMatrixIdentity(&transform);
  }

  D3DXMATRIX transform;           // the last SetTransform
  std::vector<SpriteDraw> draws;  // every Draw

  FAKE_IUNKNOWN(true)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9 **))
  FAKE_NOTIMPL(GetTransform, (D3DXMATRIX *))
  HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX *matrix) override;
  FAKE_NOTIMPL(SetWorldViewRH, (const D3DXMATRIX *, const D3DXMATRIX *))
  FAKE_NOTIMPL(SetWorldViewLH, (const D3DXMATRIX *, const D3DXMATRIX *))
  HRESULT STDMETHODCALLTYPE Begin(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9 *texture, const RECT *piece,
                                 const D3DXVECTOR3 *centre, const D3DXVECTOR3 *position,
                                 D3DCOLOR color) override;
  HRESULT STDMETHODCALLTYPE Flush() override;
  HRESULT STDMETHODCALLTYPE End() override;
  HRESULT STDMETHODCALLTYPE OnLostDevice() override;
  HRESULT STDMETHODCALLTYPE OnResetDevice() override;
};

// One DrawTextA that drew (not a measurement).
struct TextDraw {
  std::string sprite;
  std::string text;
  RECT rect;
  DWORD format;
  D3DCOLOR color;
};

// Every character is `charWidth` pixels wide and `height` high. DT_CALCRECT
// measurements are counted, not logged; every other DrawTextA is logged and kept.
class FakeFont : public ID3DXFont, public FakeObject {
 public:
  FakeFont(CallLog *log, std::string name)
      : FakeObject(log, std::move(name), static_cast<ID3DXFont *>(this)) {}

  int charWidth = 7;
  int height = 14;
  int drawResult = -1;  // what a drawing DrawTextA answers; -1: the height
  int measurements = 0;
  std::vector<TextDraw> draws;

  FAKE_IUNKNOWN(true)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9 **))
  FAKE_NOTIMPL(GetDescA, (D3DXFONT_DESCA *))
  FAKE_NOTIMPL(GetDescW, (D3DXFONT_DESCW *))
  FAKE_ZERO(WINBOOL, GetTextMetricsA, (TEXTMETRICA *))
  FAKE_ZERO(WINBOOL, GetTextMetricsW, (TEXTMETRICW *))
  FAKE_ZERO(HDC, GetDC, ())
  FAKE_NOTIMPL(GetGlyphData, (UINT, IDirect3DTexture9 **, RECT *, POINT *))
  FAKE_NOTIMPL(PreloadCharacters, (UINT, UINT))
  FAKE_NOTIMPL(PreloadGlyphs, (UINT, UINT))
  FAKE_NOTIMPL(PreloadTextA, (const char *, INT))
  FAKE_NOTIMPL(PreloadTextW, (const WCHAR *, INT))
  INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite *sprite, const char *text, INT count, RECT *rect,
                                  DWORD format, D3DCOLOR color) override;
  FAKE_ZERO(INT, DrawTextW, (ID3DXSprite *, const WCHAR *, INT, RECT *, DWORD, D3DCOLOR))
  HRESULT STDMETHODCALLTYPE OnLostDevice() override;
  HRESULT STDMETHODCALLTYPE OnResetDevice() override;
};

// For its lifetime, D3DXCreateFontA, D3DXCreateTextureFromFileExA and D3DXCreateSprite
// make fakes that it owns, each creation logged with its arguments, for example
// "D3DXCreateFontA(Arial, 14, 0, 400, 1, 0, 1, 0, 0, 0)" (face, height, width, weight,
// mip levels, italic, char set, precision, quality, pitch and family) and
// "D3DXCreateTextureFromFileExA(skin.bmp, -1, -1, 1, 0, 0, 1, -1, -1, 0)" (file, width,
// height, mip levels, usage, format, pool, filter, mip filter, colour key). One at a time.
class FakeD3DX {
 public:
  explicit FakeD3DX(CallLog *log);
  ~FakeD3DX();

  HRESULT fontResult = S_OK;                 // a failure makes no font
  HRESULT spriteResult = S_OK;               // a failure makes no sprite
  std::string missingFile;                   // this file answers D3DXERR_INVALIDDATA
  UINT imageWidth = 256, imageHeight = 128;  // reported for every image file

  std::vector<std::unique_ptr<FakeFont>> fonts;        // in order of creation
  std::vector<std::unique_ptr<FakeTexture>> textures;  // likewise
  std::vector<std::unique_ptr<FakeSprite>> sprites;    // likewise

  FakeD3DX(const FakeD3DX &) = delete;
  FakeD3DX &operator=(const FakeD3DX &) = delete;

 private:
  static HRESULT WINAPI MakeFont(IDirect3DDevice9 *, INT, UINT, UINT, UINT, BOOL, DWORD, DWORD,
                                 DWORD, DWORD, const char *, ID3DXFont **);
  static HRESULT WINAPI MakeTexture(IDirect3DDevice9 *, const char *, UINT, UINT, UINT, DWORD,
                                    D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO *,
                                    PALETTEENTRY *, IDirect3DTexture9 **);
  static HRESULT WINAPI MakeSprite(IDirect3DDevice9 *, ID3DXSprite **);
  static FakeD3DX *s_current;

  CallLog *m_log;
  ScopedSeam<D3DXCreateFontAFn> m_fontSeam;
  ScopedSeam<D3DXCreateTextureFromFileExAFn> m_textureSeam;
  ScopedSeam<D3DXCreateSpriteFn> m_spriteSeam;
};
