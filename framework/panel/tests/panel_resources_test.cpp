// The dialog resource manager against fake D3DX objects: sharing fonts and textures by
// description, the device events in index order and re-creation under the same indices,
// failures, and the ring of registered dialogs.
#include <gtest/gtest.h>

#include "DXDialog.h"
#include "DXDialogResourceManager.h"
#include "RecordingD3D.h"

namespace {

// Runs a DXDialogResourceManager through its whole life without real graphics: requests are stored
// with or without a device, and a create event turns the stored descriptions into D3DX objects.
// FakeD3DX and FakeDevice write each call they receive into a CallLog, so the tests can compare
// the exact calls and their order. Fonts and textures have separate index sequences, and an index
// stays valid when the object behind it is released and made again. Most checks read the manager's
// public members directly, so a change to its entry lists or pointers shows up here. The last test
// needs no fakes, as it follows just the next and previous links between dialogs.
struct FontRequest {
  const char* face;
  INT height;
  UINT weight;
};

// One row: the fonts added first, the font then requested, the index that request must return and
// the number of entries afterwards.
struct FontCase {
  const char* name;
  std::vector<FontRequest> stored;
  FontRequest request;
  int index;
  size_t entries;
};

// The face comparison ignores case and covers the length of the requested name. A stored "Arial
// Black" therefore satisfies a request for "Arial", while a stored "Arial" does not satisfy "Arial
// Black". Height and weight must be equal. In the last row entry 0 fails on the face and entry 2
// on the weight 700, which leaves index 1.
TEST(PanelResources, FontsAreSharedByFaceHeightAndWeight) {
  const FontCase cases[] = {
      {"the same font twice", {{"Arial", 14, 400}}, {"Arial", 14, 400}, 0, 1},
      {"the face in lower case", {{"Arial", 14, 400}}, {"arial", 14, 400}, 0, 1},
      {"another weight", {{"Arial", 14, 400}}, {"Arial", 14, 700}, 1, 2},
      {"another height", {{"Arial", 14, 400}}, {"Arial", 16, 400}, 1, 2},
      {"a stored face that begins with the name",
       {{"Arial Black", 14, 400}},
       {"Arial", 14, 400},
       0,
       1},
      {"a longer requested face", {{"Arial", 14, 400}}, {"Arial Black", 14, 400}, 1, 2},
      {"the first match wins",
       {{"Courier", 14, 400}, {"Arial", 14, 400}, {"arial", 14, 700}},
       {"ARIAL", 14, 400},
       1,
       3},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each row makes the indices start at 0; without a device the requests are
    // stored as descriptions.
    DXDialogResourceManager manager;
    for (const FontRequest& r : c.stored) manager.AddFont(r.face, r.height, r.weight);
    EXPECT_EQ(c.index, manager.AddFont(c.request.face, c.request.height, c.request.weight));
    // The size separates a shared entry from a new one: one stored font and a request of another
    // weight give 2, a repeated font leaves 1.
    EXPECT_EQ(c.entries, manager.m_fonts.size());
  }
}

struct TextureCase {
  const char* name;
  std::vector<const char*> stored;
  const char* request;
  int index;
  size_t entries;
};

// File names follow the same rule as font faces: case is ignored and the length of the request
// decides. A stored "skin.bmp.old" thus answers a request for "skin.bmp" with index 0 and adds no
// entry.
TEST(PanelResources, TexturesAreSharedByFileName) {
  const TextureCase cases[] = {
      {"the same file twice", {"media\\UI-Resource.bmp"}, "media\\UI-Resource.bmp", 0, 1},
      {"another case", {"media\\UI-Resource.bmp"}, "MEDIA\\ui-resource.BMP", 0, 1},
      {"a stored name that begins with the request", {"skin.bmp.old"}, "skin.bmp", 0, 1},
      {"another file", {"a.bmp"}, "b.bmp", 1, 2},
      {"an empty name matches any entry", {"a.bmp"}, "", 0, 1},
      {"an empty name alone gets an entry", {}, "", 0, 1},
  };
  for (const TextureCase& c : cases) {
    SCOPED_TRACE(c.name);
    DXDialogResourceManager manager;
    for (const char* file : c.stored) manager.AddTexture(file);
    EXPECT_EQ(c.index, manager.AddTexture(c.request));
    EXPECT_EQ(c.entries, manager.m_textures.size());
  }
}

// The log is declared first because the device and the D3DX fakes are built with its address. The
// manager comes last, so it is destroyed before the fakes it may still point to.
class ManagerTest : public testing::Test {
 protected:
  CallLog log;
  FakeDevice device{&log};
  FakeD3DX d3dx{&log};
  DXDialogResourceManager manager;
};

// The requests alternate between textures and fonts, but creation takes all fonts by index, then
// the textures by index, then the sprite.
TEST_F(ManagerTest, DescriptionsBeforeTheDeviceAreCreatedInIndexOrderThenTheSprite) {
  // An empty name matches every stored name, so it gets an entry of its own only first.
  EXPECT_EQ(0, manager.AddTexture(""));
  EXPECT_EQ(0, manager.AddFont("Arial", 14, 400));
  EXPECT_EQ(1, manager.AddTexture("skin.bmp"));
  EXPECT_EQ(1, manager.AddFont("Courier", 12, 700));
  EXPECT_EQ(2, manager.AddTexture("other.bmp"));
  EXPECT_TRUE(log.Calls().empty()) << "nothing is created without a device";
  EXPECT_EQ(nullptr, manager.m_fonts[0]->font);
  EXPECT_EQ(0u, manager.m_textures[1]->width);

  EXPECT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  const std::vector<std::string> expected = {
      "D3DXCreateFontA(Arial, 14, 0, 400, 1, 0, 1, 0, 0, 0)",
      "D3DXCreateFontA(Courier, 12, 0, 700, 1, 0, 1, 0, 0, 0)",
      "D3DXCreateTextureFromFileExA(skin.bmp, -1, -1, 1, 0, 0, 1, -1, -1, 0)",
      "D3DXCreateTextureFromFileExA(other.bmp, -1, -1, 1, 0, 0, 1, -1, -1, 0)",
      "D3DXCreateSprite()",
  };
  EXPECT_EQ(expected, log.Calls()) << "the empty name is skipped";
  EXPECT_EQ(&device, manager.m_device);
  EXPECT_EQ(d3dx.fonts[1].get(), manager.m_fonts[1]->font);
  EXPECT_EQ(nullptr, manager.m_textures[0]->texture);
  // The skipped entry made no fake object, so the first fake texture belongs to entry 1 and fake
  // and entry indices differ by one here.
  EXPECT_EQ(d3dx.textures[0].get(), manager.m_textures[1]->texture);
  // The size is zero until the texture is created and is then taken from the fake's image.
  EXPECT_EQ(256u, manager.m_textures[1]->width);
  EXPECT_EQ(128u, manager.m_textures[1]->height);
  EXPECT_EQ(d3dx.sprites[0].get(), manager.m_sprite);
  EXPECT_EQ(nullptr, manager.m_stateBlock) << "the state block comes with the reset";
}

TEST_F(ManagerTest, WhatIsAddedWhileADeviceExistsIsCreatedAtOnce) {
  ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  log.Clear();
  EXPECT_EQ(0, manager.AddFont("Arial", 14, 400));
  EXPECT_EQ(0, manager.AddTexture("skin.bmp"));
  EXPECT_EQ(0, manager.AddFont("Arial", 14, 400)) << "a shared font is not created again";
  EXPECT_EQ(2u, log.Calls().size()) << log.Text();
  EXPECT_NE(nullptr, manager.m_fonts[0]->font);
  EXPECT_NE(nullptr, manager.m_textures[0]->texture);

  // A creation failure while adding is not reported: the entry waits for a device.
  d3dx.fontResult = E_OUTOFMEMORY;
  // The index is still handed out after the failure, so the caller can't tell from the result that
  // the font is null.
  EXPECT_EQ(1, manager.AddFont("Arial", 20, 400));
  EXPECT_EQ(nullptr, manager.m_fonts[1]->font);
}

struct FailureCase {
  const char* name;
  HRESULT fontResult;
  const char* missingFile;
  HRESULT spriteResult;
  HRESULT expected;
  size_t creations;  // D3DX calls made
};

// The five creations run Arial, Courier, a.bmp, b.bmp, sprite. A font failure stops after call 1,
// the missing b.bmp after 2 fonts and 2 textures, which is 4, and the sprite failure at call 5,
// the same count as full success.
TEST_F(ManagerTest, TheFirstCreationFailureIsReturnedAndNothingAfterItIsMade) {
  const FailureCase cases[] = {
      {"a font", E_OUTOFMEMORY, "", S_OK, E_OUTOFMEMORY, 1},
      {"a missing image", S_OK, "b.bmp", S_OK, D3DXERR_INVALIDDATA, 4},
      {"the sprite", S_OK, "", E_FAIL, E_FAIL, 5},
      {"nothing", S_OK, "", S_OK, S_OK, 5},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Log and fakes are local to the row, so one row's failure settings and call count don't reach
    // the next.
    CallLog caseLog;
    FakeD3DX fakes(&caseLog);
    fakes.fontResult = c.fontResult;
    fakes.missingFile = c.missingFile;
    fakes.spriteResult = c.spriteResult;
    // Declared after the fakes, so that it is destroyed before the objects it was given.
    DXDialogResourceManager m;
    m.AddFont("Arial", 14, 400);
    m.AddFont("Courier", 14, 400);
    m.AddTexture("a.bmp");
    m.AddTexture("b.bmp");
    EXPECT_EQ(c.expected, m.OnD3D9CreateDevice(&device));
    EXPECT_EQ(c.creations, caseLog.Calls().size()) << caseLog.Text();
    if (c.expected != S_OK) {
      // The sprite is made last, so a failure at any step leaves it null.
      EXPECT_EQ(nullptr, m.m_sprite);
    }
    // Whatever was made before the failure goes with the next destruction.
    m.OnD3D9DestroyDevice();
    for (const auto& font : fakes.fonts) EXPECT_EQ(0, font->Refs()) << font->Name();
    for (const auto& texture : fakes.textures) EXPECT_EQ(0, texture->Refs()) << texture->Name();
  }
}

// Walks create, reset, lost and destroy, clearing the log between them so that each comparison
// sees one event's calls. Textures are missing from the reset and lost lists: fonts and the sprite
// are told of both events, textures are just created and released.
TEST_F(ManagerTest, DeviceEventsFollowTheLifecycle) {
  manager.AddFont("Arial", 14, 400);
  manager.AddTexture("skin.bmp");
  manager.OnD3D9LostDevice();  // no state block yet: nothing to release, no failure
  EXPECT_TRUE(log.Calls().empty()) << log.Text();

  ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  log.Clear();
  ASSERT_EQ(S_OK, manager.OnD3D9ResetDevice());
  EXPECT_EQ((std::vector<std::string>{"font(Arial).OnResetDevice()", "sprite.OnResetDevice()",
                                      "device.CreateStateBlock(1)"}),
            log.Calls());
  ASSERT_EQ(1u, device.stateBlocks.size());
  EXPECT_EQ(device.stateBlocks[0].get(), manager.m_stateBlock);

  log.Clear();
  manager.OnD3D9LostDevice();
  // The state block is released here and made again by the next reset, since Direct3D 9 wants
  // state blocks released before a device is reset.
  EXPECT_EQ((std::vector<std::string>{"font(Arial).OnLostDevice()", "sprite.OnLostDevice()",
                                      "stateblock.Release()"}),
            log.Calls());
  EXPECT_EQ(nullptr, manager.m_stateBlock);

  log.Clear();
  manager.OnD3D9DestroyDevice();
  EXPECT_EQ((std::vector<std::string>{"font(Arial).Release()", "texture(skin.bmp).Release()",
                                      "sprite.Release()"}),
            log.Calls());
  EXPECT_EQ(nullptr, manager.m_device);
  EXPECT_EQ(nullptr, manager.m_sprite);
  // The entry survives with a null pointer, which is what lets a later device fill the same index
  // again.
  EXPECT_EQ(nullptr, manager.m_fonts[0]->font);
  EXPECT_EQ(nullptr, manager.m_textures[0]->texture);
  EXPECT_EQ(0, d3dx.sprites[0]->Refs());

  // A failing state block is handed back by the reset.
  ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  device.createStateBlockResult = E_OUTOFMEMORY;
  EXPECT_EQ(E_OUTOFMEMORY, manager.OnD3D9ResetDevice());
  EXPECT_EQ(nullptr, manager.m_stateBlock);
}

TEST_F(ManagerTest, ADeviceAfterDestructionRecreatesEverythingUnderTheSameIndices) {
  manager.AddFont("Arial", 14, 400);
  manager.AddTexture("skin.bmp");
  manager.AddTexture("other.bmp");
  ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  manager.OnD3D9DestroyDevice();
  // A different image size for the second creation shows whether the stored width and height are
  // refreshed or left over.
  d3dx.imageWidth = 512;
  d3dx.imageHeight = 64;
  FakeDevice second(&log, "second");
  ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(&second));
  EXPECT_EQ(&second, manager.m_device);
  // The fakes keep released objects in their lists. Font 0 belongs to the first device and font 1
  // to the second; textures 0 and 1 come from the first and 2 and 3 from the second, so entry 1
  // now holds fake texture 3.
  ASSERT_EQ(2u, d3dx.fonts.size());
  EXPECT_EQ(d3dx.fonts[1].get(), manager.m_fonts[0]->font);
  EXPECT_EQ(d3dx.textures[3].get(), manager.m_textures[1]->texture);
  EXPECT_EQ("texture(other.bmp)", d3dx.textures[3]->Name());
  EXPECT_EQ(512u, manager.m_textures[1]->width) << "the image size is read again";
  EXPECT_EQ(64u, manager.m_textures[1]->height);
  EXPECT_EQ(0, manager.AddTexture("skin.bmp"));
}

// Each registration puts the new dialog between the last one and the first. After a, b and c the
// next links run a, b, c, a and the previous links a, c, b, a.
TEST(PanelResources, RegisteredDialogsFormARing) {
  DXDialogResourceManager manager;
  DXDialog a, b, c;
  EXPECT_EQ(&a, a.m_nextDialog) << "a new dialog is its own ring";
  EXPECT_EQ(&a, a.m_prevDialog);

  EXPECT_TRUE(manager.RegisterDialog(&a));
  // Registering again succeeds but must change neither the list nor the links.
  EXPECT_TRUE(manager.RegisterDialog(&a));
  EXPECT_EQ(1u, manager.m_dialogs.size()) << "registered once";
  EXPECT_EQ(&a, a.m_nextDialog);
  EXPECT_EQ(&a, a.m_prevDialog);

  EXPECT_TRUE(manager.RegisterDialog(&b));
  // With two dialogs both links of each point to the other.
  EXPECT_EQ(&b, a.m_nextDialog);
  EXPECT_EQ(&b, a.m_prevDialog);
  EXPECT_EQ(&a, b.m_nextDialog);
  EXPECT_EQ(&a, b.m_prevDialog);

  EXPECT_TRUE(manager.RegisterDialog(&c));
  EXPECT_EQ((std::vector<DXDialog*>{&a, &b, &c}), manager.m_dialogs);
  EXPECT_EQ(&b, a.m_nextDialog);
  EXPECT_EQ(&c, b.m_nextDialog);
  EXPECT_EQ(&a, c.m_nextDialog);
  EXPECT_EQ(&c, a.m_prevDialog);
  EXPECT_EQ(&a, b.m_prevDialog);
  EXPECT_EQ(&b, c.m_prevDialog);
}

}  // namespace
