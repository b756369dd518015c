// The input mode the video wall page sends to the ticked monitors: the record callback that switches one
// monitor on the batch worker's open link.
#pragma once

#include "outside/Zelvarin/Zelvarin.h"

#include <string>

// Record callback (value: the input position, an int): a television-type monitor reads its input ("IAVD????",
// tried again a second later while it answers ERR, five tries in all) and is switched when it differs; any
// other monitor leaves PIP/PbyP, selects the position's slot and terminal, then "INPS%04d". commandText holds
// each command before it is sent. 0 when done, else the result of the command that failed.
int SetWallInputModeCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value);
