/*
 * Translates a library's message request into a ui::Prompt call and the pressed button back into a
 * library answer. The icon, the button set and the default button become separate bits of one
 * style value, so they can be joined with OR. The sink holds no state between calls.
 */
#include "Stellwarden/shell/PromptMessageSink.h"

#include "ui/prompt.h"

namespace {

unsigned IconStyle(platform::MessageIcon icon) {
    switch (icon) {
    case platform::MessageIcon::Information:
        return ui::MB_ICONINFORMATION;
    case platform::MessageIcon::Warning:
        return ui::MB_ICONWARNING;
    case platform::MessageIcon::Error:
        return ui::MB_ICONERROR;
    case platform::MessageIcon::Question:
        return ui::MB_ICONQUESTION;
    case platform::MessageIcon::None:
        break;
    }
    return 0;
}

unsigned ButtonStyle(platform::MessageButtons buttons) {
    switch (buttons) {
    case platform::MessageButtons::OkCancel:
        return ui::MB_OKCANCEL;
    case platform::MessageButtons::YesNo:
        return ui::MB_YESNO;
    case platform::MessageButtons::YesNoCancel:
        return ui::MB_YESNOCANCEL;
    case platform::MessageButtons::RetryCancel:
        return ui::MB_RETRYCANCEL;
    case platform::MessageButtons::AbortRetryIgnore:
        return ui::MB_ABORTRETRYIGNORE;
    case platform::MessageButtons::Ok:
        break;
    }
    return ui::MB_OK;
}

} // namespace

platform::MessageSink MakePromptMessageSink() {
    return [](const platform::MessageRequest& request) {
        ui::MessageRequest prompt;
        prompt.text = request.text;
        prompt.caption = request.caption;
        // The default button index sits in bits 8 and up of the style: 1 becomes 0x100 and 2
        // becomes 0x200. Index 0 and an index out of range both give 0, the first button.
        const unsigned defaultButton =
            request.defaultButton > 0 && request.defaultButton < ui::kMaxMessageButtons
                ? static_cast<unsigned>(request.defaultButton) << 8
                : 0u;
        prompt.type = ButtonStyle(request.buttons) | IconStyle(request.icon) | defaultButton;
        // The cast below relies on MessageAnswer having the same numbers as the ui ids from IDOK
        // to IDNO.
        const int answer = ui::Prompt(prompt);
        // No box could be shown: the default button answers, as with the stderr sink.
        return answer >= ui::IDOK && answer <= ui::IDNO
                   ? static_cast<platform::MessageAnswer>(answer)
                   : platform::DefaultAnswer(request.buttons, request.defaultButton);
    };
}
