// The texts and numbers the monitor search builds and reads: the open flags word, the monitor-ID
// list of a daisy chain, MAC addresses, and model names and serial numbers made fit to be part of a file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PANEL_DATA;

// The flags word of every link the search opens to a monitor: its ID, 2 retries, a 3-second reply time-out and
// the speed code of its baud rate.
std::uint32_t SearchOpenFlags(const PANEL_DATA& monitor);

// out = the reply's twelve hexadecimal digits in six pairs joined by "-" ("00A0B1C2D3E4" -> "00-A0-B1-C2-D3-E4").
// A reply that is not exactly twelve hexadecimal digits leaves out empty.
void FormatMacAddress(std::string* out, const char* reply);

// Skips to the first decimal digit at *cursor, takes the text up to the next "," (which is consumed) or the end
// and moves the cursor past it. False when nothing was taken; else true with the taken text's decimal value.
bool ParseNextListNumber(int* value, const char** cursor);

// A text a monitor reported, fit to become part of a file name or a deletion pattern: path separators, wildcard
// and control characters become "_", and so does every dot of a run of two or more.
std::string MakeFileNameSafe(std::string_view text);
