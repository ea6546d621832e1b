// Where the media tests and the media benchmark find files: their program's folder
// and the generated media folder beside it (they run from bin/mesh-tests, the media
// being in bin/media). Test thread only.
#pragma once

#include <string>

// The folder of the running program, without a trailing backslash.
std::string ProgramFolder();

// The path of one of the viewer's generated media files: <program folder>\..\media\<file>.
std::string ViewerMedia(const char* file);
