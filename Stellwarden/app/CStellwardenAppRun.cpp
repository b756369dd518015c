// The start-up and shut-down of the application object around the main window. They stand at the program's top
// because they construct the main window, which knows every page; the rest of the object is the kit's.
#include "Stellwarden/kit/CStellwardenApp.h"

#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/paths.h"
#include "platform/window_messages.h"
#include "ui/message_sink_adapter.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <memory>

namespace {

// The single-instance lock's name is built in a buffer of the system's path size.
constexpr std::size_t kMaxPath = 260;

} // namespace

bool CStellwardenApp::InitInstance() {
    // The framework's set-up: boxes of the libraries go through the prompt service.
    previousSink_ = ui::InstallPromptMessageSink();
    sinkInstalled_ = true;

    title_ = ui::LoadResString(kIdsTitle);
    LoadSettings();

    // A resource library that does not load leaves the program's own texts, without a message.
    if (!settings_.Resource.empty()) {
        resourceLoaded_ = ui::LoadResourceLibrary(programFolder_, settings_.Resource);
    }

    if (!platform::RegisterWindowClass(kMainWindowClassName)) {
        return false;
    }

    char lockName[kMaxPath];
    if (!platform::MakeGlobalObjectName(static_cast<int>(kMaxPath), kInstanceLockName, lockName) ||
        !instanceLock_.Open(lockName)) {
        // A lock folder that cannot be used is named, so the program never ends without a word.
        ui::MessageBox(ui::LoadResString(kIdsCannotStart) + "\n\n" + instanceLock_.ErrorText(),
                       ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    if (instanceLock_.AlreadyExisted()) {
        // Another instance runs: bring its main window forward (nothing happens when it has none).
        platform::PostClassMessage(kMainWindowClassName, platform::kWmRestoreAndActivate);
        return false;
    }

    savedAppName_ = QCoreApplication::applicationName();
    appNameSaved_ = true;
    QCoreApplication::setApplicationName(ui::ToQString(title_));
    TOLVEX_Initialize();
    FinishStoreTablesAtStart(PanelTreeFilesOf(*this));
    RunMainWindow();
    return false;
}

void CStellwardenApp::RunMainWindow() {
    auto window = std::make_unique<CStellwardenDlg>(*this);
    mainWindow_ = window.get();
    window->DoModal();
    mainWindow_ = nullptr;
}

int CStellwardenApp::ExitInstance() {
    TOLVEX_Uninitialize();
    instanceLock_.Close();
    if (resourceLoaded_) {
        ui::FreeResourceLibrary();
        resourceLoaded_ = false;
    }
    if (appNameSaved_) {
        QCoreApplication::setApplicationName(savedAppName_);
        appNameSaved_ = false;
    }
    if (sinkInstalled_) {
        platform::SetMessageSink(std::move(previousSink_));
        previousSink_ = nullptr;
        sinkInstalled_ = false;
    }
    return 0;
}
