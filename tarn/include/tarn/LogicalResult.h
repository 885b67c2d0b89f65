// Success and failure as values: LogicalResult, ParseResult, FailureOr and
// OptionalParseResult. No exceptions are used anywhere in the project.
#ifndef TARN_LOGICALRESULT_H
#define TARN_LOGICALRESULT_H

#include <cassert>
#include <optional>
#include <utility>

namespace tarn {

class [[nodiscard]] LogicalResult {
public:
  static LogicalResult success(bool isSuccess = true) { return LogicalResult(isSuccess); }
  static LogicalResult failure(bool isFailure = true) { return LogicalResult(!isFailure); }
  bool succeeded() const { return isSuccess; }
  bool failed() const { return !isSuccess; }

private:
  explicit LogicalResult(bool initIsSuccess) : isSuccess(initIsSuccess) {}
  bool isSuccess;
};

inline LogicalResult success(bool isSuccess = true) { return LogicalResult::success(isSuccess); }
inline LogicalResult failure(bool isFailure = true) { return LogicalResult::failure(isFailure); }
inline bool succeeded(LogicalResult result) { return result.succeeded(); }
inline bool failed(LogicalResult result) { return result.failed(); }

// A value or a failure. The value is absent exactly when the result failed.
template <typename T>
class [[nodiscard]] FailureOr : public std::optional<T> {
public:
  FailureOr(LogicalResult result) { assert(failed(result) && "success needs a value"); (void)result; }
  FailureOr(T &&value) : std::optional<T>(std::forward<T>(value)) {}
  FailureOr(const T &value) : std::optional<T>(value) {}
  template <typename U, std::enable_if_t<std::is_constructible_v<T, U>> * = nullptr>
  FailureOr(const FailureOr<U> &other)
      : std::optional<T>(failed(other) ? std::optional<T>() : std::optional<T>(*other)) {}

  operator LogicalResult() const { return success(this->has_value()); }

private:
  using std::optional<T>::operator bool;
  using std::optional<T>::has_value;
};

template <typename T> inline bool succeeded(const FailureOr<T> &r) { return succeeded(LogicalResult(r)); }
template <typename T> inline bool failed(const FailureOr<T> &r) { return failed(LogicalResult(r)); }

// The result of a parse step. Converts to true on failure, so that parsers
// read as `if (parser.parseX()) return failure();`.
class [[nodiscard]] ParseResult : public LogicalResult {
public:
  ParseResult(LogicalResult result = success()) : LogicalResult(result) {}
  explicit operator bool() const { return failed(); }
};

// A parse step that may not apply: empty when the input did not start the
// construct, otherwise the result of parsing it.
class OptionalParseResult {
public:
  OptionalParseResult() = default;
  OptionalParseResult(LogicalResult result) : impl(result) {}
  OptionalParseResult(ParseResult result) : impl(result) {}
  OptionalParseResult(std::nullopt_t) : impl(std::nullopt) {}

  bool has_value() const { return impl.has_value(); }
  ParseResult value() const { return *impl; }
  ParseResult operator*() const { return value(); }

private:
  std::optional<ParseResult> impl;
};

} // namespace tarn

#endif
