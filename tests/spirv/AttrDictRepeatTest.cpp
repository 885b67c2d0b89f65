// An operation's attribute dictionary may not give an inherent attribute
// that the rest of its syntax gives too, before or after the dictionary:
// the parser refuses it with "attribute 'NAME' occurs more than once in the
// attribute list" at the entry. Checked for every operation that the IR
// fixtures hold with an inherent attribute its syntax writes: each such op
// is printed with an extra dictionary entry of that attribute's name and
// value, and the printed text must be refused at that entry.
#include "spirv/SPIRVDialect.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vexo;

namespace {

constexpr const char *kMarker = "repeat_probe_marker";
constexpr const char *kSeparator = "// -----";

// The chunks of every IR fixture that state no expectation, with the name
// of their file. (The driver options of a fixture's first line play no
// part in reading it, except that unregistered ops are allowed.)
std::vector<std::pair<std::string, std::string>> verifyingFixtureChunks() {
  std::vector<std::pair<std::string, std::string>> chunks;
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(VEXO_SOURCE_ROOT "/tests/ir"))
    if (entry.is_regular_file() && entry.path().extension() == ".vexo")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path &file : files) {
    std::ifstream in(file);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    std::string chunk, line;
    std::istringstream lines(text);
    auto flush = [&]() {
      if (chunk.find("expected-") == std::string::npos)
        chunks.push_back({file.filename().string(), chunk});
      chunk.clear();
    };
    while (std::getline(lines, line)) {
      if (line == kSeparator) {
        flush();
        continue;
      }
      chunk += line + "\n";
    }
    flush();
  }
  return chunks;
}

std::string printOps(Block &block) {
  std::string text;
  tarn::raw_string_ostream os(text);
  for (Operation &op : block) {
    op.print(os);
    os << "\n";
  }
  os.flush();
  return text;
}

// The names of the entries of the attribute dictionary that holds the
// character at `at` of `line`; strings are skipped and nesting is counted.
std::vector<std::string> entryNamesAround(const std::string &line, size_t at) {
  std::vector<size_t> opens;
  size_t open = std::string::npos, close = std::string::npos;
  for (size_t i = 0; i < line.size() && close == std::string::npos; ++i) {
    char c = line[i];
    if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\')
          ++i;
      continue;
    }
    if (i == at && !opens.empty())
      open = opens.back();
    if (c == '{' || c == '(' || c == '[') {
      opens.push_back(i);
    } else if (c == '}' || c == ')' || c == ']') {
      if (!opens.empty() && opens.back() == open && open != std::string::npos)
        close = i;
      if (!opens.empty())
        opens.pop_back();
    }
  }
  std::vector<std::string> names;
  if (open == std::string::npos || close == std::string::npos)
    return names;
  int depth = 0;
  bool atName = true;
  std::string name;
  for (size_t i = open + 1; i < close; ++i) {
    char c = line[i];
    if (c == '"') {
      size_t start = i;
      for (++i; i < close && line[i] != '"'; ++i)
        if (line[i] == '\\')
          ++i;
      if (depth == 0 && atName)
        name += line.substr(start, i - start + 1);
      continue;
    }
    if (c == '{' || c == '(' || c == '[' || c == '<')
      ++depth;
    else if (c == '}' || c == ')' || c == ']' || c == '>')
      --depth;
    if (depth == 0 && c == ',') {
      names.push_back(name);
      name.clear();
      atName = true;
      continue;
    }
    if (depth == 0 && atName && c == '=') {
      atName = false;
      continue;
    }
    if (depth == 0 && atName && c != ' ')
      name += c;
  }
  names.push_back(name);
  return names;
}

struct Probe {
  std::string text;      // the printed chunk, the marker renamed
  unsigned line, column; // where the renamed entry stands
};

// The chunk printed with `op` given the extra entry `name = value` in its
// attribute dictionary; nothing when the printed op holds `name` in its
// dictionary already (its syntax does not write it).
std::optional<Probe> probeWithRepeatedEntry(Block &chunk, Operation *op, StringAttr name, Attribute value) {
  op->setDiscardableAttr(kMarker, value);
  std::string text = printOps(chunk);
  op->removeDiscardableAttr(kMarker);
  size_t at = text.find(kMarker);
  EXPECT_NE(at, std::string::npos) << op->getName().getStringRef().str() << " does not print its attributes";
  if (at == std::string::npos || text.find(kMarker, at + 1) != std::string::npos)
    return std::nullopt;
  size_t lineStart = text.rfind('\n', at);
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
  std::vector<std::string> names = entryNamesAround(line, at - lineStart);
  if (std::find(names.begin(), names.end(), name.getValue().str()) != names.end())
    return std::nullopt;
  Probe probe;
  probe.line = unsigned(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
  probe.column = unsigned(at - lineStart) + 1;
  probe.text = text.replace(at, std::string(kMarker).size(), name.getValue().str());
  return probe;
}

TEST(AttrDictRepeatTest, EveryOpRefusesAnEntryRepeatingWhatItsSyntaxGives) {
  DialectRegistry registry;
  registry.insert<BuiltinDialect, spirv::SPIRVDialect, ub::UBDialect>();
  VEXOContext context(registry);
  for (tarn::StringRef name : registry.getDialectNames())
    context.getOrLoadDialect(name);
  context.allowUnregisteredDialects();

  std::set<std::pair<std::string, std::string>> probed; // (op, attribute)
  std::set<std::string> opsProbed;
  std::set<std::string> opsSeen; // with an inherent attribute, written anywhere
  size_t chunksRead = 0;
  for (const auto &[file, source] : verifyingFixtureChunks()) {
    // As the driver reads a chunk: into a module, verified.
    OwningOpRef<ModuleOp> module;
    {
      CapturingDiagnosticHandler quiet(&context);
      module = parseSourceString(source, ParserConfig(&context), file);
      if (!module || tarn::failed(verify(module.get())) || !quiet.getDiagnostics().empty())
        continue;
    }
    ++chunksRead;
    Block chunk;
    chunk.push_back(module.release());
    std::vector<Operation *> ops;
    chunk.front().walk([&](Operation *op) { ops.push_back(op); });
    for (Operation *op : ops) {
      OperationName opName = op->getName();
      if (!opName.isRegistered() || opName.getDialectNamespace() != "spirv")
        continue;
      for (StringAttr attrName : opName.getAttributeNames()) {
        std::optional<Attribute> value = op->getInherentAttr(attrName.getValue());
        if (!value || !*value)
          continue;
        opsSeen.insert(opName.getStringRef().str());
        if (probed.count({opName.getStringRef().str(), attrName.getValue().str()}))
          continue;
        std::optional<Probe> probe = probeWithRepeatedEntry(chunk, op, attrName, *value);
        if (!probe)
          continue;
        probed.insert({opName.getStringRef().str(), attrName.getValue().str()});
        opsProbed.insert(opName.getStringRef().str());
        SCOPED_TRACE(file + ": " + opName.getStringRef().str() + " " + attrName.getValue().str() + "\n" +
                     probe->text);
        CapturingDiagnosticHandler handler(&context);
        Block reparsed;
        if (tarn::succeeded(parseSourceString(probe->text, &reparsed, ParserConfig(&context), "probe")) ||
            handler.getDiagnostics().empty()) {
          ADD_FAILURE() << "the repeated entry was accepted";
          continue;
        }
        const CapturedDiagnostic &first = handler.getDiagnostics().front();
        EXPECT_EQ(first.message,
                  "attribute '" + attrName.getValue().str() + "' occurs more than once in the attribute list");
        // At the entry, or at the element of the syntax that gives the
        // attribute after the dictionary.
        EXPECT_EQ(first.line, probe->line);
        EXPECT_GE(first.column, probe->column);
      }
    }
  }
  EXPECT_GT(chunksRead, 0u);

  // Every operation of the dialect with inherent attributes was seen with
  // one of them: the probes above reach every syntax that writes one.
  std::string unseen;
  for (RegisteredOperationName info : context.getRegisteredOperations())
    if (info.getDialectNamespace() == "spirv" && !info.getAttributeNames().empty() &&
        !opsSeen.count(info.getStringRef().str()))
      unseen += " " + info.getStringRef().str();
  EXPECT_EQ(unseen, "") << "no verifying fixture holds these ops with an inherent attribute";
  EXPECT_FALSE(opsProbed.empty());
}

} // namespace
