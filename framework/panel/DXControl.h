// DXControl, the base of the control panel's controls, with the text label CDXStatic
// and the push button CDXButton built on it. A control knows its place inside its
// dialog, its state flags and its drawing elements, answers the messages the dialog
// routes to it and reports through the dialog's callback. Owned by their DXDialog;
// UI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "DXElement.h"

class DXDialog;

class DXControl {
 public:
  DXControl();
  // Deletes the element records.
  virtual ~DXControl();

  virtual HRESULT Initialize() { return S_OK; }
  // Drops mouse-over and focus and sets every current colour to its hidden colour.
  virtual void RefreshColors();
  virtual void Draw(float elapsed) {}
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) { return false; }
  virtual bool HandleKey(UINT message, WPARAM wParam, LPARAM lParam) { return false; }
  virtual bool HandleMouseEvent(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) {
    return false;
  }
  virtual bool AcceptsFocus() { return false; }
  virtual void GainFocus() { m_hasFocus = true; }
  virtual void LoseFocus() { m_hasFocus = false; }
  virtual void MouseEntered() { m_mouseOver = true; }
  virtual void MouseLeft() { m_mouseOver = false; }
  virtual void HotkeyPressed() {}
  // The point (dialog coordinates) lies in the bounding box, right and bottom excluded.
  virtual bool HitTest(int x, int y);
  virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
  virtual bool IsEnabled() { return m_enabled; }
  virtual void SetVisible(bool visible) { m_visible = visible; }
  virtual bool IsVisible() { return m_visible; }
  // Element 0's normal font colour.
  virtual void SetTextColor(D3DCOLOR color);
  // The bounding box from place and size; called after either changes.
  virtual void LayoutRects();

  // Copies the element into the entry at the index, adding zero-filled entries before.
  HRESULT SetElement(UINT index, const DXElement* element);
  DXElement* GetElement(UINT index) const {
    return index < m_elements.size() ? m_elements[index].get() : nullptr;
  }

  DXControl(const DXControl&) = delete;
  DXControl& operator=(const DXControl&) = delete;

  bool m_visible;
  bool m_mouseOver;
  bool m_hasFocus;
  bool m_isDefault;  // read by nothing in this system
  int m_x, m_y;      // top-left corner relative to the dialog's
  int m_width, m_height;
  DXDialog* m_dialog;                                  // not owned
  int m_index;                                         // position in the dialog's control list
  std::vector<std::unique_ptr<DXElement>> m_elements;  // by element index
  int m_id;
  UINT m_type;    // DXCONTROL_*
  UINT m_hotkey;  // virtual-key code of HotkeyPressed; 0 for none
  bool m_enabled;
  RECT m_boundingBox;  // dialog coordinates
};

// A text label: element 0's font, format and font colours; never hit.
class CDXStatic : public DXControl {
 public:
  explicit CDXStatic(DXDialog* dialog = nullptr);

  void Draw(float elapsed) override;
  bool HitTest(int x, int y) override { return false; }

  char m_text[260];  // at most 259 characters
};

// A push button: element 0 is its face, element 1 the fill layer over it, each drawn
// with the text. Pressed by the left button or by Space while it has the focus.
class CDXButton : public CDXStatic {
 public:
  explicit CDXButton(DXDialog* dialog);

  void Draw(float elapsed) override;
  bool HandleKey(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HandleMouseEvent(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
  bool AcceptsFocus() override { return m_visible && m_enabled; }
  void HotkeyPressed() override;
  bool HitTest(int x, int y) override { return DXControl::HitTest(x, y); }

  bool m_pressed;
};

// The main window that takes the mouse capture while a control is held (null without
// a framework state).
HWND ControlCaptureWindow();
