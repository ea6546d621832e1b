// The viewer program's entry and heartbeat: RunViewer (the whole of wWinMain: the
// framework state, InitApp, the window and first device, the message loop and the
// clean-up), InitApp (the one-time initialisation) and ProcessFrame (one frame).
// UI thread only.
#pragma once

class DXDialog;

// Everything wWinMain does; returns the process exit code: -1 when the state cannot
// be made or InitApp fails, else the framework's recorded code (0 when none).
int RunViewer();

// Class library, media folder, COM, control panel, camera and world matrix; false,
// after its message, ends the program.
bool InitApp();

// The panel's four controls, each at x 34 and 125 wide, with the address box's text
// (results not examined): InitApp's layout, also for the panel's picture and benchmark.
void AddPanelControls(DXDialog* dialog, const char* address);

// One frame: recovery of a lost device, the clock, the controller poll (or the
// neutral pose) into the model, camera and model update, render and present.
void ProcessFrame();
