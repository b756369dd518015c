#pragma once
// What a Brevmoor open does when its monitor ID lock got no reply line at all.

#include "link/Brevmoor/CLanTransport.h"
#include "link/common/CDisplayConnection.h"

// Forgets the cancel flag, waits 100 seconds, logs out and closes, connects and logs in once more, reads
// the power state with the raw query "POWR???+", then logs out and closes again. The connection ends
// marked closed; the open's outcome is -1 (time-out) whatever happened here.
void RecoverFromSilentIdLock(CDisplayConnection& connection, CLanTransport& transport);
