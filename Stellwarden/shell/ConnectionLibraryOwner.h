#pragma once
// The window that owns the connection library's message boxes.

class QWidget;

// Hands owner to the connection library (LINWA_Initialize).
void SetConnectionLibraryOwner(QWidget* owner);
