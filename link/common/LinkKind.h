#pragma once
// Which link library a piece of shared code runs in, and the names that differ between the two.

enum class LinkKind {
    Lan, // Brevmoor: TCP
    Com, // Caskeline: serial port
};

// The Zelvarin.ini section whose keys override [Common]: "LAN" or "COM".
const char* OverrideSection(LinkKind kind);
// "Brevmoor.log" or "Caskeline.log".
const char* LogFileName(LinkKind kind);
// The named lock around each log line.
const char* LogLockName(LinkKind kind);
// The section of the status cache: "Brevmoor" or "Caskeline".
const char* CacheSection(LinkKind kind);
