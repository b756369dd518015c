/*
 * Builds an empty 640 by 480 dialog that comes to the front on request; the message handler is
 * registered before the class listener exists, so no message finds it missing.
 */
#include "Stellwarden/shell/MainWindowPlaceholder.h"

#include "Stellwarden/shell/CStellwardenApp.h"
#include "Stellwarden/shell/WindowClassListener.h"
#include "ui/strings.h"
#include "ui/window_message.h"

MainWindowPlaceholder::MainWindowPlaceholder(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ui::LoadResQString(kIdsTitle));
    resize(640, 480);
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(platform::kWmRestoreAndActivate, [this](ui::WPARAM, ui::LPARAM) { RestoreAndActivateWindow(this); });
    listening_ = (new WindowClassListener(this, kMainWindowClassName))->IsListening();
}
