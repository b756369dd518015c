// The fuzzer over the program's file readers, built with clang's libFuzzer (STELL_FUZZ): the first byte of an
// input chooses the reader of the table, the rest is the file it reads. Seed it with the files the program
// writes: run the seed-corpus test with STELL_FUZZ_CORPUS naming the corpus folder.
#include "FileReaders.h"

#include "platform/paths.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A reader that meets a file it cannot read tells the operator; here nobody is asked.
class NoPrompts : public ui::PromptService {
public:
    int ShowMessage(const ui::MessageRequest&) override { return ui::IDOK; }
    std::optional<std::string> ShowOpenFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowSaveFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowFolder(const ui::FolderRequest&) override { return std::nullopt; }
};

std::string& Folder() {
    static std::string folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = platform::GetTempFolder() + "/file-readers-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    // The locks of files not yet made go to a folder of the fuzzer's own, not the machine-wide one.
    ::setenv("STELL_LOCK_DIR", (pattern + "/locks").c_str(), 1);
    static NoPrompts prompts;
    ui::SetPromptService(&prompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<filereaders::FileReader>& readers = filereaders::FileReaders();
    const filereaders::FileReader& reader = readers[data[0] % readers.size()];
    filereaders::ReadBytes(reader, Folder(), std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
