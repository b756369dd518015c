#pragma once
// Interface names of the link libraries: "LAN<host>[:<port>]" (Brevmoor) and "COM<n>" (Caskeline).

#include <optional>
#include <string>
#include <string_view>

constexpr int kDefaultLanPort = 10008;

struct LanInterface {
    std::string host; // upper case
    int port = kDefaultLanPort;
};

std::string ToUpperAscii(std::string_view text);

// Splits a LAN interface name (any case). The first ':' at position 4 or later ends the host; the number
// after it is the port, 10008 when it is missing, 0, negative, not a number or above 65535. Without a
// ':' there (or with one among the first four characters) the host is all after "LAN" and the port
// 10008. nullopt when the name does not begin with "LAN".
std::optional<LanInterface> ParseLanInterface(std::string_view name);

// The port name of a serial interface name: the name in upper case; nullopt when it does not begin
// with "COM". Whether such a port exists is the port's business.
std::optional<std::string> ParseComInterface(std::string_view name);
