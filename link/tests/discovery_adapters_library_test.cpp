// GetLocalAdapters in a program beside a planted iphlpapi.dll: the program does not
// import the IP Helper, and the list is read with the system's one. No network use.
#include <gtest/gtest.h>

#include "PlantedLibraries.h"

namespace {

TEST(LocalAdaptersLibrary, APlantedIpHelperBesideTheProgramIsNotTaken) {
  PlantedFolder folder(L"local_adapters_probe.exe", {L"iphlpapi.dll"});
  ASSERT_TRUE(folder.Ok());
  EXPECT_EQ("planted", folder.Run(L"bare")) << "a bare name takes the DLL beside the program";
  EXPECT_EQ("system", folder.Run(L""));
}

}  // namespace
