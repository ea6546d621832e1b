// The control panel: set-up, adding controls, message routing, focus and mouse-over.
#include "DXDialog.h"

#include <cstring>
#include <new>

#include "CDXEditBox.h"
#include "DXControl.h"
#include "PlatformSeams.h"

// Builds the panel's control list and routes window messages through it. Adding a control creates
// it, copies in the default elements of its type, initialises it, appends it to the list and then
// places it, so the defaults must be set first. A message goes raw to the focus control, then by
// kind to the key or mouse path, where the focus control is asked again before the hotkeys or the
// control under the cursor. True stops the routing. The focus pointer is shared by all dialogs, so
// the focused control is offered a message only if it belongs to this one.
DXControl* DXDialog::s_focusControl = nullptr;

DXDialog g_ControlDialog;

DXDialog::DXDialog()
    : m_keyboardInput(false),
      m_mouseInput(true),
      m_mouseOverControl(nullptr),
      m_visible(true),
      m_showCaption(false),
      m_minimized(false),
      m_caption{},
      m_x(0),
      m_y(0),
      m_width(0),
      m_height(0),
      m_captionHeight(18),
      m_backgroundColors{},
      m_manager(nullptr),
      m_callback(nullptr),
      m_userContext(nullptr),
      m_captionElement{},
      m_nextDialog(this),
      m_prevDialog(this) {}

// Clearing the controls also drops the shared focus pointer if it names one of them, so no other
// dialog is left with a dangling pointer.
DXDialog::~DXDialog() { RemoveAllControls(); }

void DXDialog::SetCallback(DXControlEventCallback callback, void* userContext) {
  m_callback = callback;
  m_userContext = userContext;
}

void DXDialog::SetLocation(int x, int y) {
  m_x = x;
  m_y = y;
}

void DXDialog::SetSize(int width, int height) {
  m_width = width;
  m_height = height;
}

HRESULT DXDialog::SetTexture(UINT slot, const char* file) {
  if (m_textureSlots.size() <= slot) m_textureSlots.resize(slot + 1, -1);
  m_textureSlots[slot] = m_manager->AddTexture(file);
  return S_OK;
}

HRESULT DXDialog::SetFont(UINT slot, const char* face, INT height, UINT weight) {
  if (m_fontSlots.size() <= slot) m_fontSlots.resize(slot + 1, -1);
  m_fontSlots[slot] = m_manager->AddFont(face, height, weight);
  return S_OK;
}

HRESULT DXDialog::InitControl(DXControl* control) {
  if (!control) return E_INVALIDARG;
  control->m_index = static_cast<int>(m_controls.size());
  // Each matching element is copied, so a default changed later does not reach controls already
  // added.
  for (const auto& entry : m_defaultElements) {
    if (entry->controlType == control->m_type)
      control->SetElement(entry->elementIndex, &entry->element);
  }
  const HRESULT hr = control->Initialize();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT DXDialog::AdoptControl(DXControl* control) {
  // Ownership is taken first, so a failed initialisation deletes the control. InitControl reads
  // the list size before the append, which makes m_index the final position.
  std::unique_ptr<DXControl> owned(control);
  if (!owned) return E_OUTOFMEMORY;
  const HRESULT hr = InitControl(control);
  if (FAILED(hr)) return hr;
  m_controls.push_back(std::move(owned));
  return S_OK;
}

void DXDialog::PlaceControl(DXControl* control, int id, int x, int y, int width, int height,
                            bool isDefault) {
  control->m_id = id;
  control->m_x = x;
  control->m_y = y;
  control->LayoutRects();
  control->m_width = width;
  control->m_height = height;
  // Only this second layout sees the new place and size together; the first still used the old
  // size.
  control->LayoutRects();
  control->m_isDefault = isDefault;
}

HRESULT DXDialog::AddButton(int id, const char* text, int x, int y, int width, int height,
                            UINT hotkey, bool isDefault) {
  CDXButton* button = new (std::nothrow) CDXButton(this);
  const HRESULT hr = AdoptControl(button);
  if (FAILED(hr)) return hr;
  std::strncpy(button->m_text, text ? text : "", sizeof button->m_text - 1);
  PlaceControl(button, id, x, y, width, height, isDefault);
  button->m_hotkey = hotkey;
  return S_OK;
}

HRESULT DXDialog::AddEditBox(int id, const char* text, int x, int y, int width, int height,
                             bool isDefault) {
  CDXEditBox* box = new (std::nothrow) CDXEditBox(this);
  const HRESULT hr = AdoptControl(box);
  if (FAILED(hr)) return hr;
  PlaceControl(box, id, x, y, width, height, isDefault);
  if (text) box->SetText(text);
  return S_OK;
}

void DXDialog::RemoveAllControls() {
  // OwnsFocus reads through the focus pointer, so this has to run before the controls are
  // destroyed.
  if (OwnsFocus()) s_focusControl = nullptr;
  m_mouseOverControl = nullptr;
  m_controls.clear();
}

DXControl* DXDialog::GetControl(int id, UINT type) const {
  for (const auto& control : m_controls) {
    if (control->m_id == id && control->m_type == type) return control.get();
  }
  return nullptr;
}

DXControl* DXDialog::GetControlAtPoint(int x, int y) const {
  for (const auto& control : m_controls) {
    // Where controls overlap, the one added first wins.
    if (control->HitTest(x, y) && control->IsEnabled() && control->IsVisible())
      return control.get();
  }
  return nullptr;
}

void DXDialog::TrackMouseOver(int x, int y) {
  DXControl* control = GetControlAtPoint(x, y);
  if (control == m_mouseOverControl) return;
  if (m_mouseOverControl) m_mouseOverControl->MouseLeft();
  m_mouseOverControl = control;
  if (control) control->MouseEntered();
}

void DXDialog::RequestFocus(DXControl* control) {
  if (!control->AcceptsFocus()) return;
  // A refusal above leaves the old focus untouched. A control that already has the focus gets
  // LoseFocus and then GainFocus again.
  if (s_focusControl) s_focusControl->LoseFocus();
  control->GainFocus();
  s_focusControl = control;
}

void DXDialog::ClearFocus() {
  if (s_focusControl) s_focusControl->LoseFocus();
  s_focusControl = nullptr;
  g_releaseCapture();
}

void DXDialog::SendEvent(UINT event, DXControl* control) {
  if (m_callback) m_callback(event, control->m_id, control, m_userContext);
}

bool DXDialog::OwnsFocus() const { return s_focusControl && s_focusControl->m_dialog == this; }

// A disabled control keeps the focus but is passed over here, so it gets no messages as the focus
// control until it is enabled again.
DXControl* DXDialog::FocusControl() const {
  return OwnsFocus() && s_focusControl->IsEnabled() ? s_focusControl : nullptr;
}

bool DXDialog::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_visible || m_minimized) return false;
  if (DXControl* focus = FocusControl()) {
    if (focus->HandleMessage(message, wParam, lParam)) return true;
  }
  switch (message) {
    case WM_MOVE:
    // The point (-1, -1) lies outside a control placed at non-negative coordinates, so its
    // mouse-over is dropped until the mouse moves again.
    case WM_SIZE: TrackMouseOver(-1, -1); return false;
    case WM_ACTIVATEAPP:
      // Only the control's own flag follows; the focus stays where it is.
      if (DXControl* focus = FocusControl()) {
        if (wParam)
          focus->GainFocus();
        else
          focus->LoseFocus();
      }
      return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return HandleKeyMessage(message, wParam, lParam);
    default:
      if (message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK && m_mouseInput)
        return HandleMouseMessage(message, wParam, lParam);
      return false;
  }
}

bool DXDialog::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (DXControl* focus = FocusControl()) {
    if (focus->HandleKey(message, wParam, lParam)) return true;
  }
  if (message != WM_KEYDOWN) return false;
  // While an edit box has the focus, even a disabled one or one in another dialog, typed keys must
  // not trigger hotkeys.
  if (s_focusControl && s_focusControl->m_type == DXCONTROL_EDITBOX) return false;
  // A hotkey of 0 means none: no key message triggers it.
  if (wParam == 0) return false;
  for (const auto& control : m_controls) {
    if (control->m_hotkey == wParam) {
      control->HotkeyPressed();
      return true;
    }
  }
  return false;
}

bool DXDialog::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps the sign, since a captured mouse can be left of or above the client
  // area: a low word of 0xFFF6 is -10, and with m_x at 100 gives x = -110.
  const int x = static_cast<short>(LOWORD(lParam)) - m_x;
  const int y = static_cast<short>(HIWORD(lParam)) - m_y;
  if (DXControl* focus = FocusControl()) {
    // The focus control comes first wherever the cursor is, so it can follow a drag that has left
    // its box.
    if (focus->HandleMouseEvent(message, x, y, wParam, lParam)) return true;
  }
  DXControl* control = GetControlAtPoint(x, y);
  if (control && control->HandleMouseEvent(message, x, y, wParam, lParam)) return true;
  if (!control && message == WM_LBUTTONDOWN) {
    // A click on no control takes the focus away but is left to the camera and window.
    if (OwnsFocus()) {
      s_focusControl->LoseFocus();
      s_focusControl = nullptr;
    }
    return false;
  }
  if (message == WM_MOUSEMOVE) TrackMouseOver(x, y);
  return false;
}
