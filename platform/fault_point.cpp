/*
 * Keeps one process-wide handler under a mutex and calls a copy of it outside the lock, so that a
 * handler may itself install another without a deadlock.
 */
#include "platform/fault_point.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex g_handlerMutex;
FaultPointHandler g_handler;

} // namespace

FaultPointHandler SetFaultPointHandler(FaultPointHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    std::swap(g_handler, handler);
    return handler;
}

void FaultPoint(std::string_view point) {
    FaultPointHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler) {
        handler(point);
    }
}

} // namespace platform
