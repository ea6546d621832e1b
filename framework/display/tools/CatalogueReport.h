// The matching tool's output: the catalogue (adapters with ordinals and display names,
// modes, the HAL device's caps, each combination with its lists) and one line per
// settings record, in the field=value words that the tool's requests use. Any thread.
#pragma once

#include <string>

#include "DXEnumeration.h"
#include "DeviceMatching.h"

std::string DescribeCatalogue(const DXEnumeration& enumeration);

// "adapterOrdinal=0 adapterFormat=X8R8G8B8 ... PresentationInterval=0x00000000";
// hDeviceWindow is left out.
std::string DescribeSettings(const DeviceSettings& settings);
