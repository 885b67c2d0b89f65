// Fatal-error reporting: the one way a broken internal invariant ends the
// process. Failures that input can cause are reported as values instead.
#ifndef TARN_ERRORHANDLING_H
#define TARN_ERRORHANDLING_H

namespace tarn {
class Twine;
class StringRef;

// Prints "error: MESSAGE" to standard error and exits with status 1. Never
// returns. `genCrashDiag` is accepted for interface compatibility; no crash
// report is written.
[[noreturn]] void report_fatal_error(const char *message, bool genCrashDiag = true);
[[noreturn]] void report_fatal_error(StringRef message, bool genCrashDiag = true);
[[noreturn]] void report_fatal_error(const Twine &message, bool genCrashDiag = true);

namespace detail {
[[noreturn]] void unreachableInternal(const char *message, const char *file, unsigned line);
}
} // namespace tarn

// Marks a point the program can never reach; reaching it is a fatal error.
#define tarn_unreachable(msg) ::tarn::detail::unreachableInternal(msg, __FILE__, __LINE__)

#endif
