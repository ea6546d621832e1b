// Resource ids of the profile editor (TavroProfileEditor.rc); included by the
// resource script and by the dialog code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The type of a dialog template's list initialisation data.
#define DLGINIT 240

#define IDM_ABOUTBOX 0x0010
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_PROFILE_EDITOR 102
#define IDR_MAINFRAME 128
#define IDD_CONTROLLER_SEL 131
#define IDR_SEARCH_ANIMATION 132
#define IDB_DELETE_STEP 133

// Main dialog, fixed controls.
#define IDC_CONNECT_CONTROLLER 3
#define IDC_LOAD 15
#define IDC_SAVE 16
#define IDC_BROWSE_CONTROLLER 17
#define IDC_SAVE_AS 18
#define IDC_CONTROLLER_ADDRESS 1046
#define IDC_TOTAL_TIME 1047
#define IDC_MOTION_PROFILE 4001
#define IDC_GAME_CONTROLLER 4002
#define IDC_CONTROLLER_MODEL 4003

// Main dialog, grid: the control of row r (1 to 15) has the id base + r.
#define IDC_STEP_NUMBER 2000
#define IDC_STEP_TIME 2100
#define IDC_STEP_X 2200
#define IDC_STEP_X_INTERP 2300
#define IDC_STEP_Y 2400
#define IDC_STEP_Y_INTERP 2500
#define IDC_STEP_Z 2600
#define IDC_STEP_Z_INTERP 2700
#define IDC_STEP_YAW 2800
#define IDC_STEP_YAW_INTERP 2900
#define IDC_STEP_PITCH 3000
#define IDC_STEP_PITCH_INTERP 3100
#define IDC_STEP_ROLL 3200
#define IDC_STEP_ROLL_INTERP 3300
#define IDC_INSERT_STEP 3400
#define IDC_DELETE_STEP 3500
