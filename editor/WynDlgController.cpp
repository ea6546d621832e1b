// CWynDlg, controller side: construction and destruction, data exchange, the
// message map, start-up with the stored settings, the system menu and the icon,
// the controller panel (browse, connect, disconnect, model), the two input sources
// (profile run, game controller), the button states and how the dialog ends.
// UI thread only; the two tasks run on their own threads and are changed only
// while they are suspended or not yet started.
#include "WynDlg.h"

#include "AboutDlg.h"
#include "ControllerSelDlg.h"
#include "SelectionDialogIds.h"
#include "resource.h"

// The selection dialog's template and clip in the editor's resources.
const SelectionDialogIds g_SelectionDialogIds = {IDD_CONTROLLER_SEL, IDR_SEARCH_ANIMATION};

namespace {

const wchar_t kWindowTitle[] = L"Wyn - Tavro Profile Editor";
const wchar_t kSettingsSection[] = L"Wyn";
// The grid's column headings, axis 0 to 5.
const wchar_t* const kAxisNames[] = {L"X", L"Y", L"Z", L"Yaw", L"Pitch", L"Roll"};

const wchar_t* ModelText(ControllerType controllerType) {
  if (controllerType == CONTROLLER_TYPE_VXC_A) return L"VXC-A";
  if (controllerType == CONTROLLER_TYPE_VXC_B) return L"VXC-B";
  return L"Unknown";
}

// Waits until a stopped task's thread has ended (a task without a thread has none).
void WaitForThread(CThread& task) {
  if (task.m_state != THREAD_STATE_NONE) WaitForSingleObject(task.m_finishedEvent, INFINITE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWynDlg, CDialogEx)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_ACTIVATE()
  ON_WM_TIMER()
  ON_MESSAGE(ClickRefocus::kMessage, &CWynDlg::OnRefocusAfterClick)
  ON_BN_CLICKED(IDC_BROWSE_CONTROLLER, &CWynDlg::OnBrowse)
  ON_BN_CLICKED(IDC_LOAD, &CWynDlg::OnLoad)
  ON_BN_CLICKED(IDC_SAVE, &CWynDlg::OnSave)
  ON_BN_CLICKED(IDC_CONNECT_CONTROLLER, &CWynDlg::OnConnect)
  ON_BN_CLICKED(IDC_MOTION_PROFILE, &CWynDlg::OnMotionProfile)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_INSERT_STEP + 1, IDC_INSERT_STEP + MAX_PROFILE_STEPS,
                   &CWynDlg::OnInsertStep)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_DELETE_STEP + 1, IDC_DELETE_STEP + MAX_PROFILE_STEPS,
                   &CWynDlg::OnDeleteStep)
  ON_BN_CLICKED(IDC_SAVE_AS, &CWynDlg::OnSaveAs)
  ON_BN_CLICKED(IDC_GAME_CONTROLLER, &CWynDlg::OnGameController)
END_MESSAGE_MAP()

CWynDlg::CWynDlg(CWnd* /*parent*/) : CDialogEx(IDD_PROFILE_EDITOR, nullptr) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CWynDlg::~CWynDlg() {
  // Both task threads end before the game controller they may use is released.
  m_runTask.Stop();
  m_inputTask.Stop();
  WaitForThread(m_runTask);
  WaitForThread(m_inputTask);
  ReleaseDirectInput();
  // The profile and the link holder are left as they are (the link is not even
  // disconnected): the program ends now.
  m_profile.release();
  m_link.release();
}

void CWynDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CONTROLLER_ADDRESS, m_controllerAddress);
  DDX_Text(pDX, IDC_TOTAL_TIME, m_totalTime);
  DDX_Control(pDX, IDC_DELETE_STEP + 1, m_deleteButton);
}

BOOL CWynDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  // "About" at the end of the system menu.
  if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
    CString aboutText;
    aboutText.LoadString(IDS_ABOUTBOX);
    if (!aboutText.IsEmpty()) {
      systemMenu->AppendMenu(MF_SEPARATOR);
      systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_deleteButton.SetBitmap(
      ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_DELETE_STEP)));

  // Settings: the last profile first, then the controller.
  CWinApp* app = AfxGetApp();
  const CString profileFile = app->GetProfileString(kSettingsSection, L"ProfileFile", L"");
  if (!profileFile.IsEmpty()) LoadProfile(profileFile);

  m_controllerAddress.Empty();
  const CString address = app->GetProfileString(kSettingsSection, L"VXCAddress", L"");
  if (!address.IsEmpty()) m_controllerAddress = address;

  m_controllerType = CONTROLLER_TYPE_UNKNOWN;
  const int storedType = static_cast<int>(app->GetProfileInt(kSettingsSection, L"VXCType", 0));
  if (storedType > 0) m_controllerType = static_cast<ControllerType>(storedType);

  UpdateControls();
  return TRUE;
}

void CWynDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialogEx::OnSysCommand(nID, lParam);
  }
}

void CWynDlg::OnPaint() {
  if (!IsIconic()) {
    CDialogEx::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  dc.DrawIcon((rect.Width() - iconWidth + 1) / 2, (rect.Height() - iconHeight + 1) / 2, m_hIcon);
}

HCURSOR CWynDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// The dialog's own activation (which gives the focus back to its control) comes first.
void CWynDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialogEx::OnActivate(state, other, minimized);
  m_clickRefocus.OnActivate(m_hWnd, state);
}

void CWynDlg::OnTimer(UINT_PTR id) {
  if (!m_clickRefocus.OnTimer(m_hWnd, id)) CDialogEx::OnTimer(id);
}

LRESULT CWynDlg::OnRefocusAfterClick(WPARAM, LPARAM) {
  m_clickRefocus.OnMessage(m_hWnd);
  return 0;
}

void CWynDlg::UpdateControls() {
  UpdateData(FALSE);

  // The states of the last call: the dialog does not watch the connection.
  const bool connected = m_link && m_link->IsConnected();
  const bool inputRunning = m_inputTask.m_state == THREAD_STATE_RUNNING;
  const bool runRunning = m_runTask.m_state == THREAD_STATE_RUNNING;

  SetDlgItemText(IDC_CONNECT_CONTROLLER, connected ? L"Disconnect" : L"Connect");
  GetDlgItem(IDC_BROWSE_CONTROLLER)->EnableWindow(!connected);
  GetDlgItem(IDC_MOTION_PROFILE)->EnableWindow(connected && (inputRunning || !runRunning));
  GetDlgItem(IDC_GAME_CONTROLLER)->EnableWindow(connected && !inputRunning);

  SetDlgItemText(IDC_CONTROLLER_MODEL, ModelText(m_controllerType));
}

void CWynDlg::OnBrowse() {
  ControllerSelDlg dialog(this);  // discovery lives as long as this object
  if (dialog.DoModal() != IDOK) return;

  m_controllerAddress = dialog.m_address;
  switch (dialog.m_linkType) {
    case LINK_TYPE_VXC_A: m_controllerType = CONTROLLER_TYPE_VXC_A; break;
    case LINK_TYPE_VXC_B: m_controllerType = CONTROLLER_TYPE_VXC_B; break;
    default: m_controllerType = CONTROLLER_TYPE_UNKNOWN; break;
  }
  SetDlgItemText(IDC_CONTROLLER_MODEL, ModelText(m_controllerType));
  UpdateData(FALSE);

  CWinApp* app = AfxGetApp();
  app->WriteProfileString(kSettingsSection, L"VXCAddress", m_controllerAddress);
  app->WriteProfileInt(kSettingsSection, L"VXCType", m_controllerType);
}

void CWynDlg::OnConnect() {
  if (m_link && m_link->IsConnected())
    DisconnectController();
  else
    ConnectController();
  UpdateControls();
}

void CWynDlg::DisconnectController() {
  m_runTask.Suspend();
  m_inputTask.Suspend();
  if (m_link) {
    m_link->Disconnect();
    m_link.reset();
  }
}

bool CWynDlg::ConnectController() {
  if (m_link) DisconnectController();

  switch (m_controllerType) {
    case CONTROLLER_TYPE_VXC_A:
      m_link.reset(CreateLink(LINK_TYPE_VXC_A, m_controllerAddress));
      break;
    case CONTROLLER_TYPE_VXC_B:
      m_link.reset(CreateLink(LINK_TYPE_VXC_B, m_controllerAddress));
      break;
    default: MessageBox(L"Unknown controller type - browse for and select the controller."); break;
  }
  if (m_link && SUCCEEDED(m_link->Connect())) return true;

  // A holder whose connect failed stays, not connected; the next "Connect" replaces it.
  MessageBox(L"CVXCLink::Connect() failed");
  return false;
}

void CWynDlg::OnMotionProfile() {
  if (!m_profile || m_profile->m_steps.empty()) {
    MessageBox(L"No motion profile loaded.", kWindowTitle, MB_ICONWARNING | MB_OK);
    return;
  }
  m_inputTask.Suspend();
  ReadProfileFromControls();
  if (m_profile->RequestedSampleCount() > MAX_TRAJECTORY_SAMPLES) {
    // Refused before anything is built: a cut trajectory would export and loop short.
    CString text;
    text.Format(
        L"The motion profile gives more than %d samples (%d s at %d samples a second), the "
        L"most a run can hold.",
        MAX_TRAJECTORY_SAMPLES, MAX_TRAJECTORY_SAMPLES / TRAJECTORY_SAMPLES_PER_SECOND,
        TRAJECTORY_SAMPLES_PER_SECOND);
    MessageBox(text, kWindowTitle, MB_ICONWARNING | MB_OK);
    UpdateControls();
    return;
  }
  int32_t step = 0;
  int axis = 0;
  if (m_profile->FindNonFiniteTarget(step, axis)) {
    // Beyond the float range (the grid shows "1e39"): its samples would not be numbers.
    CString text;
    text.Format(L"The motion profile holds a target too large for a run (step %d, %s).", step,
                kAxisNames[axis]);
    MessageBox(text, kWindowTitle, MB_ICONWARNING | MB_OK);
    UpdateControls();
    return;
  }
  m_runTask.m_profile = m_profile.get();
  // Builds the samples and writes the sample export beside the profile file.
  if (m_profile->BuildTrajectory() <= 0) {
    // Every step is shorter than a sample: a run would send nothing.
    MessageBox(L"The motion profile gives no samples: every step is shorter than 0.05 s.",
               kWindowTitle, MB_ICONWARNING | MB_OK);
    UpdateControls();
    return;
  }
  m_runTask.m_link = m_link.get();
  m_runTask.m_controllerType = m_controllerType;
  m_runTask.Start();
  UpdateControls();
}

void CWynDlg::OnGameController() {
  m_runTask.Suspend();
  // A fresh DirectInput set-up each time; the game-controller task is not running
  // here (its button is disabled while it runs).
  ReleaseDirectInput();
  if (SUCCEEDED(InitDirectInput(m_hWnd))) {
    m_inputTask.m_joystick = g_joystick;
    m_inputTask.m_link = m_link.get();
    m_inputTask.m_controllerType = m_controllerType;
    m_inputTask.Start();
  }
  UpdateControls();
}

void CWynDlg::OnCancel() {
  // A suspended task gets the stop request before it is resumed: no further tick.
  m_runTask.Stop();
  m_inputTask.Stop();
  WaitForThread(m_runTask);
  WaitForThread(m_inputTask);
  CDialogEx::OnCancel();
}
