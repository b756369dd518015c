#pragma once
// The settings of Zelvarin.ini that the Connection Setting dialog edits: the connection kind, port, host and TCP
// port of [ConnectionSetting] with its numbered start and end commands, and every timing key of [Common], [LAN]
// and [COM]. Values are kept as the texts of the file; Save writes every key back.

#include <array>
#include <string>

class CIniManaged {
public:
    static constexpr int kNumberedKeys = 10;

    // The four timing keys that [Common] gives and [LAN] and [COM] override.
    struct Timing {
        std::string retry = "3";
        std::string timeout = "10";
        std::string waitTimeout = "20";
        std::string openTimeout = "60";
    };

    // Every field at its default; the path is Zelvarin.ini beside the library (or STELL_ZELVARIN_INI).
    CIniManaged();

    // Reads every key (texts up to 259 characters; UsePort as a number). A missing key gives its default; a
    // missing [LAN] or [COM] timing key gives the [Common] value, which is what the link libraries use then.
    void Load();
    // Writes every key, in the fixed order, into the file (created when missing). Empty texts give empty values.
    void Save() const;

    const std::string& IniPath() const { return iniPath_; }
    // The folder of the file; baudrate.lst lies there too.
    const std::string& Folder() const { return folder_; }

    bool usePort = false; // false serial, true LAN
    std::string portName = "COM1";
    std::string ipAddress = "192.168.0.10";
    std::string lanPort = "10008";
    std::array<std::string, kNumberedKeys> specialCmdAtStart;
    std::array<std::string, kNumberedKeys> replyAtStart;
    std::array<std::string, kNumberedKeys> specialCmdAtEnd;
    std::array<std::string, kNumberedKeys> replyAtEnd;
    Timing common;
    Timing lan;
    std::string findTimeout = "1";
    std::string findRetry = "3";
    std::string broadcast = "255.255.255.255";
    std::string loginTimeout = "1";
    std::string logoutTimeout = "1";
    std::string tlMode = "0";
    Timing com;
    std::string baudRate = "9600";

private:
    std::string iniPath_;
    std::string folder_;
};
