// Recording fakes of a D3DX effect and mesh for the framework's tests: every call
// that drawing code makes on them (Begin, BeginPass, the parameter sets,
// CommitChanges, EndPass, End; DrawSubset on the mesh) is appended as one line of
// text to a shared log, so a test compares the whole sequence. Handles are the
// parameter names themselves (pass "g_txScene" and so on as D3DXHANDLE). Every other
// method answers E_NOTIMPL or nothing. Test thread only; owned by the test (their
// reference counts never free them).
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// "null" or the pointer in hex: how the log shows a texture.
std::string TextureLabel(const IDirect3DBaseTexture9* texture);

// All pure virtual methods of the interface need a body here, or the class could not be
// instantiated. The calls of interest are defined in the .cpp file; the rest are inline stubs that
// leave no line in the log and don't touch their output arguments. Call order isn't checked: a
// wrong sequence is recorded like a right one, and the test finds it by comparing the log.
class FakeEffect : public ID3DXEffect {
 public:
  // The log is kept by reference and must outlive the fake. A count of 2 makes a caller's pass
  // loop run twice; 0 makes it skip the passes, so only Begin and End remain.
  FakeEffect(CallLog& log, UINT passes) : m_log(log), m_passes(passes) {}

  // The out pointer is left unwritten, so a caller has to look at the result before using it.
  STDMETHOD(QueryInterface)(REFIID riid, void** out) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  // Code under test may release the fake as it would a real effect, and the test can go on using
  // it. The constant also means that unbalanced references can't be noticed through it.
  STDMETHOD_(ULONG, Release)() override { return 1; }
  // The texture is only printed as an address, neither dereferenced nor referenced, so a test can
  // pass any distinct pointer value as a marker.
  STDMETHOD(SetTexture)(D3DXHANDLE parameter, struct IDirect3DBaseTexture9* texture) override;
  // The four values are turned into text during the call, so the caller may reuse or change the
  // vector afterwards.
  STDMETHOD(SetVector)(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
  STDMETHOD(SetFloat)(D3DXHANDLE parameter, FLOAT f) override;
  // Writes the pass count through the pointer without a check, so it must not be null.
  STDMETHOD(Begin)(UINT* passes, DWORD flags) override;
  STDMETHOD(BeginPass)(UINT pass) override;
  // Logged so that a test can see it falls after the parameter sets and before DrawSubset.
  STDMETHOD(CommitChanges)() override;
  STDMETHOD(EndPass)() override;
  STDMETHOD(End)() override;

  // The description stays as the caller left it, here and in the other description getters below.
  STDMETHOD(GetDesc)(D3DXEFFECT_DESC* desc) override { return E_NOTIMPL; }
  STDMETHOD(GetParameterDesc)(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetTechniqueDesc)(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetPassDesc)(D3DXHANDLE pass, D3DXPASS_DESC* desc) override { return E_NOTIMPL; }
  STDMETHOD(GetFunctionDesc)(D3DXHANDLE shader, D3DXFUNCTION_DESC* desc) override {
    return E_NOTIMPL;
  }
  STDMETHOD_(D3DXHANDLE, GetParameter)(D3DXHANDLE parameter, UINT index) override {
    return nullptr;
  }
  // Finds nothing, whatever the name. Drawing code must therefore be handed its handles by the
  // test; one looked up here would show in the log as "(null handle)".
  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE parameter, const char* name) override {
    return nullptr;
  }
  STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)
  (D3DXHANDLE parameter, const char* semantic) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetParameterElement)(D3DXHANDLE parameter, UINT index) override {
    return nullptr;
  }
  STDMETHOD_(D3DXHANDLE, GetTechnique)(UINT index) override { return nullptr; }
  // Null as well, so code that picks a technique by name gets no handle to pass on.
  STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(const char* name) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetPass)(D3DXHANDLE technique, UINT index) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetPassByName)(D3DXHANDLE technique, const char* name) override {
    return nullptr;
  }
  STDMETHOD_(D3DXHANDLE, GetFunction)(UINT index) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetFunctionByName)(const char* name) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetAnnotation)(D3DXHANDLE object, UINT index) override { return nullptr; }
  STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(D3DXHANDLE object, const char* name) override {
    return nullptr;
  }
  // Fails and isn't logged. Drawing code that switched from SetVector to SetValue would thus lose
  // its line in the log, and a comparison of the whole sequence would notice.
  STDMETHOD(SetValue)(D3DXHANDLE parameter, const void* data, UINT bytes) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetValue)(D3DXHANDLE parameter, void* data, UINT bytes) override { return E_NOTIMPL; }
  STDMETHOD(SetBool)(D3DXHANDLE parameter, WINBOOL b) override { return E_NOTIMPL; }
  STDMETHOD(GetBool)(D3DXHANDLE parameter, WINBOOL* b) override { return E_NOTIMPL; }
  STDMETHOD(SetBoolArray)(D3DXHANDLE parameter, const WINBOOL* b, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetBoolArray)(D3DXHANDLE parameter, WINBOOL* b, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetInt)(D3DXHANDLE parameter, INT n) override { return E_NOTIMPL; }
  STDMETHOD(GetInt)(D3DXHANDLE parameter, INT* n) override { return E_NOTIMPL; }
  STDMETHOD(SetIntArray)(D3DXHANDLE parameter, const INT* n, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetIntArray)(D3DXHANDLE parameter, INT* n, UINT count) override { return E_NOTIMPL; }
  // Values given to SetFloat exist only as text in the log and can't be read back; the output
  // stays unchanged. GetVector and GetTexture behave the same way.
  STDMETHOD(GetFloat)(D3DXHANDLE parameter, FLOAT* f) override { return E_NOTIMPL; }
  STDMETHOD(SetFloatArray)(D3DXHANDLE parameter, const FLOAT* f, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetFloatArray)(D3DXHANDLE parameter, FLOAT* f, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetVector)(D3DXHANDLE parameter, D3DXVECTOR4* vector) override { return E_NOTIMPL; }
  // Unlike SetVector this leaves no trace, so colours set as an array don't appear in the log.
  STDMETHOD(SetVectorArray)(D3DXHANDLE parameter, const D3DXVECTOR4* vector, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetVectorArray)(D3DXHANDLE parameter, D3DXVECTOR4* vector, UINT count) override {
    return E_NOTIMPL;
  }
  // Matrices are refused and not recorded. A test can't tell from the log whether drawing code set
  // a world matrix, and code that stops on a failed result would stop here.
  STDMETHOD(SetMatrix)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetMatrix)(D3DXHANDLE parameter, D3DXMATRIX* matrix) override { return E_NOTIMPL; }
  STDMETHOD(SetMatrixArray)(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetMatrixArray)(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetMatrixPointerArray)
  (D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override { return E_NOTIMPL; }
  STDMETHOD(GetMatrixPointerArray)(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetMatrixTranspose)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetMatrixTranspose)(D3DXHANDLE parameter, D3DXMATRIX* matrix) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetMatrixTransposeArray)
  (D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override { return E_NOTIMPL; }
  STDMETHOD(GetMatrixTransposeArray)
  (D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override { return E_NOTIMPL; }
  STDMETHOD(SetMatrixTransposePointerArray)
  (D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override { return E_NOTIMPL; }
  STDMETHOD(GetMatrixTransposePointerArray)
  (D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override { return E_NOTIMPL; }
  STDMETHOD(SetString)(D3DXHANDLE parameter, const char* string) override { return E_NOTIMPL; }
  STDMETHOD(GetString)(D3DXHANDLE parameter, const char** string) override { return E_NOTIMPL; }
  // No pointer is written and no reference is handed out, so there is nothing for the caller to
  // release.
  STDMETHOD(GetTexture)(D3DXHANDLE parameter, struct IDirect3DBaseTexture9** texture) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetPixelShader)(D3DXHANDLE parameter, struct IDirect3DPixelShader9** shader) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetVertexShader)
  (D3DXHANDLE parameter, struct IDirect3DVertexShader9** shader) override { return E_NOTIMPL; }
  STDMETHOD(SetArrayRange)(D3DXHANDLE parameter, UINT start, UINT end) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetPool)(ID3DXEffectPool** pool) override { return E_NOTIMPL; }
  // Refused and unlogged; Begin works regardless, because it doesn't depend on a technique.
  STDMETHOD(SetTechnique)(D3DXHANDLE technique) override { return E_NOTIMPL; }
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() override { return nullptr; }
  STDMETHOD(ValidateTechnique)(D3DXHANDLE technique) override { return E_NOTIMPL; }
  STDMETHOD(FindNextValidTechnique)(D3DXHANDLE technique, D3DXHANDLE* next_technique) override {
    return E_NOTIMPL;
  }
  // Answers FALSE for any pair, so code that sets only the parameters in use would set none on
  // this fake.
  STDMETHOD_(WINBOOL, IsParameterUsed)(D3DXHANDLE parameter, D3DXHANDLE technique) override {
    return FALSE;
  }
  // There is no device behind the fake, so code that needs one must get it another way.
  STDMETHOD(GetDevice)(struct IDirect3DDevice9** device) override { return E_NOTIMPL; }
  // Reports failure, as OnResetDevice does, so device-loss handling that checks the result can't
  // succeed with this fake.
  STDMETHOD(OnLostDevice)() override { return E_NOTIMPL; }
  STDMETHOD(OnResetDevice)() override { return E_NOTIMPL; }
  STDMETHOD(SetStateManager)(ID3DXEffectStateManager* manager) override { return E_NOTIMPL; }
  STDMETHOD(GetStateManager)(ID3DXEffectStateManager** manager) override { return E_NOTIMPL; }
  // Opens no block: sets made after this call are still logged one by one as usual, and
  // EndParameterBlock returns a null handle.
  STDMETHOD(BeginParameterBlock)() override { return E_NOTIMPL; }
  STDMETHOD_(D3DXHANDLE, EndParameterBlock)() override { return nullptr; }
  STDMETHOD(ApplyParameterBlock)(D3DXHANDLE parameter_block) override { return E_NOTIMPL; }
  STDMETHOD(DeleteParameterBlock)(D3DXHANDLE parameter_block) override { return E_NOTIMPL; }
  // No second effect is created and the output pointer stays unwritten.
  STDMETHOD(CloneEffect)(struct IDirect3DDevice9* device, struct ID3DXEffect** effect) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetRawValue)
  (D3DXHANDLE parameter, const void* data, UINT byte_offset, UINT bytes) override {
    return E_NOTIMPL;
  }

 private:
  // Give the mesh fake the same log, and its draws land between the effect's calls in the order
  // they happened.
  CallLog& m_log;
  // Fixed at construction, so each Begin reports the same count.
  UINT m_passes;
};

// Only DrawSubset is recorded. Drawn with a one-pass FakeEffect on the same log, a typical run
// reads Begin 0, BeginPass 0, the parameter sets, CommitChanges, DrawSubset 0, EndPass, End. The
// other methods describe an empty mesh or fail.
class FakeMesh : public ID3DXMesh {
 public:
  // The log must outlive the mesh, since only a reference is stored.
  explicit FakeMesh(CallLog& log) : m_log(log) {}

  STDMETHOD(QueryInterface)(REFIID riid, void** out) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  // Any subset number is accepted and logged as given; there is no attribute table to check it
  // against.
  STDMETHOD(DrawSubset)(DWORD attrib_id) override;

  // Zero faces and vertices don't hold back DrawSubset, but code that loops over these counts does
  // nothing.
  STDMETHOD_(DWORD, GetNumFaces)() override { return 0; }
  STDMETHOD_(DWORD, GetNumVertices)() override { return 0; }
  // A format of 0 names no vertex components, so code can't derive a layout or a vertex size from
  // it.
  STDMETHOD_(DWORD, GetFVF)() override { return 0; }
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    return E_NOTIMPL;
  }
  // Zero, so it can't serve as a divisor when a vertex count is worked out from a buffer size.
  STDMETHOD_(DWORD, GetNumBytesPerVertex)() override { return 0; }
  STDMETHOD_(DWORD, GetOptions)() override { return 0; }
  STDMETHOD(GetDevice)(struct IDirect3DDevice9** device) override { return E_NOTIMPL; }
  STDMETHOD(CloneMeshFVF)
  (DWORD options, DWORD fvf, struct IDirect3DDevice9* device,
   struct ID3DXMesh** clone_mesh) override {
    return E_NOTIMPL;
  }
  // Neither clone method creates a mesh or writes the output pointer, so the result must be
  // checked before the clone is used.
  STDMETHOD(CloneMesh)
  (DWORD options, const D3DVERTEXELEMENT9* declaration, struct IDirect3DDevice9* device,
   struct ID3DXMesh** clone_mesh) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetVertexBuffer)(struct IDirect3DVertexBuffer9** vertex_buffer) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetIndexBuffer)(struct IDirect3DIndexBuffer9** index_buffer) override {
    return E_NOTIMPL;
  }
  // The data pointer isn't set, so a caller that ignores the result would write through whatever
  // the variable held. The index and attribute locks below act alike.
  STDMETHOD(LockVertexBuffer)(DWORD flags, void** data) override { return E_NOTIMPL; }
  STDMETHOD(UnlockVertexBuffer)() override { return E_NOTIMPL; }
  STDMETHOD(LockIndexBuffer)(DWORD flags, void** data) override { return E_NOTIMPL; }
  STDMETHOD(UnlockIndexBuffer)() override { return E_NOTIMPL; }
  // The table size isn't written either; a caller that asks for the size first must not allocate
  // by it after the failure.
  STDMETHOD(GetAttributeTable)
  (D3DXATTRIBUTERANGE* attrib_table, DWORD* attrib_table_size) override { return E_NOTIMPL; }
  STDMETHOD(ConvertPointRepsToAdjacency)(const DWORD* point_reps, DWORD* adjacency) override {
    return E_NOTIMPL;
  }
  STDMETHOD(ConvertAdjacencyToPointReps)(const DWORD* adjacency, DWORD* point_reps) override {
    return E_NOTIMPL;
  }
  // The adjacency array keeps its old contents, so it can't be passed on to an optimise step.
  STDMETHOD(GenerateAdjacency)(FLOAT epsilon, DWORD* adjacency) override { return E_NOTIMPL; }
  STDMETHOD(UpdateSemantics)(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    return E_NOTIMPL;
  }
  STDMETHOD(LockAttributeBuffer)(DWORD flags, DWORD** data) override { return E_NOTIMPL; }
  STDMETHOD(UnlockAttributeBuffer)() override { return E_NOTIMPL; }
  // Nothing is reordered and no mesh is returned; the remap outputs stay as they were.
  STDMETHOD(Optimize)
  (DWORD flags, const DWORD* adjacency_in, DWORD* adjacency_out, DWORD* face_remap,
   ID3DXBuffer** vertex_remap, ID3DXMesh** opt_mesh) override {
    return E_NOTIMPL;
  }
  STDMETHOD(OptimizeInplace)
  (DWORD flags, const DWORD* adjacency_in, DWORD* adjacency_out, DWORD* face_remap,
   ID3DXBuffer** vertex_remap) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetAttributeTable)
  (const D3DXATTRIBUTERANGE* attrib_table, DWORD attrib_table_size) override { return E_NOTIMPL; }

 private:
  // Shared with the effect fake and not owned, so clearing it between two draws in a test clears
  // it for both.
  CallLog& m_log;
};
