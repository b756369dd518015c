/*
 * Each function picks between two fixed texts by testing for Lan alone, so a value other than Lan
 * gets the serial port's text.
 */
#include "link/common/LinkKind.h"

const char* OverrideSection(LinkKind kind) {
    return kind == LinkKind::Lan ? "LAN" : "COM";
}

const char* LogFileName(LinkKind kind) {
    return kind == LinkKind::Lan ? "Brevmoor.log" : "Caskeline.log";
}

const char* LogLockName(LinkKind kind) {
    return kind == LinkKind::Lan ? "Global\\ZVC Lan Controller Log Lock" : "Global\\ZVC Com Controller Log Lock";
}

const char* CacheSection(LinkKind kind) {
    return kind == LinkKind::Lan ? "Brevmoor" : "Caskeline";
}
