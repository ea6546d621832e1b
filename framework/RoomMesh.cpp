// g_RoomMesh: the room's mesh, constructed during static initialisation and
// destroyed once more at process exit (the scene destroys it with each device).
#include <cstdlib>

#include "CDXFileMesh.h"

CDXFileMesh g_RoomMesh;

namespace {

void DestroyRoomMesh() { g_RoomMesh.Destroy(); }

const int g_roomMeshAtExit = std::atexit(DestroyRoomMesh);

}  // namespace
