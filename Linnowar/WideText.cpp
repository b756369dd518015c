/*
 * Converts between wide characters and UTF-8 by way of QString.
 */
#include "Linnowar/WideText.h"

#include "ui/text.h"

#include <QString>
#include <algorithm>

std::string WideToAnsi(const wchar_t* text) {
    return text ? ui::ToStdString(QString::fromWCharArray(text)) : std::string();
}

void CopyAnsiToWide(std::string_view text, wchar_t* buffer, int size) {
    if (!buffer || size < 1)
        return;
    const std::wstring wide = ui::ToQString(text).toStdWString();
    // With size 4, "abcde" gives count 3 and the terminator goes into buffer[3].
    const std::size_t count = std::min(wide.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(wide.begin(), count, buffer);
    buffer[count] = L'\0';
}
