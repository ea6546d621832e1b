// The viewer's global state: the controller link and its model and address, the
// platform model, the room's mesh, the media folder and the room's world matrix. One
// set per process, all on the UI thread: the panel's actions write the link globals,
// the frame step and the overlay read them, the device callbacks own the model and
// the room's mesh.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <string>

class CDXFileMesh;
class CVXCLink;
class MachineStewart;

// Created by Connect, polled by the frame step and the overlay, disconnected and
// freed at exit; null until the first Connect that could create a link.
extern CVXCLink* g_Link;
// ControllerType of the last Browse (CONTROLLER_TYPE_UNKNOWN until then); selects the
// register file and the link type.
extern int32_t g_ControllerType;
// The address box's text at start-up and the address handed to the link.
extern std::wstring g_ControllerAddress;
// Made by OnCreateDevice, deleted by OnDestroyDevice; null without a device.
extern MachineStewart* g_Machine;
// The room ("cell.x"): loaded by OnCreateDevice, emptied by OnDestroyDevice and once
// more at process exit; constructed before the entry point runs.
extern CDXFileMesh g_RoomMesh;
// The media folder, ending with a backslash; found by InitApp.
extern char g_MediaPath[MAX_PATH];
// The room's world matrix; identity after InitApp, set by every OnFrameRender.
extern D3DXMATRIX g_WorldMatrix;

// The frame step's and the overlay's question: a link exists and reports a connection.
bool LinkConnected();

// One read of g_Link for PollWireJoints: true when the values were read.
bool ReadLinkFloats(int32_t file, int32_t element, int32_t count, float* values);
