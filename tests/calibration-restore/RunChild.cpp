// A second program for the killed-run test: the calibration page over the test's data and program folders
// (given as arguments; the link, lock and instrument settings come with the environment) calibrates monitor 1
// with the display's own pattern. Waits take no time, the operator presses "Start" in the positioning window, and
// any message box holds the program where it is, until the test kills it.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/clock.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Every box is written to stderr and then holds the thread that asked, as an operator who walked away.
class HoldingPrompts : public ui::PromptService {
public:
    int ShowMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "run child: box %d \"%s\"; holding\n", request.textId, request.text.c_str());
        for (;;)
            ::pause();
    }
    std::optional<std::string> ShowOpenFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowSaveFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowFolder(const ui::FolderRequest&) override { return std::nullopt; }
};

void PressStartInPositioningWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<CInstrumentSetPositionSimpleDlg*>(widget) && widget->isVisible() &&
            !widget->property("answered").toBool()) {
            widget->setProperty("answered", true);
            QTest::mouseClick(ui::FindControl<QPushButton>(widget, ui::IDOK), Qt::LeftButton);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <program folder>\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    HoldingPrompts prompts;
    ui::ScopedPromptService usePrompts(&prompts);

    ST_APP_SETTINGS settings;
    settings.Folder = argv[1];
    settings.FolderRelative = 0;
    CStellwardenApp app(settings, argv[2]);
    SetPanelTreeApp(&app);
    if (TOLVEX_Initialize() != 1)
        return 3;
    int owner = 0;
    LINWA_Initialize(&owner);

    QWidget host;
    host.resize(1100, 800);
    auto* page = new CCalibrationDlg;
    if (!page->Create(&host))
        return 4;
    page->show();
    host.show();
    if (!QTest::qWaitFor([page] { return page->Tabs().SensorTab().InstrumentChosen(); }, 10000))
        return 7;
    QTest::mouseClick(ui::FindControl<QPushButton>(&page->Tabs().SensorTab(), CCalibrationInitTab::kExecuteId),
                      Qt::LeftButton);
    if (!QTest::qWaitFor([page] { return !page->Tabs().SensorTab().Initialising(); }, 10000))
        return 7;
    CPanelTreeCtrl& tree = page->Tree();
    HTREEITEM item = tree.FindItemByNumber(1, false);
    if (item == nullptr)
        return 5;
    tree.SelectItemByData(tree.GetItemData(item));
    QTest::mouseClick(ui::FindControl<QAbstractButton>(&page->Tabs().CalibrationTab(),
                                                       CCalibrationCalibTab::kPatternInDisplayId),
                      Qt::LeftButton);

    QTimer operatorTimer;
    operatorTimer.setInterval(5);
    QObject::connect(&operatorTimer, &QTimer::timeout, [] { PressStartInPositioningWindows(); });
    operatorTimer.start();

    PanelDataArray monitors = page->ModelMonitors();
    if (monitors.empty())
        return 6;
    const bool produced = page->RunCalibration(&monitors);
    std::fprintf(stderr, "run child: the run ended (%s) before it was killed\n", produced ? "result" : "no result");
    LINWA_Dissconnect();
    TOLVEX_Uninitialize();
    SetPanelTreeApp(nullptr);
    return 1;
}
