// Defaults of the file-dialog seams.
#include "PlatformSeams.h"

FileDialogFn g_getOpenFileName = &::GetOpenFileNameW;
FileDialogFn g_getSaveFileName = &::GetSaveFileNameW;
