#pragma once

// A value or an error text. Error texts travel up unchanged from where they
// were made to the page or the user, so they are plain sentences, not codes.

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace support {

template <class T>
using Result = std::expected<T, std::string>;

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected<std::string>(std::move(text)); }

inline Status ok() { return {}; }

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// What a call made on another thread answers with: the function's own
// Result when it returns one, else its value wrapped in one; either way one
// level, so a failure to run it and a failure it returns read alike.
template <class R>
using FlatResult = std::conditional_t<IsResult<R>::value, R, Result<R>>;

}  // namespace support

#define SUPPORT_CONCAT_INNER(a, b) a##b
#define SUPPORT_CONCAT(a, b) SUPPORT_CONCAT_INNER(a, b)

// TRY(expr): evaluates a Result; on error, returns that error from the
// enclosing function unchanged.
#define TRY(expr)                                                                 \
  do {                                                                            \
    auto&& try_result_ = (expr);                                                  \
    if (!try_result_) return ::std::unexpected(::std::move(try_result_).error()); \
  } while (0)

// TRY_ASSIGN(lhs, expr): as TRY, and on success moves the value into lhs,
// which may be a declaration: TRY_ASSIGN(auto url, parse(text));
#define TRY_ASSIGN(lhs, expr) TRY_ASSIGN_IMPL(SUPPORT_CONCAT(try_result_, __LINE__), lhs, expr)
#define TRY_ASSIGN_IMPL(tmp, lhs, expr)                         \
  auto&& tmp = (expr);                                          \
  if (!tmp) return ::std::unexpected(::std::move(tmp).error()); \
  lhs = ::std::move(tmp).value()

// The same for coroutines, which must co_return.
#define CO_TRY(expr)                                                                 \
  do {                                                                               \
    auto&& try_result_ = (expr);                                                     \
    if (!try_result_) co_return ::std::unexpected(::std::move(try_result_).error()); \
  } while (0)

#define CO_TRY_ASSIGN(lhs, expr) CO_TRY_ASSIGN_IMPL(SUPPORT_CONCAT(try_result_, __LINE__), lhs, expr)
#define CO_TRY_ASSIGN_IMPL(tmp, lhs, expr)                         \
  auto&& tmp = (expr);                                             \
  if (!tmp) co_return ::std::unexpected(::std::move(tmp).error()); \
  lhs = ::std::move(tmp).value()
