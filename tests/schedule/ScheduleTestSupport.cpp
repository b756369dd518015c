#include "tests/schedule/ScheduleTestSupport.h"

#include "ui/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

namespace scheduletest {

std::string Golden(const std::string& name) {
    const std::string path = std::string(SCHEDULE_GOLDEN_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return ReadFile(path);
}

void ClickButton(QWidget* parent, int id) {
    auto* button = ui::FindControl<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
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

} // namespace scheduletest
