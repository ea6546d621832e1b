// The program entry of an application with a CWinApp object (our class-library
// layer, ClassLibrary.h). Kept alone in its file so that only programs without their
// own wWinMain take it from the library; such a program links with -municode.
#include "ClassLibrary.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
  return AfxWinMain(instance, prevInstance, cmdLine, cmdShow);
}
