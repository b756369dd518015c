/*
 * Gathers values into one comma-terminated text and hands out a shortened copy.
 */
#include "link/common/CResultBuffer.h"

bool CResultBuffer::Append(std::string_view value) {
    // The comma is not counted: a sum of 4093 passes and stores 4094.
    if (text_.size() + value.size() > kLimit)
        return false;
    text_.append(value);
    text_.push_back(',');
    return true;
}

std::string CResultBuffer::Output(std::size_t size) const {
    if (size == 0)
        return {};
    std::string out = text_.substr(0, size - 1);
    if (!out.empty() && out.back() == ',')
        out.pop_back();
    return out;
}
