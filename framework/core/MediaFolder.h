// FindMediaFolder: the folder of the viewer's media files, "media" beside the
// program's file or in the program folder's parent.
#pragma once

#include <windows.h>

// The folder (8-bit, ending with a backslash, into a 260-byte buffer) of the first
// candidate that holds the file: "<program folder>\media\" then
// "<program folder>\..\media\". S_OK; E_INVALIDARG for a null or empty file or a null
// buffer; DX_E_MEDIA_MISSING when neither holds it, the buffer then unchanged.
HRESULT FindMediaFolder(char* folder, const char* file);
