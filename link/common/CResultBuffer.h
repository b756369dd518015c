#pragma once
// The result buffer of one export call: the values read or set (or "ERR", "Cancel"), each followed by
// a comma, within 4096 characters with the terminator.

#include <cstddef>
#include <string>
#include <string_view>

class CResultBuffer {
public:
    static constexpr std::size_t kSize = 4096;
    // A value goes in only while the text's length plus the value's stays at or below this.
    static constexpr std::size_t kLimit = 4093;

    void Clear() { text_.clear(); }
    // Appends value and a comma; false, and nothing appended, when it would pass the limit.
    bool Append(std::string_view value);
    const std::string& Text() const { return text_; }

    // The text for the caller: at most size - 1 characters, one trailing comma removed (what
    // TPX_GetCommand hands out).
    std::string Output(std::size_t size = kSize) const;

private:
    std::string text_;
};
