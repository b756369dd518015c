// Zelvarin.ini keys and their precedence, interface names, the result buffer and the status cache.

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "LinkTestSupport.h"
#include "link/common/CResultBuffer.h"
#include "link/common/CStatusCache.h"
#include "link/common/InterfaceName.h"
#include "link/common/LinkSettings.h"
#include "platform/profile.h"

using linktest::TempFolder;

namespace {

// The ini file is never created, so each value below is the built-in default that a reader returns
// for a missing key. The baud rate is read with LinkKind::Com, as it is a key of the serial
// library only.
TEST(LinkSettings, DefaultsWithoutFile) {
    TempFolder folder;
    std::string ini = folder / "Zelvarin.ini";
    LinkSettings lan = ReadLinkSettings(LinkKind::Lan, ini);
    EXPECT_EQ(lan.timeout, 10);
    EXPECT_EQ(lan.retry, 3);
    EXPECT_EQ(lan.waitTimeout, 20);
    EXPECT_EQ(lan.openTimeout, 60);
    EXPECT_EQ(lan.loginTimeout, 1);
    EXPECT_EQ(lan.logoutTimeout, 1);
    EXPECT_EQ(lan.tlMode, 0);
    EXPECT_EQ(ReadLinkSettings(LinkKind::Com, ini).baudRate, 9600);
    DiscoverySettings discovery = ReadDiscoverySettings(ini);
    EXPECT_EQ(discovery.broadcast, "255.255.255.255");
    EXPECT_EQ(discovery.findTimeout, 1);
    EXPECT_EQ(discovery.findRetry, 3);
    LogSettings log = ReadLogSettings(ini);
    EXPECT_EQ(log.folder, "");
    EXPECT_EQ(log.folderRelative, 0);
    EXPECT_EQ(log.maxSize, 5);
}

// [Common] gives each shared key to both libraries; [LAN] and [COM] override it only for their own.
TEST(LinkSettings, CommonThenLibrarySection) {
    TempFolder folder;
    std::string ini = folder / "Zelvarin.ini";
    // "[common]" and "timeout" are in lower case on purpose: section and key names have to match
    // whatever their case. Each library section overrides some keys, leaves others out, and holds
    // one that belongs to the other library.
    linktest::WriteFile(ini, "[common]\r\ntimeout=4\r\nRetry=5\r\nWaitTimeout=6\r\nOpenTimeout=7\r\n"
                             "[LAN]\r\nTimeout=11\r\nOpenTimeout=0\r\nTLMode=1\r\nLoginTimeout=2\r\nLogoutTimeout=3\r\n"
                             "BaudRate=19200\r\n"
                             "[COM]\r\nRetry=9\r\nWaitTimeout=\r\nBaudRate=38400\r\nTLMode=5\r\n");
    LinkSettings lan = ReadLinkSettings(LinkKind::Lan, ini);
    // [LAN] has its own Timeout, so 11 wins over 4, while Retry is absent there and comes from
    // [Common] as 5.
    EXPECT_EQ(lan.timeout, 11);
    EXPECT_EQ(lan.retry, 5);
    EXPECT_EQ(lan.waitTimeout, 6);
    // A written 0 counts as a value: it overrides the 7 of [Common] and is not taken for a missing
    // key.
    EXPECT_EQ(lan.openTimeout, 0);
    EXPECT_EQ(lan.tlMode, 1);
    EXPECT_EQ(lan.loginTimeout, 2);
    EXPECT_EQ(lan.logoutTimeout, 3);
    EXPECT_EQ(lan.baudRate, 9600) << "[LAN] BaudRate is not a key of Brevmoor";

    LinkSettings com = ReadLinkSettings(LinkKind::Com, ini);
    EXPECT_EQ(com.timeout, 4);
    EXPECT_EQ(com.retry, 9);
    EXPECT_EQ(com.waitTimeout, 6) << "an empty value falls back to the [Common] value";
    EXPECT_EQ(com.openTimeout, 7);
    EXPECT_EQ(com.baudRate, 38400);
    EXPECT_EQ(com.tlMode, 0) << "[COM] TLMode is not a key of Caskeline";
}

TEST(LinkSettings, DiscoveryAndLogKeys) {
    TempFolder folder;
    std::string ini = folder / "Zelvarin.ini";
    // Longer than the limit, so that the cut to 259 characters shows. The text is no address at
    // all, yet it is returned as it stands: reading does not check its form.
    std::string longAddress(300, '1');
    linktest::WriteFile(ini, "[Common]\r\nFindTimeout=9\r\n[LAN]\r\nBroadcast=" + longAddress +
                                 "\r\nFindTimeout=2\r\nFindRetry=0\r\n[Log]\r\nFolder=Logs\r\nFolderRelative=2\r\n"
                                 "MaxSize=1\r\n");
    DiscoverySettings discovery = ReadDiscoverySettings(ini);
    EXPECT_EQ(discovery.broadcast, std::string(259, '1')) << "Broadcast holds up to 259 characters";
    // The 2 of [LAN] wins over the 9 of [Common], and a FindRetry of 0 is kept instead of falling
    // back to the default of 3.
    EXPECT_EQ(discovery.findTimeout, 2);
    EXPECT_EQ(discovery.findRetry, 0);
    LogSettings log = ReadLogSettings(ini);
    EXPECT_EQ(log.folder, "Logs");
    EXPECT_EQ(log.folderRelative, 2);
    EXPECT_EQ(log.maxSize, 1);
}

// One interface name and what parsing it should give; host and port are compared only when valid
// is true.
struct LanCase {
    const char* name;
    bool valid;
    const char* host;
    int port;
};

// The prefix matches in either case and is removed, and the host is returned in upper case. The
// port begins after a ':' at the fifth character or later: "LANa:5" splits into A and 5, while
// "LAN:10010" has its ':' in fourth place and stays whole. Leading digits count, so 10010x gives
// 10010; a port that is missing, not a number or outside 1..65535 becomes 10008.
TEST(InterfaceName, LanNames) {
    const LanCase cases[] = {
        {"lan127.0.0.2", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:10010", true, "127.0.0.2", 10010},
        {"LAN127.0.0.2:0", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:-7", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:abc", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:65535", true, "127.0.0.2", 65535},
        {"LAN127.0.0.2:65536", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:4294977304", true, "127.0.0.2", 10008}, // 2^32 + 10008 must not wrap to a port
        {"LAN127.0.0.2:99999999999999999999999", true, "127.0.0.2", 10008},
        {"LAN127.0.0.2:10010x", true, "127.0.0.2", 10010},
        {"landisplay1:10010", true, "DISPLAY1", 10010},
        {"LAN:10010", true, ":10010", 10008}, // a ':' among the first four characters is part of the host
        {"LANa:5", true, "A", 5},
        {"LAN", true, "", 10008},
        {"COM3", false, "", 0},
        {"XLAN1.2.3.4", false, "", 0},
    };
    for (const LanCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<LanInterface> parsed = ParseLanInterface(c.name);
        // A mismatch ends the test here, so the checks below never read a result that a valid row
        // failed to give.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

// Unlike a LAN name, a COM name keeps its prefix and comes back whole in upper case. "CO" is too
// short to hold the prefix and gives no value.
TEST(InterfaceName, ComNames) {
    EXPECT_EQ(ParseComInterface("com3"), "COM3");
    EXPECT_EQ(ParseComInterface("COM12"), "COM12");
    EXPECT_EQ(ParseComInterface("COM/../x"), "COM/../X") << "the port, not the name, decides what exists";
    EXPECT_FALSE(ParseComInterface("LAN127.0.0.2"));
    EXPECT_FALSE(ParseComInterface("CO"));
}

TEST(ResultBuffer, KeepsValuesWithinTheLimit) {
    CResultBuffer buffer;
    EXPECT_TRUE(buffer.Append("12"));
    EXPECT_TRUE(buffer.Append("ERR"));
    // Each value is stored with a comma after it, and Output leaves off the last comma.
    EXPECT_EQ(buffer.Text(), "12,ERR,");
    EXPECT_EQ(buffer.Output(), "12,ERR");

    buffer.Clear();
    // Append compares the length so far plus the new value with 4093 and does not count the new
    // comma. The text can therefore reach 4094 characters: 4091, then 4092 after the empty value,
    // then 4094 after "b".
    std::string big(4090, 'a');
    ASSERT_TRUE(buffer.Append(big)); // 4091 characters with its comma
    EXPECT_TRUE(buffer.Append(""));  // 4091 + 0 <= 4093
    EXPECT_TRUE(buffer.Append("b")); // 4092 + 1 = 4093
    EXPECT_FALSE(buffer.Append("c")) << "4094 + 1 passes the limit";
    // The refused value leaves the text as it was; Output is one shorter because it drops the
    // final comma.
    EXPECT_EQ(buffer.Text().size(), 4094u);
    EXPECT_EQ(buffer.Output().size(), 4093u);
    // The argument is a buffer size that includes the terminating null, so 5 leaves room for 4
    // characters and 0 for none.
    EXPECT_EQ(buffer.Output(5), "aaaa");
    EXPECT_EQ(buffer.Output(0), "");
}

TEST(StatusCache, WritesKeysIntoTheLibrarySection) {
    TempFolder folder;
    // Neither of these two folders exists yet, so writing has to create them.
    std::string temp = folder / "missing/temp";
    CStatusCache brevmoor("Brevmoor", temp);
    CStatusCache caskeline("Caskeline", temp);
    brevmoor.Write("volume", "20");
    brevmoor.Write("signal", "1920x1080");
    caskeline.Write("volume", "ERR");
    // Both caches share one file and differ only in their section. This replaces the 20 in
    // [Brevmoor] and has to leave the ERR that the other cache wrote under the same key.
    brevmoor.Write("volume", "21");
    // A value without a key is dropped, so its text must not turn up anywhere in the file.
    brevmoor.Write("", "ignored");
    ASSERT_EQ(brevmoor.Path(), temp + "/Caskeline.ini");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "volume", "", brevmoor.Path()), "21");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "signal", "", brevmoor.Path()), "1920x1080");
    EXPECT_EQ(platform::ReadProfileString("Caskeline", "volume", "", brevmoor.Path()), "ERR");
    EXPECT_EQ(linktest::ReadFile(brevmoor.Path()).find("ignored"), std::string::npos);
}

// The cache is rewritten in place (no temporary file, no rename). A value it wrote into a file nobody changed
// since is not written again; once another writer changed the file, the value is written whatever it was.
TEST(StatusCache, RewritesInPlaceAndOnlyWhatChanged) {
    TempFolder folder;
    CStatusCache cache("Brevmoor", folder.Path());
    cache.Write("volume", "20");
    // The inode number identifies the file itself: a new file renamed over the path would normally
    // show another number in the second stat.
    struct stat first {};
    ASSERT_EQ(::stat(cache.Path().c_str(), &first), 0);
    cache.Write("volume", "21");
    cache.Write("power", "1");
    struct stat second {};
    ASSERT_EQ(::stat(cache.Path().c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "written in place, not renamed over";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file";

    // This bypasses the cache object, which still remembers 21 as its last value. Comparing with
    // that memory alone would skip the next write and leave 99 in the file.
    platform::WriteProfileString("Brevmoor", "volume", "99", cache.Path()); // another process
    cache.Write("volume", "21");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "volume", "", cache.Path()), "21");
    // The same trap for another key: the cache last wrote power=1, but the file now says 0, so an
    // equal value must be written again.
    linktest::WriteFile(cache.Path(), "[Brevmoor]\r\npower=0\r\n"); // same size, another content
    cache.Write("power", "1");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "power", "", cache.Path()), "1");
    std::filesystem::remove(cache.Path()); // the temporary folder cleaned
    // With the file gone, the remembered value must not suppress the write; the file is created
    // anew.
    cache.Write("power", "1");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "power", "", cache.Path()), "1");
}

// Given only a LinkKind, the cache finds the temporary folder and its section by itself. The
// environment has to exist first, as the file is expected in its tmp folder, and the LAN kind
// writes to [Brevmoor] although the file is named Caskeline.ini.
TEST(StatusCache, LibraryCacheLivesInTheTemporaryFolder) {
    linktest::LinkTestEnvironment env(LinkKind::Lan);
    CStatusCache cache(LinkKind::Lan);
    cache.Write("power", "1");
    EXPECT_EQ(platform::ReadProfileString("Brevmoor", "power", "", env.Folder() / "tmp/Caskeline.ini"), "1");
}

} // namespace
