// Text of the catalogue and of settings records.
#include "CatalogueReport.h"

#include "FormatNames.h"

namespace {

// Builds the text for a catalogue and for a settings record, without changing either.
// DescribeCatalogue walks the adapters, their modes and their devices, and passes each combination
// to DescribeCombo, which writes its lists through ListLine. DescribeSettings is separate and puts
// one record on a single line. Both take the words for formats and sample types from the
// FormatNames functions, so the output uses the vocabulary that the parsers there accept.
std::string Size(const D3DDISPLAYMODE& mode) {
  return std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + "@" +
         std::to_string(mode.RefreshRate);
}

// "  <title>: a b c" or "  <title>: none".
template <class List, class Name>
std::string ListLine(const char* title, const List& list, Name name) {
  std::string line = std::string("    ") + title + ":";
  // Each item brings its own leading space, so an empty list leaves "title:" ready for " none".
  for (const auto& item : list) line += " " + name(item);
  if (list.empty()) line += " none";
  return line + "\n";
}

std::string DescribeCombo(const DXDeviceCombo& combo) {
  std::string text = "  combo " + FormatName(combo.adapterFormat) + " / " +
                     FormatName(combo.backBufferFormat) +
                     (combo.windowed ? " windowed\n" : " full-screen\n");
  text += ListLine("depth-stencil", combo.depthStencilFormats, FormatName);
  std::vector<std::string> types;
  // The two vectors are parallel: entry i of the quality counts belongs to type i, so the counts
  // must be at least as long as the types. Type 4 with count 2 prints as "4(2)".
  for (size_t i = 0; i < combo.multiSampleTypes.size(); ++i) {
    types.push_back(MultiSampleName(combo.multiSampleTypes[i]) + "(" +
                    std::to_string(combo.multiSampleQualityCounts[i]) + ")");
  }
  text += ListLine("multisample", types, [](const std::string& type) { return type; });
  text += ListLine("intervals", combo.presentIntervals, IntervalName);
  // A conflict between D16 and four samples prints as "D16+4".
  text += ListLine("conflicts", combo.conflicts, [](const MultiSampleConflict& conflict) {
    return FormatName(conflict.depthStencilFormat) + "+" +
           MultiSampleName(conflict.multiSampleType);
  });
  return text;
}

}  // namespace

std::string DescribeCatalogue(const DXEnumeration& enumeration) {
  std::string text = "catalogue: " + std::to_string(enumeration.Adapters().size()) +
                     (enumeration.Adapters().size() == 1 ? " adapter\n" : " adapters\n");
  for (const auto& adapter : enumeration.Adapters()) {
    text += "adapter " + std::to_string(adapter->ordinal) + " \"" + adapter->displayName + "\"\n";
    std::string modes = "  modes:";
    for (const D3DDISPLAYMODE& mode : adapter->displayModes) {
      modes += " " + FormatName(mode.Format) + " " + Size(mode);
    }
    // The collected text already holds the title, so it is dropped as a whole when there are no
    // modes.
    text += adapter->displayModes.empty() ? "  modes: none\n" : modes + "\n";
    for (const auto& device : adapter->devices) {
      const D3DCAPS9& caps = device->caps;
      // This ordinal is the one in the caps record, not the adapter's own printed above, so a
      // difference between the two is visible in the report.
      text += "  device HAL: ordinal=" + std::to_string(caps.AdapterOrdinal) +
              " devcaps=" + HexText(caps.DevCaps) +
              " intervals=" + HexText(caps.PresentationIntervals) +
              " vs=" + std::to_string(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion)) + "." +
              std::to_string(D3DSHADER_VERSION_MINOR(caps.VertexShaderVersion)) +
              " combos=" + std::to_string(device->combos.size()) + "\n";
      for (const auto& combo : device->combos) text += DescribeCombo(*combo);
    }
  }
  return text;
}

// The words before each "=" are the keys that the tool's input lines accept, and the values
// contain no spaces, so the result can follow "input" in a request. A renamed field has to change
// in kSettingsFields as well. PresentationInterval is printed in hex because that table reads it
// as a plain number: IMMEDIATE appears as 0x80000000.
std::string DescribeSettings(const DeviceSettings& settings) {
  const D3DPRESENT_PARAMETERS& p = settings.presentParams;
  return "adapterOrdinal=" + std::to_string(settings.adapterOrdinal) +
         " adapterFormat=" + FormatName(settings.adapterFormat) +
         " behaviorFlags=" + HexText(settings.behaviorFlags) +
         " BackBufferWidth=" + std::to_string(p.BackBufferWidth) +
         " BackBufferHeight=" + std::to_string(p.BackBufferHeight) +
         " BackBufferFormat=" + FormatName(p.BackBufferFormat) +
         " BackBufferCount=" + std::to_string(p.BackBufferCount) +
         " MultiSampleType=" + MultiSampleName(p.MultiSampleType) +
         " MultiSampleQuality=" + std::to_string(p.MultiSampleQuality) +
         " SwapEffect=" + std::to_string(p.SwapEffect) + " Windowed=" + std::to_string(p.Windowed) +
         " EnableAutoDepthStencil=" + std::to_string(p.EnableAutoDepthStencil) +
         " AutoDepthStencilFormat=" + FormatName(p.AutoDepthStencilFormat) +
         " Flags=" + HexText(p.Flags) +
         " FullScreen_RefreshRateInHz=" + std::to_string(p.FullScreen_RefreshRateInHz) +
         " PresentationInterval=" + HexText(p.PresentationInterval);
}
