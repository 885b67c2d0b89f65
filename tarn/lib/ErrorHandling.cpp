#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"
#include "tarn/raw_ostream.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tarn {

[[noreturn]] static void exitWithMessage(StringRef message) {
  // Standard output first, so that what the program printed before the error
  // is not lost; then the message, written directly.
  outs().flush();
  std::string text = "error: " + message.str() + "\n";
  ssize_t ignored = ::write(2, text.data(), text.size());
  (void)ignored;
  std::fflush(nullptr);
  std::_Exit(1);
}

void report_fatal_error(const char *message, bool) { exitWithMessage(StringRef(message)); }
void report_fatal_error(StringRef message, bool) { exitWithMessage(message); }
void report_fatal_error(const Twine &message, bool) { exitWithMessage(message.str()); }

namespace detail {
void unreachableInternal(const char *message, const char *file, unsigned line) {
  std::string text = std::string("unreachable executed: ") + (message ? message : "") + " at " + file + ":" +
                     std::to_string(line);
  exitWithMessage(text);
}
void reportSmallVectorOverflow() { exitWithMessage("SmallVector capacity overflow"); }
void reportAllocationFailure() { exitWithMessage("out of memory"); }
} // namespace detail

} // namespace tarn
