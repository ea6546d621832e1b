// CWynDlg: the profile editor's main dialog and its whole user interface: the
// profile grid and the file commands (WynDlgProfile.cpp); the controller panel,
// the two input sources, the settings and the dialog's life (WynDlgController.cpp).
// UI thread only. CWynApp runs it modally; it owns the profile and the link holder
// (heap) and embeds the streaming task and the game-controller task.
#pragma once

#include "ClassLibrary.h"
#include "ClickRefocus.h"
#include "DirectInputTask.h"
#include "MotionProfile.h"
#include "RunProfileTask.h"
#include "VXCLink.h"
#include "resource.h"

#include <cstdint>
#include <memory>

class CWynDlg : public CDialogEx {
 public:
  explicit CWynDlg(CWnd* parent = nullptr);  // the parent is ignored
  ~CWynDlg() override;

  enum { IDD = IDD_PROFILE_EDITOR };

  // Grid and file commands.
  void ShowProfile();
  void ReadProfileFromControls();
  static InterpCode InterpolationCode(const wchar_t* text);
  void SelectInterpolation(int listId, InterpCode code);
  void LoadProfile(const CString& path);
  void SaveProfile(const CString& path);
  void UpdateTitle();

  // Controller panel.
  void UpdateControls();
  bool ConnectController();
  void DisconnectController();

  // Owned and replaced by connecting and loading; both are left alive at exit.
  std::unique_ptr<CVXCLink> m_link;          // null: no link
  std::unique_ptr<MotionProfile> m_profile;  // null until loaded or collected
  RunProfileTask m_runTask;
  DirectInputTask m_inputTask;
  HICON m_hIcon = nullptr;
  ControllerType m_controllerType = CONTROLLER_TYPE_UNKNOWN;
  CString m_controllerAddress;
  CString m_totalTime;
  CButton m_deleteButton;  // row 1's "-" button, attached only for its image
  ClickRefocus m_clickRefocus;  // the keyboard focus after a click that activated the dialog

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnRefocusAfterClick(WPARAM, LPARAM);
  afx_msg void OnBrowse();
  afx_msg void OnLoad();
  afx_msg void OnSave();
  afx_msg void OnConnect();
  afx_msg void OnMotionProfile();
  afx_msg void OnInsertStep(UINT id);
  afx_msg void OnDeleteStep(UINT id);
  afx_msg void OnSaveAs();
  afx_msg void OnGameController();

  DECLARE_MESSAGE_MAP()
};
