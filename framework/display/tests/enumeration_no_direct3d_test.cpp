// Without Direct3D 9: ctest runs this program with d3d9.dll disabled (WINEDLLOVERRIDES),
// so GetDirect3D finds no library. The catalogue stays empty, matching reports no
// device, and every GetEnumeration tries the run again until Direct3D is there.
#include <gtest/gtest.h>

#include "DXEnumeration.h"
#include "DeviceMatching.h"
#include "FakeDirect3D9.h"
#include "FrameworkErrors.h"
#include "FrameworkStateScope.h"

namespace {

TEST(MissingDirect3D, CatalogueStaysEmptyAndEveryCallRetries) {
  HMODULE library = LoadLibraryW(L"d3d9.dll");
  if (library) FreeLibrary(library);
  ASSERT_EQ(library, nullptr) << "d3d9.dll loads: run with WINEDLLOVERRIDES=d3d9=";

  FrameworkStateScope state(nullptr);
  DXEnumeration* enumeration = GetEnumeration();
  ASSERT_NE(enumeration, nullptr);
  EXPECT_FALSE(enumeration->IsEnumerated());
  EXPECT_TRUE(enumeration->Adapters().empty());
  EXPECT_EQ(enumeration->EnumerateAdapters(), DX_E_DIRECT3D_INIT);

  DeviceSettings out = {};
  EXPECT_EQ(FindValidDeviceSettings(&out, nullptr, nullptr), DX_E_NO_DEVICE);
  EXPECT_EQ(GetEnumeration(), enumeration);
  EXPECT_FALSE(enumeration->IsEnumerated());

  // Direct3D appears: the next call builds the catalogue, and only that one.
  FakeDirect3D9 direct3D({AcceptingAdapter("Card")});
  state.State().m_direct3D = &direct3D;
  EXPECT_EQ(GetEnumeration(), enumeration);
  EXPECT_TRUE(enumeration->IsEnumerated());
  EXPECT_EQ(enumeration->Adapters().size(), 1u);
  EXPECT_EQ(FindValidDeviceSettings(&out, nullptr, nullptr), S_OK);
  EXPECT_EQ(direct3D.calls[D3D9Method::GetAdapterCount], 1);
}

}  // namespace
