#include "ui/control_id.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ControlId, IdIsPropertyAndObjectName) {
    QWidget window;
    auto* button = new QPushButton(&window);
    EXPECT_EQ(ui::ControlId(button), std::nullopt);
    ui::SetControlId(button, 1000);
    EXPECT_EQ(ui::ControlId(button), 1000);
    EXPECT_EQ(button->objectName(), "1000");
    EXPECT_EQ(button->property(ui::kControlIdProperty).toInt(), 1000);
    EXPECT_EQ(window.findChild<QPushButton*>("1000"), button);
}

// A window with a button and an edit directly on it, an edit inside a group box, and a nested dialog (a page)
// that reuses the window's ids.
class FindControlTest : public ::testing::Test {
protected:
    FindControlTest() {
        button_ = Add(new QPushButton(&window_), 1000);
        edit_ = Add(new QLineEdit(&window_), 1001);
        auto* group = Add(new QGroupBox(&window_), 1002);
        groupEdit_ = Add(new QLineEdit(group), 1003);
        page_ = Add(new QDialog(&window_), 1009);
        page_->setWindowFlags(Qt::Widget);
        pageButton_ = Add(new QPushButton(page_), 1000);
        pageOnly_ = Add(new QPushButton(page_), 1100);
    }
    template <class T> static T* Add(T* widget, int id) {
        ui::SetControlId(widget, id);
        return widget;
    }

    QWidget window_;
    QPushButton* button_;
    QLineEdit* edit_;
    QLineEdit* groupEdit_;
    QDialog* page_;
    QPushButton* pageButton_;
    QPushButton* pageOnly_;
};

TEST_F(FindControlTest, FindsByIdAndKind) {
    EXPECT_EQ(ui::FindControl<QPushButton>(&window_, 1000), button_);
    EXPECT_EQ(ui::FindControl(&window_, 1001), edit_);
    EXPECT_EQ(ui::FindControl<QLineEdit>(&window_, 1003), groupEdit_);
    // The control of that id is not a button.
    EXPECT_EQ(ui::FindControl<QPushButton>(&window_, 1001), nullptr);
    EXPECT_EQ(ui::FindControl(&window_, 4242), nullptr);
    EXPECT_EQ(ui::FindControl(nullptr, 1000), nullptr);
}

TEST_F(FindControlTest, NestedDialogKeepsItsOwnIds) {
    EXPECT_EQ(ui::FindControl<QDialog>(&window_, 1009), page_);
    EXPECT_EQ(ui::FindControl(&window_, 1100), nullptr);
    EXPECT_EQ(ui::FindControl<QPushButton>(page_, 1000), pageButton_);
    EXPECT_EQ(ui::FindControl<QPushButton>(page_, 1100), pageOnly_);
}

TEST_F(FindControlTest, NearestControlWinsOverDeeperOnes) {
    // An edit in the group box created before a same-id edit on the window itself.
    auto* group = ui::FindControl(&window_, 1002);
    auto* deep = Add(new QLineEdit(group), 1200);
    auto* near = Add(new QLineEdit(&window_), 1200);
    EXPECT_EQ(ui::FindControl<QLineEdit>(&window_, 1200), near);
    EXPECT_EQ(ui::FindControl<QLineEdit>(group, 1200), deep);
}

} // namespace
