// Reading the matching tool's adapter descriptions and requests.
#include "MatchToolInput.h"

#include <cstddef>
#include <cstring>
#include <sstream>

#include "FormatNames.h"

namespace {

// The words of a line up to a word that starts with '#'.
std::vector<std::string> Words(const std::string& line) {
  // Only a '#' at the start of a word ends the line: "a #b" gives one word, while "a#b" stays
  // whole.
  std::vector<std::string> words;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word && word[0] != '#') words.push_back(word);
  return words;
}

std::string Trimmed(const std::string& text) {
  // The carriage return is in the set so that lines from files with CRLF endings compare like
  // others.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool Is(const std::string& word, const char* keyword) {
  return _stricmp(word.c_str(), keyword) == 0;
}

// <width>x<height>[@<refresh rate>]
bool ParseSize(const std::string& text, D3DFORMAT format, D3DDISPLAYMODE* mode) {
  // The first x separates the numbers, so the width has to be decimal: "0x280x480" splits into "0"
  // and "280x480" and is refused. The height may be hexadecimal.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const size_t at = text.find('@', x);
  UINT width, height, refresh = 0;
  if (!ParseNumber(text.substr(0, x), &width)) return false;
  // For "1024x768@60" x is 4 and at is 8, which leaves 8 - 4 - 1 = 3 characters for the height.
  // Without an '@' the count is npos, which takes the rest of the text.
  if (!ParseNumber(text.substr(x + 1, at == std::string::npos ? at : at - x - 1), &height)) {
    return false;
  }
  // A missing rate leaves refresh at 0, but an '@' with nothing after it is an error.
  if (at != std::string::npos && !ParseNumber(text.substr(at + 1), &refresh)) return false;
  *mode = {width, height, refresh, format};
  return true;
}

// <format> <width>x<height>[@<hz>] or fail, from words[first] on.
bool ParseDesktop(const std::vector<std::string>& words, size_t first, D3DDISPLAYMODE* mode,
                  HRESULT* result) {
  D3DFORMAT format;
  // The exact word count both guards the index and refuses trailing words. The caller passes the
  // position after its own keyword: 1 for an adapter's desktop line, 2 for a request's, where an
  // ordinal comes first.
  if (words.size() == first + 1 && Is(words[first], "fail")) {
    *result = D3DERR_INVALIDCALL;
    return true;
  }
  // ParseSize comes last and writes only on success, so a refused line leaves mode and result as
  // they were.
  if (words.size() == first + 2 && ParseFormat(words[first], &format) &&
      ParseSize(words[first + 1], format, mode)) {
    *result = D3D_OK;
    return true;
  }
  return false;
}

bool ParseRuleFormat(const std::string& text, D3DFORMAT* format) {
  if (text == "*") {
    *format = kAnyFormat;
    return true;
  }
  return ParseFormat(text, format);
}

bool ParseRuleWindowed(const std::string& text, int* windowed) {
  // Only these three texts pass, which is why subtracting '0' can yield nothing but 0 or 1.
  if (text == "*" || text == "0" || text == "1") {
    *windowed = text == "*" ? kAnyWindowed : text[0] - '0';
    return true;
  }
  return false;
}

// IMMEDIATE|ONE|... or a number.
bool ParseIntervals(const std::string& text, DWORD* intervals) {
  UINT value;
  // A number is taken as the complete mask, so 0x80000001 and IMMEDIATE|ONE give the same result.
  if (ParseNumber(text, &value)) {
    *intervals = value;
    return true;
  }
  const std::pair<const char*, DWORD> names[] = {{"IMMEDIATE", D3DPRESENT_INTERVAL_IMMEDIATE},
                                                 {"ONE", D3DPRESENT_INTERVAL_ONE},
                                                 {"TWO", D3DPRESENT_INTERVAL_TWO},
                                                 {"THREE", D3DPRESENT_INTERVAL_THREE},
                                                 {"FOUR", D3DPRESENT_INTERVAL_FOUR}};
  DWORD bits = 0;
  std::istringstream stream(text);
  std::string name;
  // Empty text runs no iteration and yields a mask of 0. An empty part between two bars matches no
  // name and fails the whole text.
  while (std::getline(stream, name, '|')) {
    bool known = false;
    for (const auto& entry : names) {
      if (Is(name, entry.first)) {
        bits |= entry.second;
        known = true;
      }
    }
    if (!known) return false;
  }
  *intervals = bits;
  return true;
}

// SetSettingsField copies exactly one UINT into the chosen member. A member of another width would
// be half written, or the copy would run into its neighbour.
static_assert(sizeof(DWORD) == sizeof(UINT) && sizeof(D3DFORMAT) == sizeof(UINT),
              "every settings field the tool sets is 32 bits wide");

// Selects the parser for a field's text; whichever is used, the result is stored as 32 bits.
enum class ValueKind { Number, Format, MultiSample };

struct SettingsField {
  const char* name;
  ValueKind kind;
  size_t offset;  // of a 32-bit member of DeviceSettings
};

// The offset is taken from DeviceSettings itself, so a member inside presentParams is reached in
// one step.
#define SETTINGS_FIELD(name, kind, member) \
  { name, ValueKind::kind, offsetof(DeviceSettings, member) }

// The table decides which fields a request can set: a key without an entry is reported as a bad
// item. Each kind must fit its member, since the copy that uses the offset does not check types.
// hDeviceWindow is a handle of pointer size and has no entry.
const SettingsField kSettingsFields[] = {
    SETTINGS_FIELD("adapterOrdinal", Number, adapterOrdinal),
    SETTINGS_FIELD("adapterFormat", Format, adapterFormat),
    SETTINGS_FIELD("behaviorFlags", Number, behaviorFlags),
    SETTINGS_FIELD("BackBufferWidth", Number, presentParams.BackBufferWidth),
    SETTINGS_FIELD("BackBufferHeight", Number, presentParams.BackBufferHeight),
    SETTINGS_FIELD("BackBufferFormat", Format, presentParams.BackBufferFormat),
    SETTINGS_FIELD("BackBufferCount", Number, presentParams.BackBufferCount),
    SETTINGS_FIELD("MultiSampleType", MultiSample, presentParams.MultiSampleType),
    SETTINGS_FIELD("MultiSampleQuality", Number, presentParams.MultiSampleQuality),
    SETTINGS_FIELD("SwapEffect", Number, presentParams.SwapEffect),
    SETTINGS_FIELD("Windowed", Number, presentParams.Windowed),
    SETTINGS_FIELD("EnableAutoDepthStencil", Number, presentParams.EnableAutoDepthStencil),
    SETTINGS_FIELD("AutoDepthStencilFormat", Format, presentParams.AutoDepthStencilFormat),
    SETTINGS_FIELD("Flags", Number, presentParams.Flags),
    SETTINGS_FIELD("FullScreen_RefreshRateInHz", Number, presentParams.FullScreen_RefreshRateInHz),
    SETTINGS_FIELD("PresentationInterval", Number, presentParams.PresentationInterval),
};

#undef SETTINGS_FIELD

// Pointers to members let SetMatchGroup pick the group by name and write it with one statement;
// this works because each of these groups is a UINT.
const std::pair<const char*, UINT MatchOptions::*> kMatchGroups[] = {
    {"adapterOrdinal", &MatchOptions::adapterOrdinal},
    {"reserved", &MatchOptions::reserved},
    {"windowed", &MatchOptions::windowed},
    {"adapterFormat", &MatchOptions::adapterFormat},
    {"resolution", &MatchOptions::resolution},
    {"backBufferFormat", &MatchOptions::backBufferFormat},
    {"multiSample", &MatchOptions::multiSample},
    {"depthFormat", &MatchOptions::depthFormat},
    {"stencilFormat", &MatchOptions::stencilFormat},
    {"presentFlags", &MatchOptions::presentFlags},
};

bool SplitAssignment(const std::string& word, std::string* key, std::string* value) {
  // The first '=' splits, so "a=b=c" gives the value "b=c". An empty key is refused here, while an
  // empty value is left for the value's parser to judge.
  const size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  *key = word.substr(0, equals);
  *value = word.substr(equals + 1);
  return true;
}

bool SetSettingsField(DeviceSettings* settings, const std::string& word) {
  std::string key, text;
  if (!SplitAssignment(word, &key, &text)) return false;
  for (const SettingsField& field : kSettingsFields) {
    if (!Is(key, field.name)) continue;
    UINT value;
    bool ok;
    if (field.kind == ValueKind::Format) {
      D3DFORMAT format;
      ok = ParseFormat(text, &format);
      value = format;
    } else if (field.kind == ValueKind::MultiSample) {
      D3DMULTISAMPLE_TYPE type;
      ok = ParseMultiSample(text, &type);
      value = type;
    } else {
      ok = ParseNumber(text, &value);
    }
    // A byte copy fills UINT, BOOL, DWORD and enumeration members alike, without a typed pointer
    // for each.
    if (ok) memcpy(reinterpret_cast<char*>(settings) + field.offset, &value, sizeof value);
    return ok;
  }
  return false;
}

bool SetMatchGroup(MatchOptions* options, const std::string& word) {
  std::string key, text;
  if (!SplitAssignment(word, &key, &text)) return false;
  for (const auto& group : kMatchGroups) {
    // ParseMatchType writes only on success, so a bad word leaves the group's earlier value.
    if (Is(key, group.first)) return ParseMatchType(text, &(options->*group.second));
  }
  return false;
}

// Reads the text line by line as a small state machine. An "adapter" or "request" line appends a
// record and makes it current, and later lines fill that record until the next such line. At most
// one of m_adapter and m_request is set. Both point into vectors of the input, so growing a vector
// could leave them dangling; each start function therefore takes the address anew after its
// push_back and clears the other pointer. The handlers return an empty string for success and the
// message otherwise.
class Reader {
 public:
  explicit Reader(MatchToolInput* input) : m_input(input) {}

  // Empty when the line was understood, else what is wrong with it.
  std::string Line(const std::string& line) {
    const std::string trimmed = Trimmed(line);
    // Blank and comment lines have to leave here, because Words would return nothing for them and
    // words[0] is read next.
    if (trimmed.empty() || trimmed[0] == '#') return "";
    const std::vector<std::string> words = Words(trimmed);
    const std::string& keyword = words[0];
    // The description is cut from the line rather than from the words, so it keeps its inner
    // spaces and any '#'.
    if (Is(keyword, "adapter")) return StartAdapter(Trimmed(trimmed.substr(keyword.size())));
    if (Is(keyword, "request")) return StartRequest(words);
    if (Is(keyword, "input") || Is(keyword, "match")) return RequestLine(words);
    // The same keyword has two forms: inside a request it carries an ordinal, elsewhere it goes to
    // AdapterLine, which also reports it when no adapter is open.
    if (Is(keyword, "desktop") && m_request) return RequestDesktopLine(words);
    return AdapterLine(words);
  }

 private:
  // kKinds must stay last, since it gives m_replaced its size.
  enum Kind { kDeviceTypes, kBlending, kDepthFormats, kDepthMatches, kMultiSamples, kKinds };

  std::string StartAdapter(const std::string& description) {
    if (description.empty()) return "adapter needs a description";
    m_input->adapters.push_back(AcceptingAdapter(description));
    m_adapter = &m_input->adapters.back();
    m_request = nullptr;
    // The flags belong to the current adapter. Left set from the previous one, they would make
    // this adapter's first rule add to the list that came with the new record instead of replacing
    // it.
    for (bool& replaced : m_replaced) replaced = false;
    return "";
  }

  std::string StartRequest(const std::vector<std::string>& words) {
    if (words.size() != 2) return "request needs one name";
    m_input->requests.push_back(MatchRequest{});
    m_request = &m_input->requests.back();
    m_request->name = words[1];
    m_adapter = nullptr;
    return "";
  }

  std::string RequestLine(const std::vector<std::string>& words) {
    if (!m_request) return words[0] + " outside a request";
    const bool isInput = Is(words[0], "input");
    // The reference lets the code below serve both keywords; it is the flag of the part that this
    // line names.
    bool& has = isInput ? m_request->hasInput : m_request->hasOptions;
    if (words.size() == 2 && Is(words[1], "none")) {
      // Only the flag is cleared; values set by earlier lines stay in the record and count again
      // if a later line of the same keyword sets it.
      has = false;
      return "";
    }
    // Set before the items are read, so a bare "input" or "match" marks the part as present
    // without changing its fields. Several lines add up in the same record.
    has = true;
    for (size_t i = 1; i < words.size(); ++i) {
      const bool ok = isInput ? SetSettingsField(&m_request->input, words[i])
                              : SetMatchGroup(&m_request->options, words[i]);
      if (!ok) return "bad " + words[0] + " item \"" + words[i] + "\"";
    }
    return "";
  }

  std::string RequestDesktopLine(const std::vector<std::string>& words) {
    RequestDesktop desktop;
    // Three words are the least possible, as in "desktop 1 fail"; ParseDesktop then checks the
    // exact count from index 2 on.
    if (words.size() < 3 || !ParseNumber(words[1], &desktop.ordinal) ||
        !ParseDesktop(words, 2, &desktop.mode, &desktop.result)) {
      return "desktop in a request needs <ordinal> <format> <width>x<height>[@<hz>] or "
             "<ordinal> fail";
    }
    m_request->desktops.push_back(desktop);
    return "";
  }

  // The rule list of that kind, emptied the first time the adapter names the kind.
  template <class Rule>
  std::vector<Rule>& Rules(Kind kind, std::vector<Rule>& rules) {
    // With two "depth" lines for one adapter, the first empties the list and adds its rule, and
    // the second only adds. The flag is per kind, so the other lists keep their content.
    if (!m_replaced[kind]) rules.clear();
    m_replaced[kind] = true;
    return rules;
  }

  std::string AdapterLine(const std::vector<std::string>& words) {
    const std::string& keyword = words[0];
    if (!m_adapter) return "\"" + keyword + "\" outside an adapter";
    FakeAdapter& adapter = *m_adapter;
    const auto count = [&](size_t expected) { return words.size() == expected; };
    D3DFORMAT f0, f1, f2;
    int windowed;

    if (Is(keyword, "desktop")) {
      if (ParseDesktop(words, 1, &adapter.desktop, &adapter.desktopResult)) return "";
      return "desktop needs <format> <width>x<height>[@<hz>] or fail";
    }
    if (Is(keyword, "modes")) {
      if (words.size() < 3 || !ParseFormat(words[1], &f0)) {
        return "modes needs <format> <width>x<height>[@<hz>] ...";
      }
      for (size_t i = 2; i < words.size(); ++i) {
        D3DDISPLAYMODE mode;
        if (!ParseSize(words[i], f0, &mode)) return "bad mode \"" + words[i] + "\"";
        // Modes do not go through Rules: each line appends to what the adapter already has, and
        // modes before a bad one on the same line remain.
        adapter.modes.push_back(mode);
      }
      return "";
    }
    if (Is(keyword, "caps")) return CapsLine(words);
    if (Is(keyword, "monitor")) {
      UINT handle;
      if (!count(2) || !ParseNumber(words[1], &handle)) return "monitor needs a number";
      // The number is widened to pointer size before it becomes a handle, as a handle is wider
      // than a UINT on 64-bit builds.
      adapter.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(handle));
      return "";
    }
    if (Is(keyword, "devicetype")) {
      // The count has to be tested first, because the words are indexed in the conditions after
      // it.
      if (!count(4) || !ParseRuleFormat(words[1], &f0) || !ParseRuleFormat(words[2], &f1) ||
          !ParseRuleWindowed(words[3], &windowed)) {
        return "devicetype needs <adapter format> <back-buffer format> <windowed>";
      }
      Rules(kDeviceTypes, adapter.deviceTypes).push_back({f0, f1, windowed});
      return "";
    }
    // Both keywords take the same two formats, so they share the parsing and differ only in the
    // list that receives the rule.
    if (Is(keyword, "blending") || Is(keyword, "depth")) {
      if (!count(3) || !ParseRuleFormat(words[1], &f0) || !ParseRuleFormat(words[2], &f1)) {
        return keyword + " needs <adapter format> <format>";
      }
      if (Is(keyword, "blending")) {
        Rules(kBlending, adapter.blending).push_back({f0, f1});
      } else {
        Rules(kDepthFormats, adapter.depthFormats).push_back({f0, f1});
      }
      return "";
    }
    if (Is(keyword, "depthmatch")) {
      if (!count(4) || !ParseRuleFormat(words[1], &f0) || !ParseRuleFormat(words[2], &f1) ||
          !ParseRuleFormat(words[3], &f2)) {
        return "depthmatch needs <adapter format> <back-buffer format> <depth format>";
      }
      Rules(kDepthMatches, adapter.depthMatches).push_back({f0, f1, f2});
      return "";
    }
    if (Is(keyword, "multisample")) {
      D3DMULTISAMPLE_TYPE type;
      UINT levels;
      if (!count(5) || !ParseRuleFormat(words[1], &f0) || !ParseRuleWindowed(words[2], &windowed) ||
          !ParseMultiSample(words[3], &type) || !ParseNumber(words[4], &levels)) {
        return "multisample needs <surface format> <windowed> <type> <quality levels>";
      }
      Rules(kMultiSamples, adapter.multiSamples).push_back({f0, windowed, type, levels});
      return "";
    }
    return "unknown line \"" + keyword + "\"";
  }

  // Applies the items from left to right, so those before a bad item have already changed the
  // adapter. The word "fail" is accepted only on its own and sets the result code, leaving the
  // caps values alone.
  std::string CapsLine(const std::vector<std::string>& words) {
    D3DCAPS9& caps = m_adapter->caps;
    if (words.size() == 2 && Is(words[1], "fail")) {
      m_adapter->capsResult = D3DERR_NOTAVAILABLE;
      return "";
    }
    for (size_t i = 1; i < words.size(); ++i) {
      std::string key, text;
      UINT major, minor;
      bool ok = SplitAssignment(words[i], &key, &text);
      if (ok && Is(key, "devcaps")) {
        ok = ParseNumber(text, &major);
        if (ok) caps.DevCaps = major;
      } else if (ok && Is(key, "ordinal")) {
        ok = ParseNumber(text, &major);
        if (ok) m_adapter->capsOrdinal = major;
      } else if (ok && Is(key, "intervals")) {
        // Can write straight into the caps, because ParseIntervals leaves its output alone when it
        // fails.
        ok = ParseIntervals(text, &caps.PresentationIntervals);
      } else if (ok && Is(key, "vs")) {
        const size_t dot = text.find('.');
        // Major and minor take one byte each in the version value, hence the limit of 256: "3.0"
        // becomes 0xFFFE0300. Both parts are required, so "3" fails for want of a dot.
        ok = dot != std::string::npos && ParseNumber(text.substr(0, dot), &major) &&
             ParseNumber(text.substr(dot + 1), &minor) && major < 256 && minor < 256;
        if (ok) caps.VertexShaderVersion = D3DVS_VERSION(major, minor);
      } else {
        ok = false;
      }
      if (!ok) return "bad caps item \"" + words[i] + "\"";
    }
    return "";
  }

  // Not owned; it has to outlive the reader, and the two pointers below point into its vectors.
  MatchToolInput* m_input;
  FakeAdapter* m_adapter = nullptr;   // the adapter being described, or null
  MatchRequest* m_request = nullptr;  // the request being described, or null
  // Tells Rules, for each kind, whether the current adapter's list has already been emptied.
  bool m_replaced[kKinds] = {};
};

}  // namespace

// Appends to input, without clearing what it holds, and stops at the first bad line. Records read
// up to then stay in input, so a caller that gets false should not take it for complete. The error
// text is written only in that case.
bool ReadMatchToolInput(std::istream& text, const std::string& source, MatchToolInput* input,
                        std::string* error) {
  Reader reader(input);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message such as "file:12: ..." is
  // the line's place in the source.
  for (int number = 1; std::getline(text, line); ++number) {
    const std::string problem = reader.Line(line);
    if (!problem.empty()) {
      *error = source + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}
