#pragma once
// What a Brevmoor open does when its monitor ID lock got no reply line at all.

#include "link/Brevmoor/CLanTransport.h"
#include "link/common/CDisplayConnection.h"

// Forgets the cancel flag for its exchanges, waits 100 seconds, logs out and closes, connects and logs in once
// more, reads the power state with the raw query "POWR???+", then logs out and closes again. The wait reads the
// caller's cancel flag every half second like every other wait: a cancel logs out and closes at once and skips
// the rest. The connection ends marked closed. True when it was cancelled (the open's outcome is then -5, else
// -1, a time-out, whatever happened here).
bool RecoverFromSilentIdLock(CDisplayConnection& connection, CLanTransport& transport);
