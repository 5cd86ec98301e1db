// Prints what the key decoder gives for every key capability of every
// terminfo entry on the machine, as infocmp shows them:
//
//   terminfo_keys            one line per entry and capability:
//                            ENTRY CAPABILITY BYTES KEYS
//   terminfo_keys --forms    one line per distinct byte string:
//                            BYTES KEYS # CAPABILITIES FIRST-ENTRY FIRST-CAPABILITY
//   terminfo_keys NAME...    the same for the entries named
//
// BYTES are C escapes (\xHH for every byte that is not printable, a space,
// '\' or '#'); KEYS the decoder's keys, comma-separated, "s" and the scan
// code or "c" and the character's hex byte, "-" for none. The bytes are
// read whole at one moment and then left to settle.
//
// tests/console/terminfo_key_forms.txt is this program's --forms output
// over the entries of a Debian machine with ncurses-term; the decoder's
// tests read every form in it again (key_decoder_test.cpp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

// infocmp's escapes (terminfo(5)) as bytes.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      const char next = text[++i];
      bytes += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      switch (next) {
        case 'E':
        case 'e':
          bytes += '\x1b';
          break;
        case 'n':
        case 'l':
          bytes += '\n';
          break;
        case 'r':
          bytes += '\r';
          break;
        case 't':
          bytes += '\t';
          break;
        case 'b':
          bytes += '\b';
          break;
        case 'f':
          bytes += '\f';
          break;
        case 's':
          bytes += ' ';
          break;
        case 'a':
          bytes += '\a';
          break;
        default:
          if (next >= '0' && next <= '7') {
            int value = 0, digits = 0;
            for (--i; digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                 ++digits) {
              value = value * 8 + (text[++i] - '0');
            }
            bytes += static_cast<char>(value);
          } else {
            bytes += next;  // \^ \\ \, \:
          }
      }
    } else {
      bytes += c;
    }
  }
  return bytes;
}

std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7f && c != '\\' && c != '#') {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return shown;
}

std::string KeysOf(std::string_view bytes) {
  adq::KeyDecoder decoder;
  std::vector<adq::Key> keys;
  const adq::KeyDecoder::Clock::time_point start{};
  decoder.Feed(bytes, start, keys);
  decoder.Expire(start + std::chrono::seconds(1), keys);
  std::string shown;
  for (const adq::Key& key : keys) {
    if (!shown.empty()) shown += ',';
    char text[16];
    if (key.size() == 2 && key[0] == '\0') {
      std::snprintf(text, sizeof text, "s%d", static_cast<unsigned char>(key[1]));
    } else {
      std::snprintf(text, sizeof text, "c%02x",
                    key.empty() ? 0 : static_cast<unsigned char>(key[0]));
    }
    shown += text;
  }
  return shown.empty() ? "-" : shown;
}

struct Capability {
  std::string entry, name, bytes;
};

// The key capabilities (string capabilities whose names begin with k) of
// one entry, by infocmp; the entry's primary name first.
std::vector<Capability> KeyCapabilities(const std::string& entry) {
  std::vector<Capability> found;
  const std::string command = "infocmp -1 -x '" + entry + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return found;
  std::string primary;
  char line[4096];
  while (std::fgets(line, sizeof line, out)) {
    std::string_view text(line);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == ',')
      text.remove_suffix(1);  // the capability's end; "\," is a comma
    if (text.empty() || text[0] == '#') continue;
    if (text[0] != '\t') {
      primary = std::string(text.substr(0, text.find('|')));
      continue;
    }
    text.remove_prefix(1);
    const std::size_t equals = text.find('=');
    if (text[0] != 'k' || equals == std::string_view::npos) continue;
    found.push_back(
        {primary, std::string(text.substr(0, equals)), Unescape(text.substr(equals + 1))});
  }
  pclose(out);
  return found;
}

// Every entry in the terminfo directories, each name once.
std::vector<std::string> AllEntries() {
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root, error)) {
      if (!file.is_directory() && file.path().parent_path().filename().string().size() <= 2) {
        names.insert(file.path().filename().string());
      }
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace

int main(int argc, char** argv) {
  const bool forms = argc > 1 && std::string_view(argv[1]) == "--forms";
  std::vector<std::string> entries(argv + 1 + (forms ? 1 : 0), argv + argc);
  if (entries.empty()) entries = AllEntries();
  std::set<std::string> seen;  // primary names: an alias is the same entry
  struct Form {
    std::string keys;
    int count = 0;
    std::string entry, capability;
  };
  std::map<std::string, Form> by_bytes;
  int capability_count = 0;
  for (const std::string& name : entries) {
    const std::vector<Capability> capabilities = KeyCapabilities(name);
    if (capabilities.empty() || !seen.insert(capabilities.front().entry).second) continue;
    for (const Capability& c : capabilities) {
      ++capability_count;
      const std::string keys = KeysOf(c.bytes);
      if (!forms) {
        std::printf("%s %s %s %s\n", c.entry.c_str(), c.name.c_str(), Escaped(c.bytes).c_str(),
                    keys.c_str());
        continue;
      }
      Form& form = by_bytes[c.bytes];
      if (form.count++ == 0) form = {keys, 1, c.entry, c.name};
    }
  }
  for (const auto& [bytes, form] : by_bytes) {
    std::printf("%s %s # %d %s %s\n", Escaped(bytes).c_str(), form.keys.c_str(), form.count,
                form.entry.c_str(), form.capability.c_str());
  }
  std::fprintf(stderr, "%zu entries, %d key capabilities, %zu distinct byte strings\n", seen.size(),
               capability_count, by_bytes.size());
  return 0;
}
