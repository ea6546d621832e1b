// Tests of CDXFileMesh on a real device under Wine/Xvfb: the viewer's meshes load
// with their materials and textures; Render's pass and subset order, the skip of
// translucent subsets and the handles set per subset, through a recording effect;
// how texture names are found and typed; a failed optimisation or allocation; Destroy.
// The program runs from bin/mesh-tests: its fixtures go into the media folder there
// (found first); the generated media are found in ..\media.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CDXFileMesh.h"
#include "FakeEffect.h"
#include "PlatformSeams.h"
#include "TestDevice.h"
#include "TestMedia.h"

namespace {

// Beside the program, not in the current directory. The texture lookup searches here before the
// parent's media folder.
std::string FixtureFolder() { return ProgramFolder() + "\\media"; }
bool WriteFixture(const std::string& name, const std::string& bytes) {
  // The result is ignored because the folder exists from the second call on; if it really cannot
  // be made, the fopen below fails.
  CreateDirectoryA(FixtureFolder().c_str(), nullptr);
  // Binary mode, since a text-mode write would turn each 0x0A byte of an image into two bytes.
  FILE* f = std::fopen((FixtureFolder() + "\\" + name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its own failure counts
  // too, because buffered bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

struct FixtureMaterial {
  // Below 1 the subset counts as translucent and Render leaves it out.
  float alpha;
  std::string texture;  // empty: none
};

// An X file with one quad per material, quad i in material i; diffuse (0.5, 0.25, i/8,
// alpha), power 10 + i, specular (0.1 i, 0, 0).
std::string FixtureMesh(const std::vector<FixtureMaterial>& materials) {
  // Needs at least one material: the list terminators are written with the last element, so an
  // empty list would have none.
  const size_t n = materials.size();
  std::string x = "xof 0303txt 0032\nMesh Fixture {\n" + std::to_string(4 * n) + ";\n";
  char line[160];
  for (size_t i = 0; i < n; ++i) {
    // Quad i spans x from 2i to 2i + 1, so the quads neither touch nor share vertices.
    const float o = static_cast<float>(i) * 2;
    const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
      // Within a list, elements are separated by a comma and the last one ends with a semicolon;
      // that comes after the semicolon that closes the vector itself.
      std::snprintf(line, sizeof line, "%f;%f;0.0;%s\n", o + corners[c][0], corners[c][1],
                    i + 1 == n && c == 3 ? ";" : ",");
      x += line;
    }
  }
  x += std::to_string(n) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    // One four-cornered face per quad. Quad 1, for example, uses vertices 4 to 7.
    std::snprintf(line, sizeof line, "4;%zu,%zu,%zu,%zu;%s\n", 4 * i, 4 * i + 1, 4 * i + 2,
                  4 * i + 3, i + 1 == n ? ";" : ",");
    x += line;
  }
  // The first number counts the materials and the second the face indices; they are equal because
  // each material has exactly one face.
  x += "MeshMaterialList {\n" + std::to_string(n) + ";\n" + std::to_string(n) + ";\n";
  for (size_t i = 0; i < n; ++i) x += std::to_string(i) + (i + 1 == n ? ";\n" : ",");
  for (size_t i = 0; i < n; ++i) {
    // Every material gets different values, so a mix-up of subsets shows in the recorded calls:
    // material 2 has blue 0.25, power 12 and specular red 0.2.
    std::snprintf(line, sizeof line,
                  "Material {\n0.5;0.25;%f;%f;;\n%f;\n%f;0.0;0.0;;\n0.0;0.0;0.0;;\n", i / 8.0,
                  materials[i].alpha, 10.0 + i, 0.1 * i);
    x += line;
    // Without a name the whole block is left out, which is different from naming a file that does
    // not exist.
    if (!materials[i].texture.empty())
      x += "TextureFilename {\n\"" + materials[i].texture + "\";\n}\n";
    x += "}\n";
  }
  return x + "}\n}\n";
}

// A DDS file of 4 x 4 A8R8G8B8 pixels: six faces of a cube, or a volume 4 deep.
std::string Dds(bool cube) {
  // 32 words of 4 bytes: the magic number and the 124-byte header whose size goes into h[1].
  std::vector<uint32_t> h(32, 0);
  h[0] = 0x20534444;  // "DDS "
  h[1] = 124;
  h[2] = 0x1007 | (cube ? 0 : 0x800000);  // caps, height, width, pixel format (, depth)
  h[3] = 4;
  h[4] = 4;
  // The depth, which only the volume has; its flag in h[2] says that this field is valid.
  h[6] = cube ? 0 : 4;
  h[19] = 32;
  h[20] = 0x41;  // RGB with alpha
  // The masks for red, green, blue and alpha. Together they cover the 32 bits per pixel given in
  // h[22].
  h[22] = 32;
  h[23] = 0x00FF0000;
  h[24] = 0x0000FF00;
  h[25] = 0x000000FF;
  h[26] = 0xFF000000;
  h[27] = 0x1000 | 0x8;                      // texture, complex
  h[28] = cube ? 0x200 | 0xFC00 : 0x200000;  // all six cube faces, or a volume
  std::string bytes(reinterpret_cast<const char*>(h.data()), h.size() * 4);
  // Six faces of 4 x 4 pixels at 4 bytes are 384 bytes. The volume needs only 4 x 4 x 4 x 4 = 256
  // of them, so one size serves both.
  bytes.append(static_cast<size_t>(6 * 4 * 4 * 4), '\x7f');
  return bytes;
}

class FileMeshTest : public ::testing::Test {
 protected:
  // Runs once for the suite, as the images are only read afterwards; fixture.x, in contrast, is
  // rewritten by CreateFrom.
  static void SetUpTestSuite() {
    std::string bmp;
    FILE* f = std::fopen(ViewerMedia("crate.bmp").c_str(), "rb");
    ASSERT_NE(f, nullptr) << "the generated media are missing";
    char chunk[4096];
    // Reads until fread returns 0 and appends by count, since image data contains zero bytes that
    // would end a C string.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bmp.append(chunk, n);
    std::fclose(f);
    ASSERT_TRUE(WriteFixture("fixture.bmp", bmp));
    ASSERT_TRUE(WriteFixture("fixture-cube.dds", Dds(true)));
    ASSERT_TRUE(WriteFixture("fixture-volume.dds", Dds(false)));
    // Starts with the two letters of a bitmap, so the file exists and looks like one but cannot be
    // decoded.
    ASSERT_TRUE(WriteFixture("fixture-broken.bmp", "BM not really an image"));
  }

  void SetUp() override { ASSERT_TRUE(m_device.Ok()) << m_device.Why(); }

  HRESULT CreateFrom(CDXFileMesh& mesh, const std::vector<FixtureMaterial>& materials) {
    // Overwrites the same fixture.x on each call, so tests that use it must not run at the same
    // time in one folder. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    EXPECT_TRUE(WriteFixture("fixture.x", FixtureMesh(materials)));
    return mesh.Create(m_device.Device(), (FixtureFolder() + "\\fixture.x").c_str());
  }

  static void ExpectEmpty(const CDXFileMesh& mesh, const char* when) {
    EXPECT_STREQ(mesh.m_name, "CDXFileMesh_Mesh") << when;
    EXPECT_EQ(mesh.m_mesh, nullptr) << when;
    EXPECT_EQ(mesh.m_vertexBuffer, nullptr) << when;
    EXPECT_EQ(mesh.m_indexBuffer, nullptr) << when;
    EXPECT_EQ(mesh.m_vertexDeclaration, nullptr) << when;
    EXPECT_EQ(mesh.m_materialCount, 0u) << when;
    EXPECT_EQ(mesh.m_materials, nullptr) << when;
    EXPECT_EQ(mesh.m_materialTextures, nullptr) << when;
  }

  TestDevice m_device{64, 64};
};

TEST_F(FileMeshTest, NewAndDestroyedObjectsAreEmptyAndDrawNothing) {
  CDXFileMesh mesh;
  ExpectEmpty(mesh, "new");
  CallLog log;
  // The second argument is the number of passes that the effect reports, as the expected logs
  // below show.
  FakeEffect effect(log, 1);
  // Without a mesh, Render has to fail before it touches the effect; the empty log proves that not
  // even Begin was called.
  EXPECT_EQ(mesh.Render(&effect, "g_txScene", "g_matDiffuse", nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(log.empty());

  ASSERT_EQ(mesh.Create(m_device.Device(), ViewerMedia("cell.x").c_str()), S_OK);
  EXPECT_EQ(mesh.Destroy(), S_OK);
  ExpectEmpty(mesh, "after Destroy");
  // A second Destroy finds only null pointers and must still succeed, so an owner may call it
  // without checking.
  EXPECT_EQ(mesh.Destroy(), S_OK);
  ExpectEmpty(mesh, "after a second Destroy");
  EXPECT_EQ(mesh.Render(&effect, "g_txScene", "g_matDiffuse", nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(log.empty());
}

TEST_F(FileMeshTest, ViewerMeshesLoadWithSortedSubsetsMaterialsAndTextures) {
  const struct {
    const char* file;
    DWORD materials;
  } cases[] = {{"cell.x", 3}, {"crate.x", 1}};
  for (const auto& c : cases) {
    CDXFileMesh mesh;
    ASSERT_EQ(mesh.Create(m_device.Device(), ViewerMedia(c.file).c_str()), S_OK) << c.file;
    ASSERT_EQ(mesh.m_materialCount, c.materials) << c.file;
    EXPECT_NE(mesh.m_vertexBuffer, nullptr) << c.file;
    EXPECT_NE(mesh.m_indexBuffer, nullptr) << c.file;
    EXPECT_NE(mesh.m_vertexDeclaration, nullptr) << c.file;
    // The effect takes the texture where the vertex colour's alpha is 0.
    EXPECT_EQ(mesh.m_mesh->GetFVF(),
              DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1})
        << c.file;
    DWORD ranges = 0;
    // With a null table the call only reports the number of ranges. One range per material means
    // that the faces are grouped; an unsorted mesh would have no table or a different count.
    mesh.m_mesh->GetAttributeTable(nullptr, &ranges);
    EXPECT_EQ(ranges, c.materials) << c.file << ": subsets not sorted by material";
    for (DWORD i = 0; i < mesh.m_materialCount; ++i) {
      EXPECT_EQ(mesh.m_materials[i].Diffuse.a, 1.0f) << c.file << " material " << i;
      // ASSERT, because the next line goes through the pointer.
      ASSERT_NE(mesh.m_materialTextures[i], nullptr) << c.file << " material " << i;
      EXPECT_EQ(mesh.m_materialTextures[i]->GetType(), D3DRTYPE_TEXTURE) << c.file;
    }
  }
}

// Subset i: SetTexture, SetVector diffuse and specular, SetFloat power (each for a
// non-null handle), CommitChanges, DrawSubset i.
std::vector<std::string> SubsetCalls(const CDXFileMesh& mesh, DWORD i, bool all) {
  // The expected values come from the mesh's own materials, so this checks what Render passes on
  // and not what the loader read.
  const D3DMATERIAL9& m = mesh.m_materials[i];
  char text[128];
  std::vector<std::string> calls;
  calls.push_back("SetTexture g_txScene " + TextureLabel(mesh.m_materialTextures[i]));
  std::snprintf(text, sizeof text, "SetVector g_matDiffuse %g %g %g %g", m.Diffuse.r, m.Diffuse.g,
                m.Diffuse.b, m.Diffuse.a);
  calls.push_back(text);
  // False stands for null specular and power handles, for which Render must make no call at all.
  if (all) {
    std::snprintf(text, sizeof text, "SetVector g_matSpecular %g %g %g %g", m.Specular.r,
                  m.Specular.g, m.Specular.b, m.Specular.a);
    calls.push_back(text);
    std::snprintf(text, sizeof text, "SetFloat g_matPower %g", m.Power);
    calls.push_back(text);
  }
  // Parameters changed between BeginPass and EndPass reach the device only through CommitChanges,
  // so it has to follow the last setter and come before the draw.
  calls.push_back("CommitChanges");
  calls.push_back("DrawSubset " + std::to_string(i));
  return calls;
}

TEST_F(FileMeshTest, RenderDrawsOpaqueSubsetsInOrderInEveryPassOfAReplacedMesh) {
  // Material 1 is translucent; 2 names a texture that is nowhere, 3 none at all.
  CDXFileMesh mesh;
  ASSERT_EQ(
      CreateFrom(mesh,
                 {{1.0f, "fixture.bmp"}, {0.5f, "fixture.bmp"}, {1.0f, "absent.bmp"}, {1.0f, ""}}),
      S_OK);
  ASSERT_EQ(mesh.m_materialCount, 4u);
  // Makes sure that the recorded SetTexture calls include a real texture and do not merely compare
  // nulls.
  ASSERT_NE(mesh.m_materialTextures[0], nullptr);

  // The owner's replacement is drawn with the materials from the file.
  CallLog log;
  FakeMesh replacement(log);
  // The member holds a reference that must be given back before the pointer is overwritten, or the
  // loaded mesh would leak.
  mesh.m_mesh->Release();
  mesh.m_mesh = &replacement;
  FakeEffect effect(log, 2);

  struct {
    const char* name;
    // Both are set or both are null in each case, so testing the specular handle alone decides
    // which calls are expected.
    D3DXHANDLE specular, power;
  } const cases[] = {{"all four handles (the room)", "g_matSpecular", "g_matPower"},
                     {"texture and diffuse only (the crate)", nullptr, nullptr}};
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(mesh.Render(&effect, "g_txScene", "g_matDiffuse", c.specular, c.power), S_OK);
    std::vector<std::string> expected = {"Begin 0"};
    for (int pass = 0; pass < 2; ++pass) {
      expected.push_back("BeginPass " + std::to_string(pass));
      // Subset 1 is missing because its alpha is 0.5. Subsets 2 and 3 have no texture but are
      // opaque, so they are drawn with a null one.
      for (DWORD i : {0u, 2u, 3u}) {
        const auto calls = SubsetCalls(mesh, i, c.specular != nullptr);
        expected.insert(expected.end(), calls.begin(), calls.end());
      }
      expected.push_back("EndPass");
    }
    expected.push_back("End");
    EXPECT_EQ(log, expected) << c.name;
  }
  // The replacement lives on the stack and belongs to this test, so the mesh must let go of it
  // before it is destroyed.
  mesh.m_mesh = nullptr;
}

TEST_F(FileMeshTest, TexturesAreFoundByNameInTheMediaFolderAndTypedByTheirImage) {
  // The two climbing names lead to files that exist, so a null texture shows that the name was
  // refused and not just not found. The 300-character name exceeds the 260 of MAX_PATH.
  const struct {
    const char* name;
    std::string texture;
    D3DRESOURCETYPE type;  // D3DRTYPE_FORCE_DWORD: no texture
  } cases[] = {
      {"2D image beside the program", "fixture.bmp", D3DRTYPE_TEXTURE},
      {"only in the parent's media folder", "floor.bmp", D3DRTYPE_TEXTURE},
      {"cube map", "fixture-cube.dds", D3DRTYPE_CUBETEXTURE},
      {"volume", "fixture-volume.dds", D3DRTYPE_VOLUMETEXTURE},
      {"missing file", "absent.bmp", D3DRTYPE_FORCE_DWORD},
      {"unreadable image", "fixture-broken.bmp", D3DRTYPE_FORCE_DWORD},
      {"climbs to an existing file", "..\\media\\floor.bmp", D3DRTYPE_FORCE_DWORD},
      {"climbs through a subfolder", "sub\\..\\fixture.bmp", D3DRTYPE_FORCE_DWORD},
      {"too long for a path", std::string(300, 'x') + ".bmp", D3DRTYPE_FORCE_DWORD},
  };
  for (const auto& c : cases) {
    CDXFileMesh mesh;
    // Create reports success in the failing cases too: a texture that cannot be had leaves a null
    // entry and does not fail the mesh.
    ASSERT_EQ(CreateFrom(mesh, {{1.0f, c.texture}}), S_OK) << c.name;
    ASSERT_EQ(mesh.m_materialCount, 1u) << c.name;
    // Borrowed from the mesh without a reference of its own, so it must not be released here.
    IDirect3DBaseTexture9* texture = mesh.m_materialTextures[0];
    if (c.type == D3DRTYPE_FORCE_DWORD) {
      EXPECT_EQ(texture, nullptr) << c.name;
    } else {
      ASSERT_NE(texture, nullptr) << c.name;
      EXPECT_EQ(texture->GetType(), c.type) << c.name;
    }
  }
}

// The optimisation as the tests steer it: the flags of each call, and a failure
// (E_NOTIMPL, as Wine gives) always or when one of the failing flags is asked for.
std::vector<DWORD> g_optimiseFlags;
// A bit mask: a call fails if it asks for at least one of these flags, and 0 makes none fail on
// this account.
DWORD g_failingFlags = 0;
bool g_failAlways = false;

HRESULT FakeOptimise(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency) {
  g_optimiseFlags.push_back(flags);
  // Returns before the real call, so the mesh stays exactly as it was loaded.
  if (g_failAlways || (flags & g_failingFlags)) return E_NOTIMPL;
  return mesh->OptimizeInplace(flags, adjacency, nullptr, nullptr, nullptr);
}

TEST_F(FileMeshTest, OptimisationWithoutTheVertexCacheStepStillSortsSubsets) {
  ScopedSeam<OptimizeMeshFn> seam(g_optimizeMesh, FakeOptimise);
  // These globals keep their values from one test to the next, so they are set again before use.
  g_optimiseFlags.clear();
  g_failAlways = false;
  g_failingFlags = D3DXMESHOPT_VERTEXCACHE;
  CDXFileMesh mesh;
  EXPECT_EQ(mesh.Create(m_device.Device(), ViewerMedia("cell.x").c_str()), S_OK);
  EXPECT_EQ(mesh.m_materialCount, 3u);
  const DWORD sort = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT;
  // Two calls in this order: the full request, which the fake refuses, then a retry without the
  // vertex cache flag. The sort must survive the retry, because subsets are drawn by material.
  EXPECT_EQ(g_optimiseFlags, (std::vector<DWORD>{sort | D3DXMESHOPT_VERTEXCACHE, sort}));
}

TEST_F(FileMeshTest, FailedOptimisationOrAllocationLeavesAMeshThatDrawsNoSubset) {
  CallLog log;
  FakeEffect effect(log, 1);
  {
    ScopedSeam<OptimizeMeshFn> seam(g_optimizeMesh, FakeOptimise);
    g_failAlways = true;
    CDXFileMesh mesh;
    EXPECT_EQ(CreateFrom(mesh, {{1.0f, "fixture.bmp"}, {1.0f, ""}}), E_NOTIMPL);
    // This is why Render below returns S_OK and not E_FAIL: there is a mesh, so the effect runs
    // through its pass, but with a material count of 0 no subset is drawn.
    EXPECT_NE(mesh.m_mesh, nullptr) << "the loaded mesh is kept";
    EXPECT_EQ(mesh.m_materialCount, 0u);
    EXPECT_EQ(mesh.m_materials, nullptr);
    EXPECT_EQ(mesh.Render(&effect, "g_txScene", "g_matDiffuse", nullptr, nullptr), S_OK);
    EXPECT_EQ(log, (CallLog{"Begin 0", "BeginPass 0", "EndPass", "End"}));
  }
  {
    CDXFileMesh mesh;
    D3DXMATERIAL material = {};
    // At 68 bytes per D3DMATERIAL9 this would take about 292 GB. The single material above is
    // enough only because the allocation fails before the materials are read.
    mesh.m_materialCount = 0xFFFFFFFFu;  // more than can be allocated
    EXPECT_EQ(mesh.LoadMaterials(m_device.Device(), &material), E_OUTOFMEMORY);
    // The count must go back to 0 together with the arrays, or a later loop over the materials
    // would go through null pointers.
    EXPECT_EQ(mesh.m_materialCount, 0u);
    EXPECT_EQ(mesh.m_materials, nullptr);
    EXPECT_EQ(mesh.m_materialTextures, nullptr);
  }
}

TEST_F(FileMeshTest, AFileThatCannotBeLoadedLeavesTheObjectEmpty) {
  CDXFileMesh mesh;
  // Announces three vertices and ends before the first, so the header is accepted but the mesh
  // cannot be read.
  ASSERT_TRUE(WriteFixture("fixture-broken.x", "xof 0303txt 0032\nMesh {\n3;\n"));
  // Both files go through the same object, so the second Create also shows that a failed one can
  // be followed by another.
  for (const std::string& file :
       {FixtureFolder() + "\\fixture-broken.x", FixtureFolder() + "\\absent.x"}) {
    EXPECT_TRUE(FAILED(mesh.Create(m_device.Device(), file.c_str()))) << file;
    ExpectEmpty(mesh, file.c_str());
  }
}

}  // namespace
