/*
 * Turns a platform message request into a Prompt call on the GUI thread and its numeric answer
 * back into a platform answer. The installed sink calls ShowPlatformMessage, which takes the style
 * flags from MessageTypeOf and the owner from LiveWidget. When the result is 0, the sink works out
 * a substitute answer from the same flags.
 */
#include "ui/message_sink_adapter.h"

#include "ui/gui_thread.h"

#include <QApplication>
#include <QWidget>

namespace ui {

namespace {

unsigned ButtonsFlag(platform::MessageButtons buttons) {
    switch (buttons) {
    case platform::MessageButtons::Ok:
        return MB_OK;
    case platform::MessageButtons::OkCancel:
        return MB_OKCANCEL;
    case platform::MessageButtons::YesNo:
        return MB_YESNO;
    case platform::MessageButtons::YesNoCancel:
        return MB_YESNOCANCEL;
    case platform::MessageButtons::RetryCancel:
        return MB_RETRYCANCEL;
    case platform::MessageButtons::AbortRetryIgnore:
        return MB_ABORTRETRYIGNORE;
    }
    return MB_OK;
}

unsigned IconFlag(platform::MessageIcon icon) {
    switch (icon) {
    case platform::MessageIcon::None:
        return 0;
    case platform::MessageIcon::Information:
        return MB_ICONINFORMATION;
    case platform::MessageIcon::Warning:
        return MB_ICONWARNING;
    case platform::MessageIcon::Error:
        return MB_ICONERROR;
    case platform::MessageIcon::Question:
        return MB_ICONQUESTION;
    }
    return 0;
}

// Compares addresses only, so a stale or foreign pointer is never touched.
QWidget* LiveWidget(const void* owner) {
    if (!owner)
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == owner)
            return widget;
    return nullptr;
}

} // namespace

unsigned MessageTypeOf(const platform::MessageRequest& request) {
    // An index outside 0 to 3 falls back to the first button, so the shifted value stays within
    // MB_DEFMASK. Index 2 gives 2 << 8 = 0x200, which is MB_DEFBUTTON3.
    const int index = request.defaultButton >= 0 && request.defaultButton < 4 ? request.defaultButton : 0;
    return ButtonsFlag(request.buttons) | IconFlag(request.icon) | (static_cast<unsigned>(index) << 8) |
           (request.topMost ? MB_TOPMOST : 0);
}

int ShowPlatformMessage(const platform::MessageRequest& request) {
    // The owner is looked up inside the lambda because Qt's widget list belongs to the GUI thread.
    // Prompt then finds itself on that thread and runs the service directly.
    return CallOnGuiThread([&] {
        return Prompt({.textId = 0,
                       .text = request.text,
                       .caption = request.caption,
                       .type = MessageTypeOf(request),
                       .owner = LiveWidget(request.owner)});
    });
}

platform::MessageSink InstallPromptMessageSink() {
    return platform::SetMessageSink([](const platform::MessageRequest& request) {
        const int answer = ShowPlatformMessage(request);
        if (answer != 0)
            return static_cast<platform::MessageAnswer>(answer);
        // No box could be shown: Cancel where the box has it, else its default button.
        const unsigned type = MessageTypeOf(request);
        // A YesNo box has no Cancel, so with default index 1 the answer is IDNO; an OkCancel box
        // gives Cancel whatever its default.
        return IsAnswerOf(type, IDCANCEL) ? platform::MessageAnswer::Cancel
                                          : static_cast<platform::MessageAnswer>(DefaultAnswerOf(type));
    });
}

} // namespace ui
