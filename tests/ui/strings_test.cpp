/*
 * Checks the lookup of texts by id, the filling of %s and %d, and the loading of a shared library
 * whose texts replace the built-in ones. A loaded library is state of the whole process, not of
 * one test, so the fixture frees it after each test. The fixture's tests load a library and then
 * read a text to see which source answers.
 */
#include "ui/strings.h"

#include "test_support.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(LoadResString, BuiltInTextsAndMissingIds) {
    EXPECT_EQ(ui::LoadResString(57344), "Quennet");
    EXPECT_EQ(ui::LoadResQString(57344), QString("Quennet"));
    EXPECT_EQ(ui::LoadResString(57345), "");
    EXPECT_EQ(ui::LoadResString(0), "");
    EXPECT_EQ(ui::LoadResString(-1), "");
}

TEST(FillFormat, FillsTextAndNumberConversionsInOrderAndNothingElse) {
    using ui::PercentPairs;
    struct Case {
        const char* format;
        // An initializer_list does not own its elements. The arrays behind these live as long as
        // cases because cases is brace-initialised in place; a Case built elsewhere and copied in
        // would point to dead values.
        std::initializer_list<ui::FormatArg> args;
        PercentPairs pairs;
        const char* expected;
    };
    // Under Keep, "%%" is not a pair: in "%%s %s" the first percent sign is copied and "%s" then
    // takes "a", which gives "%a b". The width of "%03d" counts the sign, so -7 becomes "-07".
    const Case cases[] = {
        {"Monitor Name : %s\r\n", {"[001] A"}, PercentPairs::Collapse, "Monitor Name : [001] A\r\n"},
        {"%d.%d.%d.%d port %d", {10, 0, 0, 1, 10008}, PercentPairs::Collapse, "10.0.0.1 port 10008"},
        {"INPUT%d", {-3}, PercentPairs::Collapse, "INPUT-3"},
        {"%s then %s", {"a%d", "%s"}, PercentPairs::Collapse, "a%d then %s"}, // values are never formats
        {"%s and %d", {"only"}, PercentPairs::Collapse, "only and %d"},       // no argument left
        {"%d of %s", {"text"}, PercentPairs::Collapse, "%d of text"},         // the other kind stays; the value waits
        {"%x %5d %", {1}, PercentPairs::Collapse, "%x %5d %"},
        {"100%% %s", {"done"}, PercentPairs::Collapse, "100% done"},
        {"100%% %s", {"done"}, PercentPairs::Keep, "100%% done"},
        {"%%s %s", {"a", "b"}, PercentPairs::Keep, "%a b"},
        {"(CODE=%03d)", {9}, PercentPairs::Collapse, "(CODE=009)"},
        {"%03d|%02d|%03d", {-7, 1234, 5}, PercentPairs::Collapse, "-07|1234|005"}, // sign first, never cut
        {"%03s %0d %000d %0", {"x"}, PercentPairs::Collapse, "%03s %0d %000d %0"}, // only a zero-padded number
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::FillFormat(c.format, c.args, c.pairs), c.expected) << c.format;
    EXPECT_EQ(ui::FormatResString(57344, {"x"}), "Quennet");
    EXPECT_EQ(ui::FormatResString(57345, {"x"}), "");
}

TEST(ResourceLibraryPath, TakesOnlyBareNamesInsideTheFolder) {
    // An accepted name gives a full path, a refused one an empty string. A ".dll" ending in either
    // case becomes ".so" with "lib" put in front. The last name passes its length, 9 + 1 + 5 = 15,
    // to keep the bytes behind the null character; without it the string would end at "libres.so"
    // and be accepted.
    const std::pair<std::string, std::string> cases[] = {
        {"libres.so", "/prog/libres.so"},
        {"Res.dll", "/prog/libRes.so"},
        {"res.DLL", "/prog/libres.so"},
        {".hidden.so", "/prog/.hidden.so"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../libres.so", ""},
        {"sub/libres.so", ""},
        {"/usr/lib/libres.so", ""},
        {"..\\libres.dll", ""},
        {std::string("libres.so\0/../x", 15), ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ui::ResourceLibraryPath("/prog", name), path) << name;
    EXPECT_EQ(ui::ResourceLibraryPath("/prog/", "libres.so"), "/prog/libres.so");
    EXPECT_EQ(ui::ResourceLibraryPath("", "libres.so"), "");
}

class ResourceLibrary : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(program_); }
    // Without this, a library left loaded would supply its texts to the next test too. It also
    // runs before temp_ is destroyed, so a copy is freed before its folder goes.
    void TearDown() override { ui::FreeResourceLibrary(); }
    static fs::path Built(const char* name) { return fs::path(ProgramFolder()) / name; }

    // Keep this order: members are initialised as declared, and each path is built from the one
    // before.
    TempFolder temp_;
    const fs::path root_ = temp_.Path();
    const fs::path program_ = root_ / "program";
};

TEST_F(ResourceLibrary, SuppliesTheTextsWhileLoaded) {
    ASSERT_TRUE(ui::LoadResourceLibrary(ProgramFolder(), kTestResourceLibrary));
    EXPECT_TRUE(ui::IsResourceLibraryLoaded());
    EXPECT_EQ(ui::LoadResString(57344), "Quennet (library)");
    EXPECT_EQ(ui::LoadResString(2002), "All entries checked.\nKeep the list?");
    // The library returns null for this id and the built-in table has no text for it, so the
    // result is empty.
    EXPECT_EQ(ui::LoadResString(57345), "");

    ui::FreeResourceLibrary();
    EXPECT_FALSE(ui::IsResourceLibraryLoaded());
    EXPECT_EQ(ui::LoadResString(57344), "Quennet");
    EXPECT_EQ(ui::LoadResString(2002), "");
}

TEST_F(ResourceLibrary, WindowsNameLoadsTheLinuxLibrary) {
    fs::copy_file(Built(kTestResourceLibrary), program_ / "libtranslated.so");
    ASSERT_TRUE(ui::LoadResourceLibrary(program_.string(), "translated.dll"));
    EXPECT_EQ(ui::LoadResString(57344), "Quennet (library)");
}

TEST_F(ResourceLibrary, NoNameReachesOutsideTheFolder) {
    // The library lies one level above the program folder, so the first two names lead to a file
    // that could be loaded. They fail because of the name, not because the file is absent.
    fs::copy_file(Built(kTestResourceLibrary), root_ / "libescape.so");
    for (const std::string& name :
         {std::string("../libescape.so"), (root_ / "libescape.so").string(), std::string("..")}) {
        EXPECT_FALSE(ui::LoadResourceLibrary(program_.string(), name)) << name;
        EXPECT_FALSE(ui::IsResourceLibraryLoaded());
        EXPECT_EQ(ui::LoadResString(57344), "Quennet");
    }
    // The same library loads when it really lies in the folder.
    EXPECT_TRUE(ui::LoadResourceLibrary(root_.string(), "libescape.so"));
}

TEST_F(ResourceLibrary, FailedLoadsLeaveTheBuiltInTexts) {
    ASSERT_TRUE(ui::LoadResourceLibrary(ProgramFolder(), kTestResourceLibrary));
    // A failed load still frees the library loaded before.
    EXPECT_FALSE(ui::LoadResourceLibrary(ProgramFolder(), "libnot-there.so"));
    EXPECT_FALSE(ui::IsResourceLibraryLoaded());
    EXPECT_EQ(ui::LoadResString(57344), "Quennet");

    // This library exists and is a real one, but it lacks the function that supplies the texts.
    EXPECT_FALSE(ui::LoadResourceLibrary(ProgramFolder(), kTestPlainLibrary));
    EXPECT_FALSE(ui::IsResourceLibraryLoaded());

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // load.
    std::ofstream(program_ / "libjunk.so") << "not a library";
    EXPECT_FALSE(ui::LoadResourceLibrary(program_.string(), "libjunk.so"));
    EXPECT_EQ(ui::LoadResString(57344), "Quennet");
}

// Four threads read one id while this thread loads and frees the library 50 times. Either text is
// right at any moment; an empty or mixed one counts as wrong.
TEST_F(ResourceLibrary, ReadersOnOtherThreadsSeeOneSourceOrTheOther) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::string text = ui::LoadResString(57344);
                if (text != "Quennet" && text != "Quennet (library)")
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // EXPECT and not ASSERT: leaving the test early would destroy threads that are still
        // joinable, which ends the process.
        EXPECT_TRUE(ui::LoadResourceLibrary(ProgramFolder(), kTestResourceLibrary));
        ui::FreeResourceLibrary();
    }
    // Must come before the joins, as the readers loop until it is set.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
