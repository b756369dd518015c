/*
 * Backs the schedule tests with golden file lookup, real mouse clicks and fixtures on temporary
 * folders. SetUp of the application fixture makes the folders, builds the application over them
 * and hands its pointer to the panel tree code; TearDown takes it back. Notices can arrive once
 * StartServer has opened the window, and TakeNotices then empties the queue in order of arrival.
 */
#include "tests/schedule/ScheduleTestSupport.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

namespace scheduletest {

std::string Golden(const std::string& name) {
    const std::string path = std::string(SCHEDULE_GOLDEN_DIR) + "/" + name;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return ReadFile(path);
}

void ClickButton(QWidget* parent, int id) {
    auto* button = ui::FindControl<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    // The widget can be wider than the part that reacts to a click, so these are hit near the left
    // edge and not in the centre.
    const bool indicator =
        qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {},
                      indicator ? QPoint(6, button->height() / 2) : button->rect().center());
}

void DataFolderTest::WriteDataFile(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = data_.File(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path.string(), content);
}

// Defined here because the header only declares CStellwardenApp, and the unique_ptr member needs
// the complete type to delete it.
AppFolderTest::AppFolderTest() = default;

AppFolderTest::~AppFolderTest() = default;

void AppFolderTest::SetUp() {
    namespace fs = std::filesystem;
    for (const char* folder : {"data", "program", "locks", "run"}) {
        fs::create_directories(folder_.File(folder));
    }
    fs::permissions(folder_.File("run"), fs::perms::owner_all, fs::perm_options::replace);
    settings_.Folder = folder_.File("data");
    settings_.FolderRelative = 0;
    app_ = std::make_unique<CStellwardenApp>(settings_, folder_.File("program"));
    ASSERT_EQ(folder_.File("data"), app_->GetDataFolder());
    SetPanelTreeApp(app_.get());
}

void AppFolderTest::TearDown() {
    // app_ owns the object and is destroyed after TearDown, so the registered pointer has to be
    // cleared first.
    SetPanelTreeApp(nullptr);
}

void AppFolderTest::StartServer() {
    ASSERT_TRUE(platform::RegisterWindowClass(kServerWindowClassName));
    ASSERT_TRUE(server_.Open(kServerWindowClassName));
}

std::vector<unsigned> AppFolderTest::TakeNotices() {
    std::vector<unsigned> codes;
    platform::WindowMessage message;
    while (server_.Receive(message)) {
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(message.lParam, 0);
        codes.push_back(message.message);
    }
    return codes;
}

} // namespace scheduletest
