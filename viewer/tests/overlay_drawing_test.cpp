// DrawOverlayText against a recording font and sprite: which lines reach the font, at
// which place and in which colour, for the viewer's flags with and without a model,
// on a back buffer 600 high; the sprite batch around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DXCamera.h"
#include "DXState.h"
#include "MachineStewart.h"
#include "MainWindow.h"
#include "RecordingD3D.h"
#include "Scene.h"
#include "TextColor.h"
#include "ViewerGlobals.h"
#include "WireJoints.h"

namespace {

// Runs DrawOverlayText with the globals it reads pointed at fakes, and compares what the fake font
// was asked to draw. The fixture sets those globals before each test and resets them afterwards. A
// test picks the flags, calls NeutralModel if it wants a model, then calls Draw, which turns the
// font's records into Drawn values. The shared call log keeps the order of calls, so the sprite's
// batch can be checked around the text.
struct Drawn {
  LONG x, y;
  D3DCOLOR color;
  std::string text;
  bool operator==(const Drawn& o) const {
    return x == o.x && y == o.y && color == o.color && text == o.text;
  }
};

// Lets a failed comparison print the values. The stream goes back to decimal after the colour, or
// the coordinates of the next Drawn in a vector would come out in hex.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << "(" << d.x << ", " << d.y << ", " << std::hex << d.color << std::dec << ", \""
             << d.text << "\")";
}

const D3DCOLOR kGreen = TextColorArgb(0.1f, 1.0f, 0.1f, 1.0f);
const D3DCOLOR kWhite = TextColorArgb(1, 1, 1, 1);
const char kBlock[] = "Move:   W,S,A,D\nRotate: Right mouse\nReset:  Home\nQuit:   ESC";

class OverlayDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    m_state.m_backBufferDesc.Height = 600;
    // The global borrows a fixture member, so TearDown must clear it before the fixture is
    // destroyed.
    g_DXState = &m_state;
    g_Font = &m_font;
    g_Sprite = &m_sprite;
    const D3DXVECTOR3 eye(0, 1, 5), at(0, 1, 1);
    g_Camera.SetView(&eye, &at);
  }
  void TearDown() override {
    delete g_Machine;
    g_Machine = nullptr;
    g_Font = nullptr;
    g_Sprite = nullptr;
    g_DXState = nullptr;
    // Tests that leave the flags alone count on these values: help on, details off.
    g_ShowHelp = 1;
    g_ShowDetails = 0;
  }

  // A model without a device: no meshes, the neutral pose, its pose derived.
  void NeutralModel() {
    g_Machine = new MachineStewart(nullptr);
    // The joints must be mapped first, because the pose below is computed from the actuators
    // filled here.
    MapWireJoints(kNeutralWireJoints, g_Machine->m_heightOffset, g_Machine->m_actuators,
                  &g_Machine->m_platformYaw);
    const PlatformPose pose = ComputePlatformPose(g_Machine->m_actuators);
    g_Machine->m_platformPosition = pose.position;
    g_Machine->m_platformNormal = pose.normal;
    g_Machine->m_platformPitch = pose.pitch;
    g_Machine->m_platformRoll = pose.roll;
  }

  std::vector<Drawn> Draw() {
    // Old records go first, so a second Draw in the same test returns its own lines only.
    m_font.draws.clear();
    DrawOverlayText();
    std::vector<Drawn> drawn;
    for (const TextDraw& d : m_font.draws)
      drawn.push_back({d.rect.left, d.rect.top, d.color, d.text});
    return drawn;
  }

  DXState m_state = {};
  // Declared before the font and sprite, which hold its address, so it is built before them and
  // destroyed after them.
  CallLog m_log;
  FakeFont m_font{&m_log, "font(Courier New)"};
  FakeSprite m_sprite{&m_log};
};

TEST_F(OverlayDrawing, FlagsAndModel) {
  const Drawn link = {6, 2, kGreen, "VXC Link: Not Connected"};
  // The title stands 96 pixels above the bottom edge, 600 - 96 = 504, and the key list 15 below it
  // at 519. The hint stands 19 above the edge, at 581.
  const Drawn title = {6, 504, kGreen, "Controls (F1 to hide):"};
  const Drawn block = {16, 519, kGreen, kBlock};
  const Drawn hint = {6, 581, kWhite, "Press F1 for help"};
  const struct {
    const char* name;
    bool model, help, details;
    std::vector<Drawn> expected;
  } cases[] = {
      {"start-up: the link line and the help", true, true, false, {link, title, block}},
      {"help off: the hint in white, the link line still green", true, false, false, {link, hint}},
      {"no model: the help only", false, true, false, {title, block}},
      {"no model, help off", false, false, false, {hint}},
      {"no model, details on: nothing more", false, true, true, {title, block}},
  };
  for (const auto& c : cases) {
    if (c.model) NeutralModel();
    g_ShowHelp = c.help;
    g_ShowDetails = c.details;
    EXPECT_EQ(Draw(), c.expected) << c.name;
    // Without this the model would carry over into the cases that expect none.
    delete g_Machine;
    g_Machine = nullptr;
  }
}

TEST_F(OverlayDrawing, DetailsFlowDownFifteenPixelsALine) {
  NeutralModel();
  g_ShowDetails = 1;
  const std::vector<Drawn> drawn = Draw();
  // Link, camera, (the empty line is not drawn), 3 + 6 + 3 + 1 table lines, help.
  ASSERT_EQ(drawn.size(), 2u + 13u + 2u);
  EXPECT_EQ(drawn[1], (Drawn{6, 17, kGreen, "Camera Position: <0.0, 1.0, 5.0>"}));
  // The empty line is not drawn but still takes its 15 pixels: link 2, camera 17, empty 32, rule
  // 47.
  EXPECT_EQ(drawn[2].y, 47) << "the rule after the empty line";
  EXPECT_EQ(drawn[5].y, 92);
  EXPECT_EQ(drawn[5].text.substr(0, 41), "B0: < 0.530,  0.000,  0.848>  < 0.999,  1");
  EXPECT_EQ(drawn[10].text.substr(0, 4), "F1: ");
  EXPECT_EQ(drawn[14], (Drawn{6, 2 + 15 * 15, kGreen,
                              "< 0.000,  1.000,  0.000>  < 0.000,  0.866,  0.000> -000.0 -000.0  "
                              "000.0"}));
  EXPECT_EQ(drawn[15].y, 504);
}

TEST_F(OverlayDrawing, TheSpriteBatchesTheTextWhenThereIsOne) {
  NeutralModel();
  m_log.Clear();
  Draw();
  // Guards front and back on an empty log, and makes them two separate calls.
  ASSERT_GE(m_log.Calls().size(), 2u);
  EXPECT_EQ(m_log.Calls().front(),
            Call("sprite", "Begin", {D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE}));
  EXPECT_EQ(m_log.Calls().back(), Call("sprite", "End"));

  g_Sprite = nullptr;
  m_log.Clear();
  const std::vector<Drawn> drawn = Draw();
  // The link line, the help title and the key list, which is one draw although it spans four rows.
  EXPECT_EQ(drawn.size(), 3u);
  for (const TextDraw& d : m_font.draws) EXPECT_EQ(d.sprite, "null");
  for (const std::string& call : m_log.Calls()) EXPECT_EQ(call.find("sprite."), std::string::npos);
}

}  // namespace
