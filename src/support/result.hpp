#pragma once

// A value or an error text. Error texts travel up unchanged from where they
// were made to the page or the user, so they are plain sentences, not codes.

#include <expected>
#include <string>
#include <utility>

namespace support {

template <class T>
using Result = std::expected<T, std::string>;

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

inline Status ok() { return {}; }

}  // namespace support

#define SUPPORT_CONCAT_INNER(a, b) a##b
#define SUPPORT_CONCAT(a, b) SUPPORT_CONCAT_INNER(a, b)

// TRY(expr): evaluates a Result; on error, returns that error from the
// enclosing function unchanged.
#define TRY(expr)                                                   \
  do {                                                              \
    auto&& try_result_ = (expr);                                    \
    if (!try_result_)                                               \
      return ::std::unexpected(::std::move(try_result_).error());   \
  } while (0)

// TRY_ASSIGN(lhs, expr): as TRY, and on success moves the value into lhs,
// which may be a declaration: TRY_ASSIGN(auto url, parse(text));
#define TRY_ASSIGN(lhs, expr) TRY_ASSIGN_IMPL(SUPPORT_CONCAT(try_result_, __LINE__), lhs, expr)
#define TRY_ASSIGN_IMPL(tmp, lhs, expr)                    \
  auto&& tmp = (expr);                                     \
  if (!tmp) return ::std::unexpected(::std::move(tmp).error()); \
  lhs = ::std::move(tmp).value()

// The same for coroutines, which must co_return.
#define CO_TRY(expr)                                                   \
  do {                                                                 \
    auto&& try_result_ = (expr);                                       \
    if (!try_result_)                                                  \
      co_return ::std::unexpected(::std::move(try_result_).error());   \
  } while (0)

#define CO_TRY_ASSIGN(lhs, expr) CO_TRY_ASSIGN_IMPL(SUPPORT_CONCAT(try_result_, __LINE__), lhs, expr)
#define CO_TRY_ASSIGN_IMPL(tmp, lhs, expr)                    \
  auto&& tmp = (expr);                                        \
  if (!tmp) co_return ::std::unexpected(::std::move(tmp).error()); \
  lhs = ::std::move(tmp).value()
