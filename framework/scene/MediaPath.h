// JoinMediaPath: the path of a media file named inside another media file (a
// texture named by an X file), bounded and kept inside the media folder.
// Pure C++, no windows.h; used by CDXFileMesh on the UI thread.
#pragma once

#include <cstddef>

// Writes folder followed by name into out (size bytes, terminated) and returns true;
// returns false, out then empty, when the name is empty, when it has a ".." part
// (it would climb out of the folder) or when the joined path would be cut.
bool JoinMediaPath(char* out, size_t size, const char* folder, const char* name);
