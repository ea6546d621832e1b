// DXDialog: a panel of controls drawn inside the 3D view. It owns its controls, routes
// the main window's messages to them (focus first, then the control under the
// cursor), tracks the control under the cursor and the keyboard focus, reports what
// the user did to one event callback, and draws itself and its controls through the
// shared resources of a DXDialogResourceManager. The viewer's one panel is
// g_ControlDialog. UI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "DXDialogResourceManager.h"
#include "DXElement.h"
#include "FrameworkGlobals.h"

class DXControl;

// Control types; the default elements are chosen by them.
enum : UINT {
  DXCONTROL_BUTTON = 0,
  DXCONTROL_STATIC = 1,
  DXCONTROL_EDITBOX = 6,
};

// Control events, the first argument of the callback.
enum : UINT {
  DXEVENT_CLICKED = 0x101,
  DXEVENT_EDIT_ENTER = 0x601,
  DXEVENT_EDIT_CHANGE = 0x602,
};

using DXControlEventCallback = void (*)(UINT event, int controlId, DXControl* control,
                                        void* userContext);

// The default look of one element of one control type; owned by its dialog.
struct DXDefaultElement {
  UINT controlType;
  UINT elementIndex;
  DXElement element;
};

class DXDialog {
 public:
  DXDialog();
  // Deletes the controls and the default elements; leaves the resource manager alone.
  ~DXDialog();

  // Set-up.
  void SetCallback(DXControlEventCallback callback, void* userContext);
  void SetLocation(int x, int y);
  void SetSize(int width, int height);
  // Puts the manager's index for the file or font into the slot; missing slots before
  // it hold -1. Always S_OK (the slot holds -1 when the manager could not add it).
  HRESULT SetTexture(UINT slot, const char* file);
  HRESULT SetFont(UINT slot, const char* face, INT height, UINT weight);
  // Adds or replaces the default element of one control type and element index.
  HRESULT SetDefaultElement(UINT controlType, UINT elementIndex, const DXElement* element);
  // Font slot 0 ("Arial", 14, 400), the caption element and the default elements.
  void InitDefaultElements();

  HRESULT AddButton(int id, const char* text, int x, int y, int width, int height, UINT hotkey,
                    bool isDefault);
  HRESULT AddEditBox(int id, const char* text, int x, int y, int width, int height, bool isDefault);
  // Gives a new control its index, its type's default elements and its Initialize.
  HRESULT InitControl(DXControl* control);
  void RemoveAllControls();

  // Queries.
  DXControl* GetControl(int id, UINT type) const;
  // The first enabled, visible control that the point (dialog coordinates) hits.
  DXControl* GetControlAtPoint(int x, int y) const;
  DXFontNode* GetFontNode(UINT slot) const;
  DXTextureNode* GetTextureNode(UINT slot) const;

  // True when the panel handled the message and nobody else may see it.
  bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void TrackMouseOver(int x, int y);
  static void RequestFocus(DXControl* control);
  static void ClearFocus();
  void SendEvent(UINT event, DXControl* control);

  // Drawing (rectangles in dialog coordinates). Render needs the manager ready (device,
  // sprite and state block) and draws nothing at all while hidden or minimised.
  // windows.h turns the name DrawText into DrawTextW; this header includes it first, so
  // every caller sees the same name.
  HRESULT Render(float elapsed);
  HRESULT DrawSprite(const DXElement* element, const RECT* rect);
  HRESULT DrawText(const char* text, const DXElement* element, const RECT* rect, bool shadow);
  HRESULT DrawRect(const RECT* rect, D3DCOLOR color);

  DXDialog(const DXDialog&) = delete;
  DXDialog& operator=(const DXDialog&) = delete;

  // The control with the keyboard focus, shared by every dialog; null at start.
  static DXControl* s_focusControl;

  bool m_keyboardInput;                // never set in this system: no Tab or arrow navigation
  bool m_mouseInput;                   // mouse messages reach the controls
  DXControl* m_mouseOverControl;       // under the cursor at the last tracking; not owned
  bool m_visible;                      // a hidden dialog neither draws nor takes messages
  bool m_showCaption;                  // never set in this system
  bool m_minimized;                    // never set in this system
  char m_caption[256];                 // text of the caption bar
  int m_x, m_y;                        // top-left corner in client pixels
  int m_width, m_height;               // size in pixels
  int m_captionHeight;                 // 18
  D3DCOLOR m_backgroundColors[4];      // top left, top right, bottom left, bottom right
  DXDialogResourceManager* m_manager;  // not owned
  DXControlEventCallback m_callback;   // no events while null
  void* m_userContext;                 // handed to the callback unchanged
  std::vector<int> m_textureSlots;     // manager's texture index per slot, -1 for none
  std::vector<int> m_fontSlots;        // manager's font index per slot, -1 for none
  std::vector<std::unique_ptr<DXControl>> m_controls;  // order of hit testing, hotkeys, drawing
  std::vector<std::unique_ptr<DXDefaultElement>> m_defaultElements;
  DXElement m_captionElement;  // never drawn in this system
  DXDialog* m_nextDialog;      // ring of registered dialogs; the dialog itself alone
  DXDialog* m_prevDialog;

 private:
  bool OwnsFocus() const;
  DXControl* FocusControl() const;
  bool HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Initialises a new control and appends it; E_OUTOFMEMORY for a null one, and one
  // whose initialisation fails is deleted.
  HRESULT AdoptControl(DXControl* control);
  // Id, place and size (each followed by the layout) and the default flag.
  static void PlaceControl(DXControl* control, int id, int x, int y, int width, int height,
                           bool isDefault);
  void DrawBackground(IDirect3DDevice9* device);
};
