/*
 * Forwards a notice to the platform's class-addressed posting and returns its result.
 */
#include "Stellwarden/kit/ServerNotice.h"

#include "platform/window_messages.h"

bool PostServerNotice(unsigned message) {
    return platform::PostClassMessage(kServerWindowClassName, message, 0, 0);
}
