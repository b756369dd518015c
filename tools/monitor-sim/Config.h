// Loads a simulator configuration (INI form) into a hub: endpoints, monitors, switches, fault rules, discovery.
#pragma once

#include "tools/monitor-sim/Hub.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

class Config {
public:
    // False with a message naming the line when the file cannot be read or holds an error.
    static bool LoadFile(Hub& hub, const std::filesystem::path& path, std::string& error);
    static bool LoadText(Hub& hub, std::string_view text, std::string& error, const std::string& origin = "config");
};

} // namespace sim
