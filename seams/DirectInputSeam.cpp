// Default of the DirectInput creation seam: only a program that uses it imports dinput8.
#define DIRECTINPUT_VERSION 0x0800
#include "PlatformSeams.h"

#include <dinput.h>

DirectInput8CreateFn g_directInput8Create = &::DirectInput8Create;
