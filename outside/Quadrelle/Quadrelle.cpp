/*
 * Exports the model data through C functions that look up the current data set and give a fixed
 * failure result when something is missing. Queries obtain the data through Data(), which loads
 * the file on first use under a mutex and afterwards reads an atomic pointer without locking.
 * QDR_SetDataFile replaces the current set, while earlier sets stay in memory because callers may
 * still hold texts from them. Each export runs its body inside Guarded, which turns an exception
 * into that export's failure result.
 */
#include "Quadrelle.h"

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ModelData.h"

using quadrelle::ModelData;
using quadrelle::ModelEntry;

namespace {

// Every data set ever loaded stays alive until the library is unloaded, so texts handed out (PC input names)
// never dangle when a test loads another file.
struct DataStore {
    // Guards loaded, tried and overridePath; current is atomic so that queries can read it without
    // the lock.
    std::mutex mutex;
    // Owns the data sets and is only ever added to; erasing an entry would invalidate names
    // already returned by QDR_GetPcInputName.
    std::vector<std::unique_ptr<ModelData>> loaded;
    // Null before the first load and after a failed one.
    std::atomic<const ModelData*> current{nullptr};
    // Set after a failed load too, so a missing or faulty file is not read and reported again on
    // every query.
    bool tried = false;
    // Empty means the data file beside the library.
    std::string overridePath;
};

// The local static is created on the first call, so an export works even when called during
// another module's static initialisation.
DataStore& Store() {
    static DataStore store;
    return store;
}

// Only its address matters: it lies inside this library, which lets dladdr name the file it was
// loaded from.
const int kAnchor = 0;

// The data file in the folder of this library, wherever it was loaded from; empty (nothing to read) when the
// library cannot tell where it lies.
std::string DefaultDataPath() {
    Dl_info info{};
    if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string library = info.dli_fname;
    char resolved[PATH_MAX];
    // Follows symbolic links, so the data file is sought beside the real library and not beside a
    // link to it. If resolving fails, the name from dladdr is used as it is.
    if (realpath(library.c_str(), resolved) != nullptr) {
        library = resolved;
    }
    size_t slash = library.rfind('/');
    // The slash is kept: "/opt/q/libQuadrelle.so" leads to "/opt/q/Quadrelle.dat".
    return slash == std::string::npos ? std::string() : library.substr(0, slash + 1) + kQdrDataFileName;
}

// Loads the data (caller holds the mutex); a failure leaves no data, so every question fails cleanly.
bool LoadLocked(DataStore& store) {
    std::string path = store.overridePath.empty() ? DefaultDataPath() : store.overridePath;
    std::string error;
    std::unique_ptr<ModelData> data = ModelData::Load(path, &error);
    store.tried = true;
    if (!data) {
        std::fprintf(stderr, "Quadrelle: model data not loaded from %s: %s\n", path.c_str(), error.c_str());
        store.current.store(nullptr);
        return false;
    }
    store.current.store(data.get());
    store.loaded.push_back(std::move(data));
    return true;
}

// The model data, read on first use; nullptr when it could not be read.
const ModelData* Data() {
    DataStore& store = Store();
    if (const ModelData* data = store.current.load()) {
        return data;
    }
    std::lock_guard<std::mutex> lock(store.mutex);
    // Tested again under the lock, because another thread may have finished loading while this one
    // waited.
    if (!store.tried) {
        LoadLocked(store);
    }
    return store.current.load();
}

// Gives null both for missing data and for an unknown code, so the exports need a single test for
// the two.
const ModelEntry* ModelOf(uint32_t modelCode) {
    const ModelData* data = Data();
    return data == nullptr ? nullptr : data->FindByCode(modelCode);
}

// Input code -> INPS value (toInps) or back, in place; 1 when converted, else 0 with *value untouched.
int ConvertInput(int listKind, int* value, uint32_t modelCode, bool toInps) {
    const ModelEntry* model = ModelOf(modelCode);
    if (model == nullptr || value == nullptr || listKind != kQdrListInputCodes) {
        return 0;
    }
    // Codes and INPS values are each unique within a model, so at most one pair matches. With the
    // pair (5, 20), a value of 5 becomes 20 when toInps is set, and 20 becomes 5 otherwise.
    for (const auto& [code, inps] : model->inputs) {
        if ((toInps ? code : inps) == *value) {
            *value = toInps ? inps : code;
            return 1;
        }
    }
    return 0;
}

// Runs an export's body; nothing thrown leaves the library.
template <typename Result, typename Body> Result Guarded(Result failure, Body body) {
    try {
        return body();
    } catch (...) {
        // Allocation and locking can throw, and callers of a C interface cannot be expected to
        // handle C++ exceptions.
        return failure;
    }
}

} // namespace

extern "C" {

int QDR_LookupModelCode(const char* modelName, uint32_t* modelCode) {
    return Guarded(0, [&] {
        const ModelData* data = Data();
        if (modelName == nullptr || modelCode == nullptr || data == nullptr) {
            return 0;
        }
        // The name is matched exactly, and the code written below includes the model's revision
        // bits.
        const ModelEntry* model = data->FindByName(modelName);
        if (model == nullptr) {
            return 0;
        }
        *modelCode = model->Code();
        return 1;
    });
}

int QDR_GetModelList(int listKind, int* entries, uint32_t modelCode) {
    return Guarded(0, [&] {
        const ModelEntry* model = ModelOf(modelCode);
        if (model == nullptr) {
            return 0;
        }
        if (listKind == kQdrListInputCodes) {
            if (entries != nullptr) {
                for (size_t i = 0; i < model->inputs.size(); ++i) {
                    entries[i] = model->inputs[i].first;
                }
            }
            return static_cast<int>(model->inputs.size());
        }
        if (listKind == kQdrListStdrItems) {
            if (entries != nullptr) {
                for (size_t i = 0; i < model->stdrItems.size(); ++i) {
                    entries[i] = model->stdrItems[i];
                }
            }
            return static_cast<int>(model->stdrItems.size());
        }
        // An unknown kind gives the same answer as an empty list.
        return 0;
    });
}

int QDR_InputCodeToInpsValue(int listKind, int* value, uint32_t modelCode) {
    return Guarded(0, [&] { return ConvertInput(listKind, value, modelCode, true); });
}

int QDR_InpsValueToInputCode(int listKind, int* value, uint32_t modelCode) {
    return Guarded(0, [&] { return ConvertInput(listKind, value, modelCode, false); });
}

int QDR_GetSubInputCodes(int mainInputCode, int* subInputCodes, uint32_t modelCode) {
    return Guarded(-1, [&] {
        const ModelEntry* model = ModelOf(modelCode);
        if (model == nullptr) {
            return -1;
        }
        auto found = model->subInputs.find(mainInputCode);
        // No entry means that this main input allows no sub input at all; an entry with an empty
        // list passes this test and returns 0.
        if (found == model->subInputs.end()) {
            return -1;
        }
        if (subInputCodes != nullptr) {
            for (size_t i = 0; i < found->second.size(); ++i) {
                subInputCodes[i] = found->second[i];
            }
        }
        return static_cast<int>(found->second.size());
    });
}

const char* QDR_GetPcInputName(int inputCode) {
    // The result type is spelled out because a bare nullptr would be deduced as nullptr_t, which
    // cannot hold the name.
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        const ModelData* data = Data();
        const quadrelle::InputCodeInfo* info = data == nullptr ? nullptr : data->FindInputCode(inputCode);
        return info != nullptr && info->pc ? info->pcName.c_str() : nullptr;
    });
}

int QDR_HasModelFeature(const char* featureName, uint32_t modelCode) {
    return Guarded(0, [&] {
        const ModelEntry* model = ModelOf(modelCode);
        // The null test must precede the string_view, whose construction from a null pointer is
        // undefined.
        return model != nullptr && featureName != nullptr && model->features.count(std::string_view(featureName)) != 0
                   ? 1
                   : 0;
    });
}

int QDR_IsDigitalInput(int inputCode) {
    return Guarded(0, [&] {
        const ModelData* data = Data();
        const quadrelle::InputCodeInfo* info = data == nullptr ? nullptr : data->FindInputCode(inputCode);
        return info != nullptr && info->digital ? 1 : 0;
    });
}

int QDR_GetInputTerminal(int inputCode, int* terminalParameter, uint32_t modelCode) {
    return Guarded(kQdrTerminalNone, [&] {
        // Cleared before any lookup, so the caller reads 0 on every path that ends without a
        // terminal, including when no data is loaded.
        if (terminalParameter != nullptr) {
            *terminalParameter = 0;
        }
        const ModelEntry* model = ModelOf(modelCode);
        if (model == nullptr) {
            return kQdrTerminalNone;
        }
        auto found = model->terminals.find(inputCode);
        if (found == model->terminals.end()) {
            return kQdrTerminalNone;
        }
        if (terminalParameter != nullptr) {
            *terminalParameter = found->second.parameter;
        }
        // The kinds stored by ReadTerminals have the same numbers as the kQdrTerminal constants,
        // so no mapping is needed; a change to one must be made in the other.
        return found->second.kind;
    });
}

// Loads at once, regardless of an earlier attempt, and holds the mutex throughout, so queries that
// find no current data wait for the result.
int QDR_SetDataFile(const char* path) {
    return Guarded(0, [&] {
        DataStore& store = Store();
        std::lock_guard<std::mutex> lock(store.mutex);
        store.overridePath = path == nullptr ? std::string() : std::string(path);
        // Cleared first, so no new query is answered from the old set while the new file is being
        // read. Queries already using the old set can go on, since the store still owns it.
        store.current.store(nullptr);
        return LoadLocked(store) ? 1 : 0;
    });
}

} // extern "C"
