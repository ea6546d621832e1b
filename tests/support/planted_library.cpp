// planted_library.dll: copied by PlantedFolder beside a probe program under the names
// of system libraries; its export tells it apart from the system's own.
#include "PlantedLibraries.h"

extern "C" __declspec(dllexport) int TavroPlantedLibrary() { return 1; }
