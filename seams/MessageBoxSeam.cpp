// Default of the message-box seam.
#include "PlatformSeams.h"

MessageBoxFn g_messageBox = &::MessageBoxW;
