// The control base, the label and the button: state, hit tests, press and click,
// drawing with offsets and colour easing.
#include "DXControl.h"

#include <new>

#include "DXDialog.h"
#include "DXState.h"
#include "PlatformSeams.h"

namespace {

// Easing rates per frame at 30 frames a second: the share of the distance left.
const float kLabelRate = 0.7f;
const float kButtonRate = 0.8f;

}  // namespace

// Null before the framework's state exists; both the button and the edit box take the window for
// mouse capture from here.
HWND ControlCaptureWindow() { return g_DXState ? g_DXState->m_hWnd : nullptr; }

// DXControl

DXControl::DXControl()
    : m_visible(true),
      m_mouseOver(false),
      m_hasFocus(false),
      m_isDefault(false),
      m_x(0),
      m_y(0),
      m_width(0),
      m_height(0),
      m_dialog(nullptr),
      m_index(0),
      m_id(0),
      m_type(0),
      m_hotkey(0),
      m_enabled(true),
      m_boundingBox{} {}

DXControl::~DXControl() = default;

// Puts the drawn colours at the hidden state's at once, so that the next draws ease in from there.
// DXDialog::s_focusControl is not changed.
void DXControl::RefreshColors() {
  m_mouseOver = false;
  m_hasFocus = false;
  for (const auto& element : m_elements) {
    element->textureColor.current = ArgbToColor(element->textureColor.states[CONTROL_STATE_HIDDEN]);
    element->fontColor.current = ArgbToColor(element->fontColor.states[CONTROL_STATE_HIDDEN]);
  }
}

// Left and top belong to the box, right and bottom do not: a box from 10 to 30 takes 29 but not
// 30, so adjoining controls do not both claim a point.
bool DXControl::HitTest(int x, int y) {
  return x >= m_boundingBox.left && x < m_boundingBox.right && y >= m_boundingBox.top &&
         y < m_boundingBox.bottom;
}

// Changes the target for the normal state, not the drawn colour, which a label reaches by easing.
// Without element 0 nothing happens.
void DXControl::SetTextColor(D3DCOLOR color) {
  if (DXElement* element = GetElement(0)) element->fontColor.states[CONTROL_STATE_NORMAL] = color;
}

// Hit tests and drawing read m_boundingBox, so a new position or size needs this call to take
// effect.
void DXControl::LayoutRects() { m_boundingBox = {m_x, m_y, m_x + m_width, m_y + m_height}; }

HRESULT DXControl::SetElement(UINT index, const DXElement* element) {
  if (!element) return E_INVALIDARG;
  // Fills the gap up to the index with zeroed entries: index 3 on an empty list creates four.
  // Entries already added stay if memory runs out.
  while (m_elements.size() <= index) {
    std::unique_ptr<DXElement> entry(new (std::nothrow) DXElement{});
    if (!entry) return E_OUTOFMEMORY;
    m_elements.push_back(std::move(entry));
  }
  *m_elements[index] = *element;
  return S_OK;
}

// CDXStatic

CDXStatic::CDXStatic(DXDialog* dialog) : m_text{} {
  m_type = DXCONTROL_STATIC;
  m_dialog = dialog;
}

void CDXStatic::Draw(float elapsed) {
  if (!m_visible) return;
  DXElement* element = GetElement(0);
  if (!element) return;
  const UINT state = m_enabled ? CONTROL_STATE_NORMAL : CONTROL_STATE_DISABLED;
  element->fontColor.Blend(state, elapsed, kLabelRate);
  m_dialog->DrawText(m_text, element, &m_boundingBox, true);
}

// CDXButton

CDXButton::CDXButton(DXDialog* dialog) : CDXStatic(dialog), m_pressed(false) {
  // Replaces the type that the label's constructor has just set.
  m_type = DXCONTROL_BUTTON;
  m_hotkey = 0;
}

void CDXButton::Draw(float elapsed) {
  // The loop below uses elements 0 and 1 without a further check.
  if (m_elements.size() < 2) return;
  // The first state that applies, with the offset of the face: a pressed button sinks,
  // one under the cursor rises.
  UINT state = CONTROL_STATE_NORMAL;
  int dx = 0, dy = 0;
  if (!m_visible) {
    // A hidden button is still drawn, so it fades to its hidden colour, whereas a hidden label is
    // skipped at once.
    state = CONTROL_STATE_HIDDEN;
  } else if (!m_enabled) {
    state = CONTROL_STATE_DISABLED;
  } else if (m_pressed) {
    state = CONTROL_STATE_PRESSED;
    dx = 1;
    dy = 2;
  } else if (m_mouseOver) {
    state = CONTROL_STATE_MOUSEOVER;
    dx = -1;
    dy = -2;
  } else if (m_hasFocus) {
    state = CONTROL_STATE_FOCUS;
  }
  RECT rect = m_boundingBox;
  OffsetRect(&rect, dx, dy);
  // Rate 0 shows the press in the first frame with time elapsed; the other states ease in.
  const float rate = state == CONTROL_STATE_PRESSED ? 0.0f : kButtonRate;

  // Two layers, each with its own sprite and text, the second over the first.
  for (UINT i = 0; i < 2; ++i) {
    DXElement* element = m_elements[i].get();
    element->textureColor.Blend(state, elapsed, rate);
    element->fontColor.Blend(state, elapsed, rate);
    m_dialog->DrawSprite(element, &rect);
    m_dialog->DrawText(m_text, element, &rect, false);
  }
}

// Space down arms the button and its release clicks. A release without a press seen here is
// consumed without a click.
bool CDXButton::HandleKey(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_enabled || !m_visible || wParam != VK_SPACE) return false;
  if (message == WM_KEYDOWN) {
    m_pressed = true;
    return true;
  }
  if (message == WM_KEYUP) {
    if (m_pressed) {
      // Cleared before the event, so the callback finds the button released.
      m_pressed = false;
      m_dialog->SendEvent(DXEVENT_CLICKED, this);
    }
    return true;
  }
  return false;
}

bool CDXButton::HandleMouseEvent(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) {
  if (!m_enabled || !m_visible) return false;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!HitTest(x, y)) return false;
      m_pressed = true;
      // Keeps the release coming to this window when the cursor leaves it; otherwise m_pressed
      // could stay set.
      g_setCapture(ControlCaptureWindow());
      if (!m_hasFocus && DXDialog::s_focusControl != this) DXDialog::RequestFocus(this);
      return true;
    case WM_LBUTTONUP:
      // A release that belongs to no press of this button is left to others and does not touch the
      // capture.
      if (!m_pressed) return false;
      m_pressed = false;
      g_releaseCapture();
      if (!m_dialog->m_keyboardInput) DXDialog::ClearFocus();
      // Letting go outside the button cancels the click, though the release is still consumed.
      if (HitTest(x, y)) m_dialog->SendEvent(DXEVENT_CLICKED, this);
      return true;
    default: return false;
  }
}

void CDXButton::HotkeyPressed() {
  if (m_dialog->m_keyboardInput && DXDialog::s_focusControl != this && AcceptsFocus()) {
    // The old control gives up the focus before this one takes it, and the shared pointer changes
    // last.
    if (DXDialog::s_focusControl) DXDialog::s_focusControl->LoseFocus();
    GainFocus();
    DXDialog::s_focusControl = this;
  }
  if (m_dialog->m_callback)
    m_dialog->m_callback(DXEVENT_CLICKED, m_id, this, m_dialog->m_userContext);
}
