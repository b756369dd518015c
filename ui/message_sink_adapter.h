// Shows the libraries' message boxes (platform::ShowMessage) through the prompt service.
#pragma once

#include "platform/message_sink.h"
#include "ui/prompt.h"

namespace ui {

// Installs the prompt service as the platform's message sink for the whole process and returns the sink
// installed before. Boxes asked for on any thread are shown on the GUI thread; the caller waits.
platform::MessageSink InstallPromptMessageSink();

// The prompt of a platform box, shown on the GUI thread. The opaque owner is taken as the owner window only
// when it is a live widget; anything else leaves the box without owner.
int ShowPlatformMessage(const platform::MessageRequest& request);

// The style flags of a platform box: buttons, icon, default button (MB_DEFBUTTON1..4) and MB_TOPMOST.
unsigned MessageTypeOf(const platform::MessageRequest& request);

} // namespace ui
