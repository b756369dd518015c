#pragma once
// Reversible stored form of passwords and LAN log-ins: scrambled bytes written as pairs of lower-case letters.
// Ferrowin and the store library compile this one source, so every deliverable reads what another wrote.

#include <string>

// A new file that holds passwords or LAN log-ins in the stored form (the password file, the video wall file, the
// exported monitor list) is its owner's only; in the group-shared data folder every file is the group's.
inline constexpr unsigned kStoredTextFileMode = 0600;

// Scrambles length bytes in place with the fixed table; UnscrambleBytes is its inverse.
void ScrambleBytes(unsigned char* buffer, int length);
void UnscrambleBytes(unsigned char* buffer, int length);

// Puts the stored form of text (NULL counts as empty) into out; always returns 1.
int EncodeStoredText(const char* text, std::string* out);

// Puts the plain text of a stored form into out (up to its first zero byte). Returns false for a malformed form
// (odd length or a letter out of range), out then empty.
bool DecodeStoredText(const char* text, std::string* out);
