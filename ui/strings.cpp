/*
 * Finds texts by id in a loaded shared library or else in the built-in table, and fills values
 * into their conversions. One process-wide record holds the library; lookups lock it shared, while
 * loading and freeing lock it exclusively, so the library cannot be unloaded in the middle of a
 * lookup. FillFormat works on its arguments alone and needs no lock.
 */
#include "ui/strings.h"

#include "resources/string_table.h"
#include "ui/resource_library_api.h"
#include "ui/text.h"

#include <algorithm>
#include <dlfcn.h>
#include <mutex>
#include <shared_mutex>

namespace ui {

namespace {

struct ResourceLibrary {
    std::shared_mutex mutex;
    // handle and lookup are set together and cleared together, under the exclusive lock.
    void* handle = nullptr;
    StellResourceStringFn lookup = nullptr;
};

ResourceLibrary& Library() {
    static ResourceLibrary library;
    return library;
}

std::string BuiltInString(int id) {
    const auto table = resources::BuiltInStrings();
    // The binary search needs a table sorted by ascending id. It stops at the first id not below
    // the wanted one: with ids 10 and 20, looking for 15 stops at 20, and the equality check turns
    // that into the empty text.
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const resources::StringTableEntry& entry, int key) { return entry.id < key; });
    return it != table.end() && it->id == id ? std::string(it->text) : std::string();
}

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    // Only the characters of text are lowered, so suffix must be given in lower case.
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The caller must hold the mutex exclusively. With nothing loaded this changes nothing.
void FreeLocked(ResourceLibrary& library) {
    if (library.handle)
        dlclose(library.handle);
    library.handle = nullptr;
    library.lookup = nullptr;
}

} // namespace

std::string LoadResString(int id) {
    auto& library = Library();
    {
        std::shared_lock lock(library.mutex);
        if (library.lookup) {
            const char* text = library.lookup(id);
            // The copy is made while the lock is held, since the characters belong to the library.
            // An id it does not know gives the empty text, not the built-in one.
            return text ? std::string(text) : std::string();
        }
    }
    return BuiltInString(id);
}

QString LoadResQString(int id) {
    return ToQString(LoadResString(id));
}

namespace {

// The number as "%d", or as "%0<width>d" when width is above 0: zeros after the sign up to width characters.
std::string NumberText(int value, int width) {
    // Value -5 with width 4 has two characters, so two zeros go in after the sign: "-005".
    std::string digits = std::to_string(value);
    const bool negative = value < 0;
    const size_t wanted = static_cast<size_t>(width);
    if (digits.size() < wanted)
        digits.insert(negative ? 1 : 0, wanted - digits.size(), '0');
    return digits;
}

} // namespace

std::string FillFormat(std::string_view format, std::initializer_list<FormatArg> args, PercentPairs pairs) {
    std::string out;
    out.reserve(format.size());
    // next moves on only when a value is inserted, so a conversion that does not fit leaves it for
    // a later one: "%d %s" with the single text "a" gives "%d a".
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        size_t end = i + 1; // the conversion's letter
        int width = 0;
        if (format[end] == '0') {
            // "%0<width>d": a zero-padded number, width of one or two digits.
            size_t digitsEnd = end + 1;
            // Reads at most two digits. "%05d" with 42 gives width 5 and "00042"; "%0123d" stops
            // at the 3, which is not 'd', and so is no conversion.
            while (digitsEnd < format.size() && digitsEnd - end <= 2 && format[digitsEnd] >= '0' &&
                   format[digitsEnd] <= '9')
                width = width * 10 + (format[digitsEnd++] - '0');
            if (width == 0 || digitsEnd >= format.size() || format[digitsEnd] != 'd') {
                // Only the '%' is written and i stays on it, so the characters after it are copied
                // by the next rounds.
                out += '%';
                continue;
            }
            end = digitsEnd;
        }
        const char kind = format[end];
        if (kind == '%' && pairs == PercentPairs::Collapse) {
            out += '%';
            i = end;
        } else if (kind == 'd' && next != args.end() && std::holds_alternative<int>(*next)) {
            out += NumberText(std::get<int>(*next++), width);
            i = end;
        } else if (kind == 's' && next != args.end() && std::holds_alternative<std::string>(*next)) {
            out += std::get<std::string>(*next++);
            i = end;
        } else {
            out += '%';
        }
    }
    return out;
}

std::string FormatResString(int id, std::initializer_list<FormatArg> args) {
    return FillFormat(LoadResString(id), args);
}

std::string ResourceLibraryPath(const std::string& folder, const std::string& fileName) {
    // The explicit length 3 makes the NUL part of the refused set; without it the view would end
    // before the NUL. dlopen would cut a path short at one.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || folder.empty())
        return {};
    std::string name = fileName;
    if (EndsWithNoCase(name, ".dll")) {
        // "Texts.DLL" becomes "libTexts.so".
        name = "lib" + name.substr(0, name.size() - 4) + ".so";
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool LoadResourceLibrary(const std::string& folder, const std::string& fileName) {
    auto& library = Library();
    std::unique_lock lock(library.mutex);
    // The old library goes before the new name is checked, so after a failed load the built-in
    // texts serve, not the previous library's.
    FreeLocked(library);
    const std::string path = ResourceLibraryPath(folder, fileName);
    if (path.empty())
        return false;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later lookup; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    auto lookup = reinterpret_cast<StellResourceStringFn>(dlsym(handle, STELL_RESOURCE_STRING_SYMBOL));
    if (!lookup) {
        dlclose(handle);
        return false;
    }
    library.handle = handle;
    library.lookup = lookup;
    return true;
}

void FreeResourceLibrary() {
    auto& library = Library();
    std::unique_lock lock(library.mutex);
    FreeLocked(library);
}

bool IsResourceLibraryLoaded() {
    auto& library = Library();
    std::shared_lock lock(library.mutex);
    return library.handle != nullptr;
}

} // namespace ui
