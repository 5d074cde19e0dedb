#pragma once

// The two ways a command table row runs, as the row spells them:
//   at_once<handler, readers...>  on the delivering thread;
//   as_task<handler, readers...>  as a task on the runtime's workers.
// The handler is a function named as it is declared; the readers
// (handler_parameters.hpp) give its parameters in order. It returns
// Result<Json>, a text (answered as a JSON string) or a Status (answered with
// null); a task's handler may return a Task of Result<Json> instead, which is
// awaited. Each call goes the way page_command.hpp describes and is answered
// once, an exception answering with its text.

#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/app.hpp"
#include "framework/invocation.hpp"
#include "shell/handler_parameters.hpp"
#include "shell/page_command.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/tasks/task.hpp"

namespace shell {

namespace runs {

void answer(const framework::InvokeResponder& responder, support::Result<support::Json> result);
support::Result<support::Json> failure_of_current_exception();
support::Status admit(const Callers& callers, const framework::Invocation& invocation);
// Awaits the body on the task's worker and answers what it gives or throws.
support::tasks::Task<void> answer_when_done(framework::InvokeResponder responder,
                                            support::tasks::Task<support::Result<support::Json>> body);

inline support::Result<support::Json> as_answer(support::Result<support::Json> result) { return result; }
inline support::Result<support::Json> as_answer(support::Result<std::string> result) {
  if (!result) return support::fail(std::move(result).error());
  return support::Json(std::move(*result));
}
inline support::Result<support::Json> as_answer(const support::Status& status) {
  if (!status) return support::fail(status.error());
  return support::Json(nullptr);
}

template <class T>
inline constexpr bool is_task = false;
template <class T>
inline constexpr bool is_task<support::tasks::Task<T>> = true;

// A value taken on arrival, handed on as a reader of that value.
template <class V>
struct Taken {
  using Value = V;
  V value;
  support::Result<Value> read(const framework::App&, const framework::Invocation&) const { return value; }
};

template <class Reader>
auto arrive(const framework::App& app, const framework::Invocation& invocation) {
  if constexpr (requires { Reader::on_arrival(app, invocation); }) {
    return Taken<typename Reader::Value>{Reader::on_arrival(app, invocation)};
  } else {
    return Reader{};
  }
}

template <auto handler, class... Readers>
using Returned = std::invoke_result_t<decltype(handler), typename Readers::Value...>;

template <auto handler, class Arguments>
auto call(Arguments arguments) {
  return std::apply([](auto&... values) { return handler(std::move(values)...); }, arguments);
}

template <auto handler, class... Readers>
support::Result<support::Json> handle_at_once(const Callers& callers, const framework::App& app,
                                              const framework::Invocation& invocation) {
  TRY_ASSIGN(auto arguments, read_all(app, invocation, arrive<Readers>(app, invocation)...));
  TRY(admit(callers, invocation));
  return as_answer(call<handler>(std::move(arguments)));
}

template <auto handler, class... Readers>
void run_at_once(const Callers& callers, const framework::App& app, framework::Invocation& invocation) {
  static_assert(!is_task<Returned<handler, Readers...>>, "a handler that returns a Task runs as_task");
  support::Result<support::Json> result = support::fail("");
  try {
    result = handle_at_once<handler, Readers...>(callers, app, invocation);
  } catch (...) {
    result = failure_of_current_exception();
  }
  answer(invocation.responder, std::move(result));
}

template <auto handler, class... Readers>
support::tasks::Task<support::Result<support::Json>> handle_as_task(Callers callers, framework::App app,
                                                                    framework::Invocation invocation,
                                                                    Readers... readers) {
  CO_TRY_ASSIGN(auto arguments, read_all(app, invocation, readers...));
  CO_TRY(admit(callers, invocation));
  if constexpr (is_task<Returned<handler, Readers...>>) {
    auto handling = call<handler>(std::move(arguments));
    co_return co_await std::move(handling);
  } else {
    co_return as_answer(call<handler>(std::move(arguments)));
  }
}

template <auto handler, class... Readers>
void start_task(const Callers& callers, const framework::App& app, framework::Invocation& invocation) {
  framework::InvokeResponder responder = invocation.responder;
  // What is taken on arrival is taken before the invocation moves into the task.
  auto body = std::apply(
      [&](auto... readers) {
        return handle_as_task<handler>(callers, app, std::move(invocation), std::move(readers)...);
      },
      std::tuple{arrive<Readers>(app, invocation)...});
  (void)app.runtime().spawn(answer_when_done(std::move(responder), std::move(body)));
}

}  // namespace runs

template <auto handler, class... Readers>
inline constexpr Runner at_once{Runner::Mode::at_once, &runs::run_at_once<handler, Readers...>};

template <auto handler, class... Readers>
inline constexpr Runner as_task{Runner::Mode::as_task, &runs::start_task<handler, Readers...>};

}  // namespace shell
