// vexo-spirv: reads IR text from a file or standard input, parses it into
// a context with the builtin, ub and spirv dialects, verifies it and prints
// it. With --split-input-file the input is cut at lines `// -----` and each
// chunk is processed alone (in a context of its own), the outputs joined by
// the same line. Diagnostics go to standard error as
// `FILE:LINE:COL: error: MESSAGE` with the source line and a caret; line
// numbers count from the start of the file, also inside chunks.
//
// Input that starts with the bytecode magic number is read as bytecode
// (and never split); --emit-bytecode writes bytecode instead of text, at
// the version --bytecode-version=N asks for (the current one by default).
//
// Exit status: 0 on success, 1 when any chunk had an error (or the input or
// output could not be opened), 2 for a usage error.
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/Parser/Parser.h"
#include "vexo/Transforms/Canonicalize.h"
#include "vexo/Transforms/InliningUtils.h"

#ifdef VEXO_HAVE_SPIRV
#include "spirv/SPIRVDialect.h"
#endif

#include "tarn/MemoryBuffer.h"
#include "tarn/SourceMgr.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

#include <memory>
#include <string>
#include <vector>

using namespace vexo;
using tarn::StringRef;

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr StringRef kSplitMarker = "// -----";

struct Options {
  std::string inputPath = "-";
  std::string outputPath = "-";
  bool splitInputFile = false;
  bool genericForm = false;
  bool verify = true;
  bool printDebugInfo = false;
  bool allowUnregisteredDialects = false;
  bool inlineCalls = false;
  bool canonicalize = false;
  bool emitBytecode = false;
  int64_t bytecodeVersion = kBytecodeCurrentVersion;
  bool help = false;
};

// One line per flag: what it sets and what --help says of it.
struct FlagOption {
  const char *name;
  bool Options::*field;
  bool value;
  const char *help;
};
constexpr FlagOption kFlags[] = {
    {"--split-input-file", &Options::splitInputFile, true,
     "process each chunk between lines '// -----' alone; join the outputs with that line"},
    {"--generic", &Options::genericForm, true, "print every operation in the generic form"},
    {"--no-verify", &Options::verify, false, "do not verify the parsed IR (operations then print generically)"},
    {"--print-debuginfo", &Options::printDebugInfo, true, "print the location of every operation"},
    {"--allow-unregistered-dialect", &Options::allowUnregisteredDialects, true,
     "accept operations of dialects that are not loaded"},
    {"--inline", &Options::inlineCalls, true, "inline every call whose callee the symbol tables find"},
    {"--canonicalize", &Options::canonicalize, true,
     "fold and apply every canonicalization pattern to a fixed point"},
    {"--emit-bytecode", &Options::emitBytecode, true, "write bytecode instead of text"},
    {"--help", &Options::help, true, "print this help and exit"},
};

void printUsage(tarn::raw_ostream &os) {
  os << "usage: vexo-spirv [options] [FILE|-]\n\n"
     << "Reads IR from FILE (standard input for '-' or no FILE), verifies it and prints it.\n\n"
     << "options:\n"
     << "  -o FILE" << std::string(30 - 7, ' ') << "write the output to FILE (default: standard output)\n"
     << "  --bytecode-version=N" << std::string(30 - 20, ' ') << "the bytecode version to write (default: "
     << kBytecodeCurrentVersion << ")\n";
  for (const FlagOption &flag : kFlags) {
    std::string name = flag.name;
    os << "  " << name << std::string(name.size() < 30 ? 30 - name.size() : 1, ' ') << flag.help << '\n';
  }
  os << "\nexit status: 0 on success, 1 when any input had an error, 2 for a usage error\n";
}

int usageError(const std::string &message) {
  tarn::errs() << "vexo-spirv: " << message << "\nTry 'vexo-spirv --help'.\n";
  return kExitUsage;
}

// Fills `options` from the arguments; returns an exit status when the
// command line is not usable, or -1 to go on.
int parseCommandLine(int argc, char **argv, Options &options) {
  bool sawInput = false;
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (arg == "-o") {
      if (i + 1 >= argc)
        return usageError("option '-o' needs a file name");
      options.outputPath = argv[++i];
      continue;
    }
    if (arg.starts_with("-o") && !arg.starts_with("--")) {
      options.outputPath = arg.drop_front(2).str();
      continue;
    }
    if (arg.starts_with("--bytecode-version=")) {
      StringRef value = arg.drop_front(StringRef("--bytecode-version=").size());
      if (value.getAsInteger(10, options.bytecodeVersion))
        return usageError("invalid bytecode version '" + value.str() + "'");
      continue;
    }
    if (arg.starts_with("-") && arg != "-") {
      const FlagOption *match = nullptr;
      for (const FlagOption &flag : kFlags)
        if (arg == flag.name)
          match = &flag;
      if (!match)
        return usageError("unknown option '" + arg.str() + "'");
      options.*(match->field) = match->value;
      continue;
    }
    if (sawInput)
      return usageError("more than one input file: '" + options.inputPath + "' and '" + arg.str() + "'");
    options.inputPath = arg.str();
    sawInput = true;
  }
  if (options.emitBytecode && options.splitInputFile)
    return usageError("--emit-bytecode cannot be combined with --split-input-file");
  return -1;
}

// A chunk of the input: its text (a view into the whole buffer) and the
// number of its first line.
struct Chunk {
  StringRef text;
  unsigned firstLine;
};

std::vector<Chunk> splitInput(StringRef buffer, bool split) {
  if (!split)
    return {{buffer, 1}};
  std::vector<Chunk> chunks;
  size_t chunkStart = 0;
  unsigned chunkLine = 1, line = 1;
  size_t pos = 0;
  while (pos <= buffer.size()) {
    size_t lineEnd = buffer.find('\n', pos);
    if (lineEnd == StringRef::npos)
      lineEnd = buffer.size();
    StringRef lineText = buffer.slice(pos, lineEnd).rtrim(" \t\r");
    if (lineText == kSplitMarker) {
      chunks.push_back({buffer.slice(chunkStart, pos), chunkLine});
      chunkStart = lineEnd + 1 > buffer.size() ? buffer.size() : lineEnd + 1;
      chunkLine = line + 1;
    }
    if (lineEnd == buffer.size())
      break;
    pos = lineEnd + 1;
    ++line;
  }
  chunks.push_back({buffer.slice(chunkStart, buffer.size()), chunkLine});
  return chunks;
}

DialectRegistry makeRegistry() {
  DialectRegistry registry;
  registry.insert<BuiltinDialect, ub::UBDialect>();
#ifdef VEXO_HAVE_SPIRV
  registry.insert<spirv::SPIRVDialect>();
#endif
  return registry;
}

// Parses, verifies and prints one chunk; false when it had an error. A
// chunk with an error prints nothing but its diagnostics.
bool processChunk(const Chunk &chunk, const Options &options, tarn::SourceMgr &sourceMgr, StringRef bufferName,
                  tarn::raw_ostream &out) {
  DialectRegistry registry = makeRegistry();
  VEXOContext context(registry);
  context.disableMultithreading();
  context.allowUnregisteredDialects(options.allowUnregisteredDialects);
  for (StringRef name : registry.getDialectNames())
    context.getOrLoadDialect(name);
  SourceMgrDiagnosticHandler diagnostics(sourceMgr, &context, tarn::errs());

  ModuleOp implicitModule = ModuleOp::create(UnknownLoc::get(&context));
  struct ModuleDeleter {
    Operation *op;
    ~ModuleDeleter() { op->erase(); }
  } deleter{implicitModule.getOperation()};

  ParserConfig config(&context);
  if (isBytecode(chunk.text)) {
    if (tarn::failed(readBytecodeFile(chunk.text, implicitModule.getBody(), config, bufferName)))
      return false;
  } else if (tarn::failed(parseSourceString(chunk.text, implicitModule.getBody(), config, bufferName,
                                            chunk.firstLine))) {
    return false;
  }

  // A file that is one explicit module is that module; otherwise the
  // implicit module holds the ops and only its body prints.
  Block *body = implicitModule.getBody();
  Operation *explicitModule = nullptr;
  if (!body->empty() && &body->front() == &body->back() && tarn::isa<ModuleOp>(&body->front()))
    explicitModule = &body->front();
  Operation *top = explicitModule ? explicitModule : implicitModule.getOperation();
  if (options.verify && tarn::failed(verify(top)))
    return false;
  if (options.inlineCalls || options.canonicalize) {
    if (options.inlineCalls) {
      InlinerInterface inliner(&context);
      inlineCalls(top, inliner);
    }
    if (options.canonicalize)
      (void)canonicalize(top);
    if (options.verify && tarn::failed(verify(top)))
      return false;
  }

  // The top-level ops, so that reading the file gives them back as they are.
  if (options.emitBytecode)
    return tarn::succeeded(writeBytecodeToFile(body, out, BytecodeWriterConfig{options.bytecodeVersion}));

  OpPrintingFlags flags;
  // Unverified IR prints generically: the printer would otherwise verify it
  // on its own, which --no-verify asks not to do.
  flags.printGenericOpForm(options.genericForm || !options.verify)
      .enableDebugInfo(options.printDebugInfo)
      .assumeVerified(options.verify);
  if (explicitModule)
    explicitModule->print(out, flags);
  else
    printTopLevelOperations(*body, out, flags);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  if (int status = parseCommandLine(argc, argv, options); status >= 0)
    return status;
  if (options.help) {
    printUsage(tarn::outs());
    tarn::outs().flush();
    return kExitSuccess;
  }

  std::string error;
  tarn::FailureOr<std::unique_ptr<tarn::MemoryBuffer>> input =
      tarn::MemoryBuffer::getFileOrSTDIN(options.inputPath, error);
  if (tarn::failed(input)) {
    tarn::errs() << "vexo-spirv: cannot read '" << options.inputPath << "': " << error << '\n';
    return kExitFailure;
  }
  std::string bufferName = (*input)->getBufferIdentifier().str();
  tarn::SourceMgr sourceMgr;
  unsigned bufferID = sourceMgr.AddNewSourceBuffer(std::move(*input));
  StringRef buffer = sourceMgr.getMemoryBuffer(bufferID)->getBuffer();

  auto out = std::make_unique<tarn::raw_fd_ostream>(options.outputPath, error);
  if (out->has_error() || !error.empty()) {
    tarn::errs() << "vexo-spirv: cannot write '" << options.outputPath << "': " << error << '\n';
    return kExitFailure;
  }

  bool ok = true;
  bool first = true;
  for (const Chunk &chunk : splitInput(buffer, options.splitInputFile && !isBytecode(buffer))) {
    if (!first)
      *out << kSplitMarker << '\n';
    first = false;
    // Keep the output and the diagnostics in order when both go to one place.
    out->flush();
    ok &= processChunk(chunk, options, sourceMgr, bufferName, *out);
    out->flush();
  }
  out->close();
  if (out->has_error()) {
    tarn::errs() << "vexo-spirv: error writing '" << options.outputPath << "'\n";
    return kExitFailure;
  }
  return ok ? kExitSuccess : kExitFailure;
}
