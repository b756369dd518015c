/*
 * Finds a model's class through a function taken from a shared library at run time. ModelClass
 * gets the function pointer from Lookup, which loads the library under the mutex on the first call
 * and returns the kept result afterwards; the call through the pointer runs outside the mutex.
 */
#include "link/common/ModelDataLibrary.h"

#include <dlfcn.h>

#include "link/common/CLinkLog.h"
#include "platform/paths.h"

ModelDataLibrary::ModelDataLibrary(std::string path) : path_(std::move(path)) {}

ModelDataLibrary::~ModelDataLibrary() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

QdrLookupModelCodeFn ModelDataLibrary::Lookup() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tried_)
        return lookup_;
    // Set before loading, so a failure is final: later calls return null without another attempt
    // or log line.
    tried_ = true;
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = dlerror();
        LinkError("Cannot load the model data library(%s): %s", path_.c_str(), error != nullptr ? error : "");
        return nullptr;
    }
    lookup_ = reinterpret_cast<QdrLookupModelCodeFn>(dlsym(handle_, QuadrelleFunctionName(1)));
    if (lookup_ == nullptr)
        LinkError("The model data library(%s) lacks %s.", path_.c_str(), QuadrelleFunctionName(1));
    return lookup_;
}

std::optional<int> ModelDataLibrary::ModelClass(const std::string& modelName) {
    QdrLookupModelCodeFn lookup = Lookup();
    if (lookup == nullptr)
        return std::nullopt;
    uint32_t code = 0;
    if (lookup(modelName.c_str(), &code) == 0)
        return 0;
    // The upper half is the class: a code of 0x00120003 gives 0x12, which is 18.
    return static_cast<int>(code >> 16);
}

ModelDataLibrary& ProgramModelData() {
    static ModelDataLibrary library(platform::PathAppend(platform::GetProgramFolder(), "libQuadrelle.so"));
    return library;
}
