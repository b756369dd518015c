/*
 * Keeps one cancel flag pointer per thread; each scope restores the pointer it replaced, so nested
 * scopes must end in reverse order.
 */
#include "outside/instruments/InstrumentReader.h"

namespace instruments {
namespace {

thread_local const std::atomic<int>* readingCancel = nullptr;

} // namespace

ScopedReadingCancel::ScopedReadingCancel(const std::atomic<int>* request) : previous_(readingCancel) {
    readingCancel = request;
}

ScopedReadingCancel::~ScopedReadingCancel() {
    readingCancel = previous_;
}

bool ReadingCancelRequested() {
    return readingCancel != nullptr && readingCancel->load() != 0;
}

} // namespace instruments
