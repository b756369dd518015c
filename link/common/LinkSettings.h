#pragma once
// The keys of Zelvarin.ini that the link libraries read, with their defaults. [Common] gives the
// four shared keys; [LAN] (Brevmoor) or [COM] (Caskeline) overrides each of them.

#include <string>
#include <vector>

#include "link/common/LinkKind.h"

// Zelvarin.ini in the folder of the program that loaded the library; the environment variable
// STELL_ZELVARIN_INI, when set and not empty, names another file (tests).
std::string LinkIniPath();

// Read when a handle is opened.
struct LinkSettings {
    int timeout = 10;      // reply time-out in seconds, when the open gave none
    int retry = 3;         // tries per procedure, when the open gave none
    int waitTimeout = 20;  // seconds to wait after a WAIT reply
    int openTimeout = 60;  // seconds to wait for the host or port lock; serial: also tries to open the port
    int loginTimeout = 1;  // [LAN] login waits (2 x this many reads of 500 ms)
    int logoutTimeout = 1; // [LAN] logout wait (2 x this many reads of 500 ms)
    int tlMode = 0;        // [LAN] 0 = first login dialogue, other = second
    int baudRate = 9600;   // [COM] serial speed when the open gave none
};
// A Timeout or Retry of 0 or less cannot be meant (no wait, no try): it gives way to the value it
// overrides ([Common], else the built-in default). Each such key is described in rejected, when given,
// as "[<section>] <key>=<value> is not valid; <used> is used." for the caller's log.
LinkSettings ReadLinkSettings(LinkKind kind, const std::string& iniPath, std::vector<std::string>* rejected = nullptr);

// Read at each discovery.
struct DiscoverySettings {
    std::string broadcast = "255.255.255.255";
    int findTimeout = 1; // seconds without a reply that end one broadcast's collection
    int findRetry = 3;   // broadcasts
};
DiscoverySettings ReadDiscoverySettings(const std::string& iniPath);

// Read when the library is loaded.
struct LogSettings {
    std::string folder;     // empty = the default folder
    int folderRelative = 0; // 1 = below the common application-data folder, 2 = below the program's folder
    int maxSize = 5;        // megabytes
};
LogSettings ReadLogSettings(const std::string& iniPath);
