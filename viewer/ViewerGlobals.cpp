// The viewer's global state (ViewerGlobals.h).
#include "ViewerGlobals.h"

#include <cstdlib>

#include "CDXFileMesh.h"
#include "ControllerTypes.h"
#include "VXCLink.h"

// Defines the viewer's shared state with its values from before any Connect, and wraps the link so
// that callers need no null test.
CVXCLink* g_Link = nullptr;
int32_t g_ControllerType = CONTROLLER_TYPE_UNKNOWN;
std::wstring g_ControllerAddress;
MachineStewart* g_Machine = nullptr;
CDXFileMesh g_RoomMesh;
char g_MediaPath[MAX_PATH] = {};
D3DXMATRIX g_WorldMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

namespace {

void DestroyRoomMesh() { g_RoomMesh.Destroy(); }

// Registering after g_RoomMesh is constructed makes the handler run before the mesh's own
// destructor.
const int g_roomMeshAtExit = std::atexit(DestroyRoomMesh);

}  // namespace

bool LinkConnected() { return g_Link && g_Link->IsConnected(); }

bool ReadLinkFloats(int32_t file, int32_t element, int32_t count, float* values) {
  return g_Link && SUCCEEDED(g_Link->ReadFloats(file, element, count, values));
}
