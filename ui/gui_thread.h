// Running code on the GUI thread from a worker thread and waiting for its result.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ui {

// True on the thread of the Qt application object, and when there is none.
bool IsGuiThread();

namespace detail {
// Runs fn on the GUI thread through its event loop and returns when it has run.
void RunOnGuiThreadBlocking(const std::function<void()>& fn);
} // namespace detail

// Runs fn on the GUI thread and returns its result; on the GUI thread itself fn is called directly.
// A worker blocks until the GUI thread's event loop (the main loop or a modal window's loop) has run fn, so
// the GUI thread must not be waiting for that worker meanwhile. An exception from fn is rethrown to the caller.
template <class Fn> std::invoke_result_t<Fn&> CallOnGuiThread(Fn&& fn) {
    using Result = std::invoke_result_t<Fn&>;
    static_assert(!std::is_reference_v<Result>, "return a value from a function run on the GUI thread");
    if (IsGuiThread())
        return fn();
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        detail::RunOnGuiThreadBlocking([&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<Result> result;
        detail::RunOnGuiThreadBlocking([&] {
            try {
                result.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace ui
