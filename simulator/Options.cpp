// The simulator's command line: see Options.h.
#include "Options.h"

#include "LinkProtocol.h"

#include <cstdlib>
#include <sstream>

const char* const SIMULATOR_USAGE =
    "usage: tavro-simulator [--model A|B] [--bind IP] [--controllers N] [--ready-ms MS]\n"
    "                       [--controller model=B,ip=IP,mac=MAC,name=TEXT,part=TEXT,\n"
    "                        mask=IP,gateway=IP,ipmode=N,ready-ms=MS]... [--record FILE]\n"
    "                       [--record-reads FILE]\n";

namespace {

// Accepts plain digits only, so a sign, a blank or a hex prefix fails. The cap of nine digits
// keeps the number below 1,000,000,000, which strtol can hold even where long has 32 bits. *value
// is already overwritten when the range check fails.
bool ParseNumber(const std::string& text, long min, long max, long* value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::strtol(text.c_str(), nullptr, 10);
  return *value >= min && *value <= max;
}

bool ParseModel(const std::string& text, int32_t* model) {
  if (text == "A" || text == "a" || text == "VXC-A")
    *model = LINK_TYPE_VXC_A;
  else if (text == "B" || text == "b" || text == "VXC-B")
    *model = LINK_TYPE_VXC_B;
  else
    return false;
  return true;
}

// Six pairs of digits and five colons make 17 characters. Pair i starts at 3 * i with its colon
// just before it, so pair 1 has its colon at 2 and its digits at 3 and 4. Each digit shifts the
// earlier one up by 16: "1f" gives 1, then 1 * 16 + 15 = 31.
bool ParseMac(const std::string& text, std::array<uint8_t, 6>* mac) {
  if (text.size() != 17) return false;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && text[3 * i - 1] != ':') return false;
    int value = 0;
    for (int j = 0; j < 2; ++j) {
      char c = text[3 * i + j];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    (*mac)[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// Starts from the defaults and applies the items from left to right, so a repeated key keeps its
// last value and an empty spec leaves the defaults. On failure *config may be partly changed.
bool ParseControllerSpec(const std::string& spec, int ordinal, uint32_t readyMs,
                         ControllerConfig* config, std::string* error) {
  *config = DefaultControllerConfig(ordinal, LINK_TYPE_VXC_B, 0x7F000001, readyMs);
  bool namedPart = false;
  std::stringstream items(spec);
  std::string item;
  while (std::getline(items, item, ',')) {
    // Only the first '=' splits the item, so a value may contain further ones; a comma always ends
    // the item and cannot be part of a value.
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    long number = 0;
    // An item without '=' starts out as bad, and the empty first branch below keeps it away from
    // the key tests. Otherwise a bare "name" would set an empty name instead of being reported.
    bool ok = eq != std::string::npos;
    if (!ok) {
    } else if (key == "model") {
      ok = ParseModel(value, &config->model);
    } else if (key == "ip") {
      ok = ParseLinkAddress(value, &config->ipAddress);
    } else if (key == "mac") {
      ok = ParseMac(value, &config->mac);
    } else if (key == "name") {
      config->name = value;
    } else if (key == "part") {
      config->partNumber = value;
      namedPart = true;
    } else if (key == "mask") {
      ok = ParseDottedQuad(value, &config->subnetMask);
    } else if (key == "gateway") {
      ok = ParseDottedQuad(value, &config->gateway);
    } else if (key == "ipmode") {
      ok = ParseNumber(value, 0, 2, &number);
      config->ipMode = static_cast<int32_t>(number);
    } else if (key == "ready-ms") {
      ok = ParseNumber(value, 0, 600000, &number);
      config->readyMs = static_cast<uint32_t>(number);
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "--controller: bad item '" + item + "'";
      return false;
    }
  }
  // Waits until all items are read because model= may come anywhere in the spec: the defaults
  // above carry the label of model B, which would be wrong after model=A.
  if (!namedPart) config->partNumber = std::string(ModelLabel(config->model)) + "-SIM";
  return true;
}

}  // namespace

ControllerConfig DefaultControllerConfig(int ordinal, int32_t model, uint32_t ipAddress,
                                         uint32_t readyMs) {
  ControllerConfig config;
  config.model = model;
  config.ipAddress = ipAddress;
  // The last two bytes hold ordinal + 1, high byte first: ordinal 299 gives 300, stored as 0x01
  // and 0x2C. The leading 0x02 marks the address as locally administered.
  config.mac = {0x02,
                0x00,
                0x00,
                0x00,
                static_cast<uint8_t>((ordinal + 1) >> 8),
                static_cast<uint8_t>(ordinal + 1)};
  config.name = "Simulator " + std::to_string(ordinal + 1);
  config.partNumber = std::string(ModelLabel(model)) + "-SIM";
  config.readyMs = readyMs;
  return config;
}

// Works in two steps: the loop only collects values, and the controllers are built afterwards, so
// --model and --ready-ms count wherever they stand on the line. The ready time is also the default
// for each --controller, while the model is not: those start from model B.
bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions* options,
                           std::vector<std::string>* rest, std::string* error) {
  int32_t model = LINK_TYPE_VXC_B;
  uint32_t bind = 0x7F000001;
  long count = 1, readyMs = 50;
  bool bindNamed = false;
  std::vector<std::string> specs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that takes a value must be listed here as well as in the chain below, whose last
    // branch treats whatever is left as --record.
    const bool takesValue = arg == "--model" || arg == "--bind" || arg == "--controllers" ||
                            arg == "--ready-ms" || arg == "--controller" || arg == "--record" ||
                            arg == "--record-reads";
    if (!takesValue) {
      if (arg == "--help" || arg == "-h")
        options->help = true;
      else
        rest->push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = arg + ": value missing";
      return false;
    }
    // Steps past the value so that the loop does not see it as an argument; it is taken as it
    // stands, even if it begins with dashes.
    const std::string& value = args[++i];
    bool ok = true;
    if (arg == "--model")
      ok = ParseModel(value, &model);
    else if (arg == "--bind")
      ok = ParseLinkAddress(value, &bind), bindNamed = true;
    else if (arg == "--controllers")
      ok = ParseNumber(value, 1, 64, &count), bindNamed = true;
    else if (arg == "--ready-ms")
      ok = ParseNumber(value, 0, 600000, &readyMs);
    else if (arg == "--controller")
      specs.push_back(value);
    else if (arg == "--record-reads")
      options->readRecordPath = value;
    else
      options->recordPath = value;
    if (!ok) {
      *error = arg + ": bad value '" + value + "'";
      return false;
    }
  }

  options->controllers.clear();
  if (specs.empty() || bindNamed) {
    for (long k = 0; k < count; ++k) {
      const uint32_t address = bind + static_cast<uint32_t>(k);
      if (address < bind || !IsUnicastLinkAddress(address)) {
        *error = "--controllers: the addresses run past " + FormatLinkAddress(address - 1);
        return false;
      }
      options->controllers.push_back(DefaultControllerConfig(static_cast<int>(k), model, address,
                                                             static_cast<uint32_t>(readyMs)));
    }
  }
  for (const std::string& spec : specs) {
    ControllerConfig config;
    // The ordinal carries on from the controllers already built, so after a run of two the first
    // spec defaults to the name "Simulator 3".
    if (!ParseControllerSpec(spec, static_cast<int>(options->controllers.size()),
                             static_cast<uint32_t>(readyMs), &config, error)) {
      return false;
    }
    options->controllers.push_back(config);
  }
  return true;
}
