#pragma once
// The model class of a monitor (bits 16-31 of its model code) by its model name, asked of the outside
// model-data library libQuadrelle.so, which is loaded with dlopen on first use.

#include <mutex>
#include <optional>
#include <string>

#include "outside/Quadrelle/Quadrelle.h"

class ModelDataLibrary {
public:
    // The library at this path, loaded when first asked.
    explicit ModelDataLibrary(std::string path);
    ~ModelDataLibrary();
    ModelDataLibrary(const ModelDataLibrary&) = delete;
    ModelDataLibrary& operator=(const ModelDataLibrary&) = delete;

    // The class of the model: 0 when the library does not know the name; nothing when the library cannot
    // be loaded (logged once).
    std::optional<int> ModelClass(const std::string& modelName);

    const std::string& Path() const { return path_; }

private:
    // Loads the library once; the lookup function, or null.
    QdrLookupModelCodeFn Lookup();

    std::string path_;
    std::mutex mutex_;
    bool tried_ = false;
    void* handle_ = nullptr;
    QdrLookupModelCodeFn lookup_ = nullptr;
};

// libQuadrelle.so in the program's folder, shared by every handle of the library.
ModelDataLibrary& ProgramModelData();
