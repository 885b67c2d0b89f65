// vexo-spirv: reads IR text from a file or standard input, parses it into
// a context with the builtin, ub and spirv dialects, verifies it and prints
// it. With --split-input-file the input is cut at lines `// -----` and each
// chunk is processed alone, the outputs joined by the same line (chunks
// share a context while none can tell: see contextForChunk). Diagnostics go to standard error as
// `FILE:LINE:COL: error: MESSAGE` with the source line and a caret; line
// numbers count from the start of the file, also inside chunks.
//
// With --verify-diagnostics the diagnostics are not printed but checked
// against the expectations written in the input (`// expected-error
// {{text}}`, with `@+N`/`@-N` line offsets, and expected-note,
// expected-warning, expected-remark; see ExpectedDiagnosticHandler in
// vexo/IR/Diagnostics.h), each chunk against its own; what does not match is
// reported as an error ("unexpected error: ...", "expected error \"...\" was
// not produced", "malformed expectation: ...").
//
// Input that starts with the bytecode magic number is read as bytecode
// (and never split); --emit-bytecode writes bytecode instead of text, at
// the version --bytecode-version=N asks for (the current one by default).
//
// Output to a file (-o) goes to a temporary file beside it, renamed into
// place only when the run succeeds: a failing run leaves an existing target
// as it was (also when the target is the input), and a run ended by
// SIGTERM, SIGINT or SIGHUP removes the temporary file. When the target's
// directory takes no new file but the target can be written, the output is
// kept in memory and written over the target once the run has succeeded.
//
// The IR and context of the last chunk are not freed: the process exits
// right after, and freeing every operation one by one would cost a good part
// of what reading them did (builds with a sanitizer free them, so that its
// checks cover the teardown). The library itself frees everything when its
// caller destroys the context.
//
// Exit status: 0 on success, 1 when any chunk had an error (or the input or
// output could not be opened), 2 for a usage error. With
// --verify-diagnostics, 0 when every chunk produced exactly the diagnostics
// it expects (whether or not they are errors), else 1.
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/OwningOpRef.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/Parser/Parser.h"
#include "vexo/Transforms/Canonicalize.h"
#include "vexo/Transforms/InliningUtils.h"

#ifdef VEXO_HAVE_SPIRV
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVGLCanonicalization.h"
#endif

#include "tarn/MemoryBuffer.h"
#include "tarn/STLExtras.h"
#include "tarn/SourceMgr.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef VEXO_SPIRV_VERSION
#define VEXO_SPIRV_VERSION "unknown"
#endif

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
  bool glClamp = false;
  bool emitBytecode = false;
  bool verifyDiagnostics = false;
  bool checkOnly = false;
  int64_t bytecodeVersion = kBytecodeCurrentVersion;
  uint64_t inlineBudget = InlinerConfig::kDefaultGrowthBudget;
  bool bytecodeVersionGiven = false;
  bool help = false;
  bool version = false;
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
    {"--no-verify", &Options::verify, false,
     "do not verify the parsed IR (operations then print generically; --inline and --canonicalize still verify)"},
    {"--print-debuginfo", &Options::printDebugInfo, true, "print the location of every operation"},
    {"--allow-unregistered-dialect", &Options::allowUnregisteredDialects, true,
     "accept operations of dialects that are not loaded"},
    {"--inline", &Options::inlineCalls, true, "inline every call whose callee the symbol tables find"},
    {"--canonicalize", &Options::canonicalize, true,
     "fold and apply every canonicalization pattern to a fixed point"},
    {"--gl-clamp", &Options::glClamp, true,
     "with --canonicalize, also turn select-and-compare chains into GLSL clamps"},
    {"--emit-bytecode", &Options::emitBytecode, true, "write bytecode instead of text"},
    {"--verify-diagnostics", &Options::verifyDiagnostics, true,
     "check the diagnostics against the expectations written in the input instead of printing them"},
    {"--check", &Options::checkOnly, true, "only check the input: print nothing but diagnostics"},
    {"--help", &Options::help, true, "print this help and exit (also -h)"},
    {"-h", &Options::help, true, nullptr},
    {"--version", &Options::version, true, "print the version and exit"},
};

void printUsage(tarn::raw_ostream &os) {
  os << "usage: vexo-spirv [options] [FILE|-]\n\n"
     << "Reads IR from FILE (standard input for '-' or no FILE), verifies it and prints it.\n\n"
     << "options:\n"
     << "  -o FILE" << std::string(30 - 7, ' ') << "write the output to FILE (default: standard output)\n"
     << "  --bytecode-version=N" << std::string(30 - 20, ' ') << "the bytecode version to write (default: "
     << kBytecodeCurrentVersion << ")\n"
     << "  --inline-budget=N" << std::string(30 - 17, ' ')
     << "with --inline, copy at most N operations into callers in all; the calls past it are kept, with a "
        "warning (default: "
     << InlinerConfig::kDefaultGrowthBudget << ")\n";
  for (const FlagOption &flag : kFlags) {
    if (!flag.help)
      continue;
    std::string name = flag.name;
    os << "  " << name << std::string(name.size() < 30 ? 30 - name.size() : 1, ' ') << flag.help << '\n';
  }
  os << "  --" << std::string(30 - 2, ' ') << "end of options: the next argument is the input file\n";
  os << "\nexpectations (--verify-diagnostics): a comment '// expected-error {{TEXT}}' on the line a\n"
     << "diagnostic points at, or '// expected-error@+N {{TEXT}}' ('@-N') for the line N below (above),\n"
     << "where TEXT is a substring of the message; likewise expected-note, expected-warning and\n"
     << "expected-remark. Each chunk must produce exactly the diagnostics it expects; a miss, an\n"
     << "unexpected diagnostic or a malformed expectation is reported as an error.\n"
     << "\nexit status: 0 on success, 1 when any input had an error, 2 for a usage error; with\n"
     << "--verify-diagnostics, 0 when the diagnostics match the expectations, else 1\n";
}

int usageError(const std::string &message) {
  tarn::errs() << "vexo-spirv: " << message << "\nTry 'vexo-spirv --help'.\n";
  return kExitUsage;
}

// Fills `options` from the arguments; returns an exit status when the
// command line is not usable, or -1 to go on.
int parseCommandLine(int argc, char **argv, Options &options) {
  bool sawInput = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if (sawInput)
        return usageError("more than one input file: '" + options.inputPath + "' and '" + arg.str() + "'");
      options.inputPath = arg.str();
      sawInput = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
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
      if (value.getAsInteger(10, options.bytecodeVersion) || options.bytecodeVersion < kBytecodeMinimumVersion ||
          options.bytecodeVersion > kBytecodeCurrentVersion)
        return usageError("invalid bytecode version '" + value.str() + "': the writer writes versions " +
                          std::to_string(kBytecodeMinimumVersion) + " to " + std::to_string(kBytecodeCurrentVersion));
      options.bytecodeVersionGiven = true;
      continue;
    }
    if (arg.starts_with("--inline-budget=")) {
      StringRef value = arg.drop_front(StringRef("--inline-budget=").size());
      if (value.getAsInteger(10, options.inlineBudget))
        return usageError("invalid inline budget '" + value.str() + "': expected a count of operations");
      continue;
    }
    const FlagOption *match = nullptr;
    for (const FlagOption &flag : kFlags)
      if (arg == flag.name)
        match = &flag;
    if (!match)
      return usageError("unknown option '" + arg.str() + "'");
    options.*(match->field) = match->value;
  }
  if (options.checkOnly && (options.outputPath != "-" || options.emitBytecode))
    return usageError("--check prints nothing: it cannot be combined with -o or --emit-bytecode");
  if (options.emitBytecode && options.splitInputFile)
    return usageError("--emit-bytecode cannot be combined with --split-input-file");
  // An option that changes nothing on its own is a mistake on the command
  // line, not something to ignore.
  if (options.glClamp && !options.canonicalize)
    return usageError("--gl-clamp has no effect without --canonicalize");
  if (options.bytecodeVersionGiven && !options.emitBytecode)
    return usageError("--bytecode-version has no effect without --emit-bytecode");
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

bool runChunk(const Chunk &chunk, const Options &options, VEXOContext &context, TypeSpellings *typeSpellings,
              PrintedTypeTexts *typeTexts, const tarn::MemoryBuffer *input, StringRef bufferName,
              tarn::raw_ostream &out, bool keepIR, tarn::function_ref<void()> releaseInput);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreeAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif
#else
constexpr bool kFreeAtExit = false;
#endif

// The context of the last chunk, left for the process exit to reclaim.
VEXOContext *contextLeftToExit = nullptr;

// The uniqued storage past which chunks stop sharing a context: what the
// types, attributes and locations of many small modules take, far less than
// those of one large input, whose locations a later chunk would keep alive.
constexpr size_t kMaxSharedStorageSize = 8 << 20;

// A context that chunks share, with the types they read by spelling and
// the texts of the dialect types they printed.
struct SharedContext {
  std::unique_ptr<VEXOContext> context;
  std::unique_ptr<TypeSpellings> typeSpellings;
  std::unique_ptr<PrintedTypeTexts> typeTexts;
};

// The context to read the next chunk in: `shared`'s when the chunks read in
// it can have left nothing in it that a later chunk would read, verify or
// print otherwise than alone, else a new one (with no spellings). Every chunk
// makes the same uniqued types, attributes and op names whatever the
// context already holds; what a chunk can change is a mutable storage (an
// identified type given its body, which another chunk may give another
// body), so a context where one was changed is not shared further. Making
// a context and loading its dialects costs about what reading a small
// module does.
VEXOContext &contextForChunk(SharedContext &shared, const Options &options, const DialectRegistry &registry) {
  std::unique_ptr<VEXOContext> &context = shared.context;
  if (context) {
    if (context->getTypeUniquer().getNumMutations() == 0 && context->getUniquedStorageSize() < kMaxSharedStorageSize)
      return *context;
    shared.typeSpellings.reset();
    shared.typeTexts.reset();
    context.reset();
  }
  context = std::make_unique<VEXOContext>(registry);
  shared.typeSpellings = std::make_unique<TypeSpellings>();
  shared.typeTexts = std::make_unique<PrintedTypeTexts>();
  context->disableMultithreading();
  context->allowUnregisteredDialects(options.allowUnregisteredDialects);
  for (StringRef name : registry.getDialectNames())
    context->getOrLoadDialect(name);
  return *context;
}

// Parses, verifies and prints one chunk in `sharedContext` (see
// contextForChunk); false when it had an error, or with --verify-diagnostics
// when its diagnostics did not match its expectations. A chunk with an error
// prints nothing but its diagnostics. With `lastChunk` its IR and context
// are not freed.
bool processChunk(const Chunk &chunk, const Options &options, const DialectRegistry &registry,
                  SharedContext &sharedContext, tarn::SourceMgr &sourceMgr, unsigned bufferID,
                  StringRef bufferName, tarn::raw_ostream &out, bool lastChunk) {
  VEXOContext &context = contextForChunk(sharedContext, options, registry);
  bool keepIR = lastChunk && !kFreeAtExit;
  if (keepIR)
    contextLeftToExit = sharedContext.context.release();
  SourceMgrDiagnosticHandler diagnostics(sourceMgr, &context, tarn::errs());
  // Installed after the printer, so it sees every diagnostic first and
  // keeps it.
  std::optional<ExpectedDiagnosticHandler> expected;
  if (options.verifyDiagnostics)
    expected.emplace(sourceMgr, &context, tarn::errs(), bufferID,
                     isBytecode(chunk.text) ? StringRef() : chunk.text, chunk.firstLine);
  // Once the last chunk is read and verified, nothing reads the input
  // again (locations hold file, line and column; the IR owns copies of
  // what it took from text or bytecode): it is freed before printing,
  // which lowers the peak memory of a large file. Matching expected
  // diagnostics reads the text at the end, so it keeps it.
  bool canRelease = lastChunk && !expected;
  bool ok = runChunk(chunk, options, context, sharedContext.typeSpellings.get(), sharedContext.typeTexts.get(),
                     sourceMgr.getMemoryBuffer(bufferID),
                     bufferName, out, keepIR, [&] {
    if (!canRelease)
      return;
    sourceMgr.releaseBufferContents(bufferID);
#if defined(__GLIBC__)
    // What the reader freed (its tables, the text's copy) lies between the
    // IR's blocks of the heap: give those pages back before the printer
    // makes its tables, or they would add to the peak.
    malloc_trim(0);
#endif
  });
  return expected ? tarn::succeeded(expected->verify()) : ok;
}

// Reads, verifies, transforms and prints one chunk in `context`; false when
// it had an error. With `keepIR` the IR read is left in place.
// `releaseInput` is called once the chunk's text is no longer needed;
// `input`, when given, is the buffer the chunk lies in; `typeSpellings`,
// when given, the types that earlier chunks in `context` read, and
// `typeTexts` the texts of the dialect types they printed.
bool runChunk(const Chunk &chunk, const Options &options, VEXOContext &context, TypeSpellings *typeSpellings,
              PrintedTypeTexts *typeTexts, const tarn::MemoryBuffer *input, StringRef bufferName,
              tarn::raw_ostream &out, bool keepIR, tarn::function_ref<void()> releaseInput) {
  OwningOpRef<ModuleOp> implicitModule(ModuleOp::create(UnknownLoc::get(&context)));
  // Left to the process's exit, which frees it faster than a walk would.
  struct KeepAtExit {
    OwningOpRef<ModuleOp> &module;
    bool keep;
    ~KeepAtExit() {
      if (keep)
        (void)module.release();
    }
  } keepAtExit{implicitModule, keepIR};

  ParserConfig config(&context);
  // A mapped input gives back the pages the readers have passed.
  config.setInputBuffer(input);
  config.setTypeSpellings(typeSpellings);
  if (isBytecode(chunk.text)) {
    if (tarn::failed(readBytecodeFile(chunk.text, implicitModule->getBody(), config, bufferName)))
      return false;
  } else if (tarn::failed(parseSourceString(chunk.text, implicitModule->getBody(), config, bufferName,
                                            chunk.firstLine))) {
    return false;
  }

  // A file that is one explicit module is that module; otherwise the
  // implicit module holds the ops and only its body prints.
  Block *body = implicitModule->getBody();
  Operation *explicitModule = nullptr;
  if (!body->empty() && &body->front() == &body->back() && tarn::isa<ModuleOp>(&body->front()))
    explicitModule = &body->front();
  Operation *top = explicitModule ? explicitModule : implicitModule->getOperation();
  // Transformations assume IR that verifies, so they verify it first even
  // under --no-verify.
  bool transform = options.inlineCalls || options.canonicalize;
  if ((options.verify || transform) && tarn::failed(verify(top)))
    return false;
  if (transform) {
#if defined(__GLIBC__)
    // What the reader freed lies between the IR's blocks of the heap: give
    // those pages back before the transformations make their tables. (The
    // input stays: their diagnostics show its lines.)
    malloc_trim(0);
#endif
    bool changed = false;
    if (options.inlineCalls) {
      InlinerInterface inliner(&context);
      InlinerConfig config;
      config.growthBudget = options.inlineBudget;
      changed |= inlineCalls(top, inliner, config) != 0;
    }
    if (options.canonicalize) {
      RewritePatternSet patterns(&context);
      populateCanonicalizationPatterns(&context, patterns);
      if (options.glClamp)
        spirv::populateSPIRVGLCanonicalizationPatterns(patterns);
      bool rewritten = false;
      (void)applyPatternsGreedily(top, FrozenRewritePatternSet(std::move(patterns)), GreedyRewriteConfig(),
                                  &rewritten);
      changed |= rewritten;
    }
    // IR that no transform changed is the IR verified above.
    if (changed && options.verify && tarn::failed(verify(top)))
      return false;
  }

  if (options.checkOnly)
    return true;
  releaseInput();
  // The top-level ops, so that reading the file gives them back as they are.
  if (options.emitBytecode)
    return tarn::succeeded(writeBytecodeToFile(body, out, BytecodeWriterConfig{options.bytecodeVersion}));

  OpPrintingFlags flags;
  // Unverified IR prints generically: the printer would otherwise verify it
  // on its own, which --no-verify asks not to do.
  flags.printGenericOpForm(options.genericForm || !options.verify)
      .enableDebugInfo(options.printDebugInfo)
      .assumeVerified(options.verify);
  // Texts printed before show the types as they were then: a chunk that
  // changed a type prints its own.
  if (typeTexts && context.getTypeUniquer().getNumMutations() == 0)
    flags.useTypeTexts(typeTexts);
  if (explicitModule)
    explicitModule->print(out, flags);
  else
    printTopLevelOperations(*body, out, flags);
  return true;
}

// The temporary output file that a signal ending the run removes: set
// while the file exists, read by the handler (an atomic pointer, safe to
// read there).
std::atomic<const char *> temporaryToRemove{nullptr};

// Removes the temporary output, then lets the signal end the process as it
// would have: SA_RESETHAND has restored the default disposition, and the
// re-raised signal is delivered when the handler returns, so the exit
// status shows it. Only async-signal-safe calls.
extern "C" void removeTemporaryOnSignal(int signal) {
  if (const char *path = temporaryToRemove.load())
    ::unlink(path);
  ::raise(signal);
}

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Installs the handler for the signals that end a run from outside; a
// signal the driver was started to ignore (under nohup) stays ignored.
void installSignalCleanup() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  for (int signal : kCleanupSignals) {
    struct sigaction old;
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
      continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = removeTemporaryOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)::sigaction(signal, &action, nullptr);
  }
}

// Blocks the cleanup signals while it lives, so that the temporary file and
// the pointer the handler reads change together.
class CleanupSignalsBlocked {
public:
  CleanupSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : kCleanupSignals)
      sigaddset(&blocked, signal);
    (void)::sigprocmask(SIG_BLOCK, &blocked, &previous);
  }
  ~CleanupSignalsBlocked() { (void)::sigprocmask(SIG_SETMASK, &previous, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked &) = delete;
  CleanupSignalsBlocked &operator=(const CleanupSignalsBlocked &) = delete;

private:
  sigset_t previous;
};

// Where the output goes: standard output, or a file written through a
// temporary file beside it that replaces the file only on commit(). A
// target that exists and is not a regular file (a device such as
// /dev/null, a pipe) is written directly. A run ended by SIGTERM, SIGINT or
// SIGHUP removes the temporary file.
//
// When no temporary file can be made beside an existing target (its
// directory is not writable) but the target itself is, the output is kept in
// memory and written over the target on commit(): a failing run still leaves
// the target as it was, and only a failure while writing the target itself
// (a full disk, a signal during that write) can leave it partly written.
class OutputFile {
public:
  // Opens the output; on failure returns null and sets `error`.
  static std::unique_ptr<OutputFile> open(const std::string &path, std::string &error) {
    auto output = std::unique_ptr<OutputFile>(new OutputFile());
    if (path == "-") {
      output->stream = std::make_unique<tarn::raw_fd_ostream>(STDOUT_FILENO, false);
      return output;
    }
    output->target = path;
    struct stat info;
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
      output->stream = std::make_unique<tarn::raw_fd_ostream>(path, error);
      if (output->stream->has_error() || !error.empty())
        return nullptr;
      output->target.clear();
      return output;
    }
    // Beside the file a link names, so that the rename stays on its file system.
    if (char *resolved = exists ? ::realpath(path.c_str(), nullptr) : nullptr) {
      output->target = resolved;
      std::free(resolved);
    }
    installSignalCleanup();
    int fd;
    int mkstempError;
    {
      CleanupSignalsBlocked blocked;
      output->temporary = output->target + ".tmp-XXXXXX";
      fd = ::mkstemp(output->temporary.data());
      mkstempError = errno;
      if (fd >= 0)
        temporaryToRemove.store(output->temporary.c_str());
      else
        output->temporary.clear();
    }
    if (fd < 0) {
      if (exists && (mkstempError == EACCES || mkstempError == EPERM) && output->openInPlace(error))
        return output;
      error = std::strerror(mkstempError);
      return nullptr;
    }
    // The mode a new file would get, or the one the replaced file has.
    mode_t mode;
    if (exists) {
      mode = info.st_mode & 07777;
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    (void)::fchmod(fd, mode);
    output->stream = std::make_unique<tarn::raw_fd_ostream>(fd, true);
    return output;
  }

  ~OutputFile() {
    if (inPlaceFd >= 0)
      ::close(inPlaceFd);
    if (!temporary.empty()) {
      stream.reset();
      CleanupSignalsBlocked blocked;
      ::unlink(temporary.c_str());
      temporaryToRemove.store(nullptr);
    }
  }

  tarn::raw_ostream &os() { return memoryStream ? static_cast<tarn::raw_ostream &>(*memoryStream) : *stream; }

  // Flushes and closes the output and moves it into place; false (with a
  // message) when writing failed.
  bool commit(StringRef shownPath) {
    if (inPlaceFd >= 0)
      return commitInPlace(shownPath);
    stream->close();
    if (stream->has_error()) {
      tarn::errs() << "vexo-spirv: error writing '" << shownPath << "'\n";
      return false;
    }
    if (temporary.empty())
      return true;
    CleanupSignalsBlocked blocked;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      tarn::errs() << "vexo-spirv: cannot write '" << shownPath << "': " << std::strerror(errno) << '\n';
      return false;
    }
    temporaryToRemove.store(nullptr);
    temporary.clear();
    return true;
  }

private:
  OutputFile() = default;

  // Opens the existing target for writing in place, without truncating it;
  // false (with `error`) when it cannot be written either.
  bool openInPlace(std::string &error) {
    inPlaceFd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (inPlaceFd < 0) {
      error = std::strerror(errno);
      return false;
    }
    memoryStream = std::make_unique<tarn::raw_string_ostream>(inMemory);
    return true;
  }

  // Writes the output kept in memory over the target, then cuts the target
  // to its length.
  bool commitInPlace(StringRef shownPath) {
    const char *data = inMemory.data();
    size_t left = inMemory.size();
    off_t offset = 0;
    bool ok = true;
    while (ok && left > 0) {
      ssize_t written = ::pwrite(inPlaceFd, data, left, offset);
      if (written < 0 && errno == EINTR)
        continue;
      ok = written > 0;
      if (ok) {
        data += written;
        left -= size_t(written);
        offset += written;
      }
    }
    ok = ok && ::ftruncate(inPlaceFd, off_t(inMemory.size())) == 0;
    int closeResult = ::close(inPlaceFd);
    inPlaceFd = -1;
    if (!ok || closeResult != 0) {
      tarn::errs() << "vexo-spirv: cannot write '" << shownPath << "': " << std::strerror(errno) << '\n';
      return false;
    }
    return true;
  }

  std::unique_ptr<tarn::raw_fd_ostream> stream;
  std::string target;    // the file replaced on commit, or empty
  std::string temporary; // the file written until then, or empty
  // Writing in place: the target, open, and the output kept until commit().
  int inPlaceFd = -1;
  std::string inMemory;
  std::unique_ptr<tarn::raw_string_ostream> memoryStream;
};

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
  if (options.version) {
    tarn::outs() << "vexo-spirv " << VEXO_SPIRV_VERSION << '\n';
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

  std::unique_ptr<OutputFile> output = OutputFile::open(options.outputPath, error);
  if (!output) {
    tarn::errs() << "vexo-spirv: cannot write '" << options.outputPath << "': " << error << '\n';
    return kExitFailure;
  }
  tarn::raw_ostream *out = &output->os();

  // Made once: every chunk's context starts from it.
  DialectRegistry registry = makeRegistry();
  SharedContext sharedContext;
  bool ok = true;
  bool first = true;
  std::vector<Chunk> chunks = splitInput(buffer, options.splitInputFile && !isBytecode(buffer));
  for (const Chunk &chunk : chunks) {
    // --check prints nothing but diagnostics, separators included.
    if (!first && !options.checkOnly)
      *out << kSplitMarker << '\n';
    first = false;
    // Keep the output and the diagnostics in order when both go to one place.
    out->flush();
    ok &= processChunk(chunk, options, registry, sharedContext, sourceMgr, bufferID, bufferName, *out,
                       &chunk == &chunks.back());
    out->flush();
  }
  if (!ok)
    return kExitFailure;
  return output->commit(options.outputPath) ? kExitSuccess : kExitFailure;
}
