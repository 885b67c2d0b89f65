// Shared by the tests that read the reviewed operation inventory
// (tests/spirv/ops.inventory): one line per operation with its name, class,
// traits, requirements, inference rule and hand-written members.
#ifndef TESTS_SPIRV_INVENTORYTESTSUPPORT_H
#define TESTS_SPIRV_INVENTORYTESTSUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vexo::spirv::test {

struct InventoryLine {
  std::string name, cls;
  std::set<std::string> traits;
  // "v1.0..v1.6", and the requirements as written ("A or B, C"), without the
  // ones that required enum attributes add ("+attr(...)").
  std::string versions, capabilities, extensions, hand, infer;
};

inline std::string trim(const std::string &text) {
  size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Splits at `separator` outside angle brackets (trait arguments hold commas).
inline std::vector<std::string> split(const std::string &text, const std::string &separator) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (depth == 0 && text.compare(i, separator.size(), separator) == 0) {
      parts.push_back(trim(current));
      current.clear();
      i += separator.size() - 1;
      continue;
    }
    depth += text[i] == '<' ? 1 : text[i] == '>' ? -1 : 0;
    current += text[i];
  }
  parts.push_back(trim(current));
  return parts;
}

inline std::vector<InventoryLine> readInventory() {
  std::ifstream in(SPIRV_OPS_INVENTORY);
  std::vector<InventoryLine> lines;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#')
      continue;
    std::vector<std::string> fields = split(text, " | ");
    EXPECT_GE(fields.size(), 3u) << text;
    if (fields.size() < 3 || fields[2].rfind("traits: ", 0) != 0)
      continue;
    InventoryLine line{fields[0], fields[1], {}, "", "", "", "", ""};
    for (const std::string &trait : split(fields[2].substr(8), ", "))
      line.traits.insert(trait);
    for (const std::string &field : fields) {
      auto take = [&](const char *key, std::string &into) {
        std::string prefix = std::string(key) + ": ";
        if (field.rfind(prefix, 0) == 0)
          into = field.substr(prefix.size());
      };
      take("versions", line.versions);
      take("capabilities", line.capabilities);
      take("extensions", line.extensions);
      take("hand", line.hand);
      take("infer", line.infer);
    }
    lines.push_back(line);
  }
  return lines;
}

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_INVENTORYTESTSUPPORT_H
