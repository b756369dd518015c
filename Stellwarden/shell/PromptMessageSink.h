#pragma once
// The message sink of the running program: boxes that libraries show (platform/message_sink.h) go through
// the prompt service, so they look like the program's own and tests script them.

#include "platform/message_sink.h"

// A sink that shows each box with ui::Prompt; callable from any thread.
platform::MessageSink MakePromptMessageSink();
