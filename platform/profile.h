#pragma once
// INI files with the rules of the Windows private-profile functions. Reading: sections and keys match
// without regard to case, the first section of a name and the first key in it win, blanks around names
// and values are trimmed, one pair of surrounding quotes is stripped, lines may end in LF or CR LF,
// lines beginning with ';' are comments. Writing keeps every other line, its order and its comments,
// appends missing sections and keys, writes CR LF, and replaces the file atomically under a lock.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// No limit on the length of a text read.
constexpr std::size_t kProfileNoLimit = static_cast<std::size_t>(-1);

// The value of section/key, else defaultValue (its trailing blanks dropped). With size given (the
// caller's buffer size in characters), at most size - 1 characters come back, none for size 0.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const std::string& path, std::size_t size = kProfileNoLimit);
// The Windows buffer form: copies the text with its terminator into buffer and returns its length.
std::size_t ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              char* buffer, std::size_t size, const std::string& path);

// The value as an integer like GetPrivateProfileInt: a missing key or an empty value gives
// defaultValue; otherwise an optional sign, an optional 0x/0o/0b base prefix and the digits up to the
// first other character (0 when there is none), wrapping modulo 2^32.
int ReadProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path);

// Sets section/key to value, creating the file, section or key when missing. False when the file
// cannot be written (the old file then stays whole) or when a name or the value holds a line break
// (or the key a '=', the section a ']').
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);
// The same, for a cache that nothing depends on: the file is rewritten in place under its exclusive lock,
// without a temporary file, rename or sync, and not at all when the key already has the value. A crash
// during the write may leave the file cut short.
bool WriteProfileStringInPlace(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);
// Sets several keys of one section, in order, in one atomic rewrite: either all are written or the file stays
// as it was. False as WriteProfileString, and when any entry could not be written.
bool WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries,
                         const std::string& path);
// Removes the key (first match) or the whole section (its header and every line up to the next
// section). True also when there was nothing to remove.
bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path);
bool DeleteProfileSection(std::string_view section, const std::string& path);

} // namespace platform
