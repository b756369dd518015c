// The shared libraries as built: which names each exports, the dispatcher's operation table, and the link
// libraries' own answers to calls that the dispatcher never lets through (a name of the other library, a handle
// closed twice, a handle that is not theirs).

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "link/common/TPX.h"
#include "platform/paths.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"

namespace zlvtest {
namespace {

std::string InProgramFolder(const char* fileName) {
    return platform::PathAppend(platform::GetProgramFolder(), fileName);
}

// The names a shared library defines in its dynamic symbol table (its exports), read from the ELF file.
std::vector<std::string> ExportedNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    // A library that is missing or shorter than an ELF header gives an empty list instead of a
    // read past the buffer, so the caller's comparison with its expected names is what fails.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // Section header number index lies at e_shoff + index * e_shentsize. It is copied out with
    // memcpy because that place in a char buffer need not be aligned for the struct.
    auto section = [&](size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol table, sh_link is the section index of the string table that its
        // st_name offsets point into.
        Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + offset, sizeof symbol);
            int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are the library's imports, and local ones cannot be bound from
            // outside. Weak ones count as exports, so a weak C++ symbol left visible would show up
            // as an extra name and fail the tests below.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.emplace_back(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

const char* const kTpxNames[] = {
    "TPX_Open",         "TPX_OpenEx",     "TPX_OpenIF",           "TPX_Close",
    "TPX_SetCommand",   "TPX_GetCommand", "TPX_GetInterfaceList", "TPX_ReleaseInterfaceList",
    "TPX_CommunicateNP"};

class LinkLibraryExports : public ::testing::TestWithParam<const char*> {};

TEST_P(LinkLibraryExports, AreTheNineTpxFunctionsAlone) {
    std::vector<std::string> names = ExportedNames(InProgramFolder(GetParam()));
    // The symbol table has no useful order, so both sides are sorted. Comparing whole vectors then
    // catches a missing name, an extra one and a duplicate alike.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected(std::begin(kTpxNames), std::end(kTpxNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LinkLibraryExports, ::testing::Values("libBrevmoor.so", "libCaskeline.so"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Cuts "lib" and ".so" away, since a test name may not hold a dot:
                             // "libBrevmoor.so" has 14 characters, so 8 are taken from position 3,
                             // giving "Brevmoor".
                             return std::string(info.param).substr(3, std::strlen(info.param) - 6);
                         });

TEST(DispatcherExports, AreTheOperationsOfTheTable) {
    std::vector<std::string> names = ExportedNames(InProgramFolder("libZelvarin.so"));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const ZelvarinOperation& op : kZelvarinOperations)
        expected.emplace_back(op.functionName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The comparison above cannot show a name under the wrong number, so two numbers are checked
    // by hand, then two that have no name and must give null.
    EXPECT_STREQ(ZelvarinFunctionName(49), "ZLV_QueryText");
    EXPECT_STREQ(ZelvarinFunctionName(52), "ZLV_OpenLinkNP");
    EXPECT_EQ(ZelvarinFunctionName(4), nullptr);
    EXPECT_EQ(ZelvarinFunctionName(0), nullptr) << "ZLV_CommunicateNP is bound by name";
}

// One link library loaded as the dispatcher loads it (the same instance when the dispatcher has it already).
class TpxLibrary {
public:
    explicit TpxLibrary(const char* fileName) {
        // Creates the test folder and sets the environment variables before dlopen, because a link
        // library chooses its log when it is loaded.
        Environment::Get();
        // RTLD_LOCAL keeps the two libraries' equal names out of the global scope; RTLD_NOW makes
        // an unresolved function fail here and not at a later call.
        library_ = ::dlopen(InProgramFolder(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library_, nullptr) << ::dlerror();
    }
    ~TpxLibrary() {
        if (library_ != nullptr)
            ::dlclose(library_);
    }
    template <class Fn> Fn Get(const char* name) const { return reinterpret_cast<Fn>(::dlsym(library_, name)); }
    void* Raw() const { return library_; }

private:
    void* library_ = nullptr;
};

TEST(LinkLibraries, ExportTheSameNamesSeparately) {
    TpxLibrary brevmoor("libBrevmoor.so");
    TpxLibrary caskeline("libCaskeline.so");
    ASSERT_NE(brevmoor.Get<TpxOpenFn>("TPX_Open"), nullptr);
    EXPECT_NE(brevmoor.Get<TpxOpenFn>("TPX_Open"), caskeline.Get<TpxOpenFn>("TPX_Open"));
}

TEST(LinkLibraries, RefuseTheOtherLibrarysInterfaceNames) {
    TpxLibrary brevmoor("libBrevmoor.so");
    TpxLibrary caskeline("libCaskeline.so");
    // Made before the calls, as a reader sees nothing that was logged before its construction.
    LogReader lanLog("Brevmoor.log");
    LogReader comLog("Caskeline.log");
    EXPECT_EQ(caskeline.Get<TpxOpenFn>("TPX_Open")("LAN127.0.9.1", 0), nullptr);
    EXPECT_EQ(brevmoor.Get<TpxOpenIFFn>("TPX_OpenIF")("com3", nullptr, nullptr, 1, 1, 0, 0, 0, 0, nullptr), nullptr);
    // A null interface name is refused like an unknown one; the line checked for it below carries
    // [Open] and empty brackets, although the call is OpenEx.
    EXPECT_EQ(brevmoor.Get<TpxOpenExFn>("TPX_OpenEx")(nullptr, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(comLog.Has("ERROR: [Open] Invalid Interface(LAN127.0.9.1)")) << comLog.Text();
    EXPECT_TRUE(lanLog.Has("ERROR: [OpenIF] Invalid Interface(com3)")) << lanLog.Text();
    EXPECT_TRUE(lanLog.Has("ERROR: [Open] Invalid Interface()")) << lanLog.Text();
}

TEST(LinkLibraries, NeverTouchAHandleNotInTheirList) {
    TpxLibrary caskeline("libCaskeline.so");
    LogReader log("Caskeline.log");
    // A handle of this library (COM98 need not exist: an open takes only the lock).
    TPX_HANDLE handle = caskeline.Get<TpxOpenFn>("TPX_Open")("COM98", 0);
    ASSERT_NE(handle, nullptr);
    // The first close takes the handle off the library's list and returns 1; the second no longer
    // finds it and returns 0. The calls below go on passing this stale value, which must be
    // refused.
    EXPECT_EQ(caskeline.Get<TpxCloseFn>("TPX_Close")(handle), 1);
    EXPECT_EQ(caskeline.Get<TpxCloseFn>("TPX_Close")(handle), 0);
    EXPECT_TRUE(log.Has("ERROR: [Close] Invalid Handle!")) << log.Text();

    // Both buffers start with a known text, so the checks below show that a refused call writes no
    // output.
    char output[kTpxOutputSize] = "keep";
    char npOutput[8] = "keep";
    EXPECT_EQ(caskeline.Get<TpxSetCommandFn>("TPX_SetCommand")(handle, "volume", "1"), TPX_INVALID_HANDLE);
    EXPECT_EQ(caskeline.Get<TpxGetCommandFn>("TPX_GetCommand")(handle, "volume", output), TPX_INVALID_HANDLE);
    EXPECT_EQ(caskeline.Get<TpxCommunicateNPFn>("TPX_CommunicateNP")(handle, "VOLM", "?", npOutput, 8, 0),
              TPX_INVALID_HANDLE);
    EXPECT_STREQ(output, "keep");
    EXPECT_STREQ(npOutput, "keep");
    for (const char* line :
         {"ERROR: [Set] Invalid Handle!", "ERROR: [Get] Invalid Handle!", "ERROR: [NewP] Invalid Handle!"})
        EXPECT_TRUE(log.Has(line)) << line;

    caskeline.Get<TpxReleaseInterfaceListFn>("TPX_ReleaseInterfaceList")(nullptr);
    EXPECT_TRUE(log.Has("Trace: [ReleaseIF] released."));
}

} // namespace
} // namespace zlvtest
