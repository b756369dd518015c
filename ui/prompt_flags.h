// Message box styles and answers with the Windows numeric values, so that texts of the design read the same.
#pragma once

namespace ui {

// Buttons (MB_TYPEMASK).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;

// Icons (MB_ICONMASK).
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// Default button (MB_DEFMASK); one beyond the box's buttons means the first.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// The box stays above every other window.
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers; 0 means no box was shown.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int kMaxMessageButtons = 3;

// The answers of the box's buttons in their order, left to right; count is their number.
struct MessageButtons {
    int answers[kMaxMessageButtons];
    int count;
};

// The buttons of a style; an unknown button kind gives OK alone, as Windows does.
constexpr MessageButtons ButtonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL, 0}, 2};
    default:
        return {{IDOK, 0, 0}, 1};
    }
}

// The answer of the default button of a style.
constexpr int DefaultAnswerOf(unsigned type) {
    const MessageButtons buttons = ButtonsOf(type);
    const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return buttons.answers[index < buttons.count ? index : 0];
}

// True when answer is one of the style's buttons.
constexpr bool IsAnswerOf(unsigned type, int answer) {
    const MessageButtons buttons = ButtonsOf(type);
    for (int i = 0; i < buttons.count; ++i)
        if (buttons.answers[i] == answer)
            return true;
    return false;
}

} // namespace ui
