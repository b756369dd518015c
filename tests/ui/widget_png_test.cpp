/*
 * Checks that a widget is saved as a PNG in a folder made on demand, and that a bad name or a null
 * widget gives an empty path.
 */
#include "ui/testing/widget_png.h"

#include "test_support.h"

#include <QImage>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(SaveWidgetPng, WritesThePictureIntoANewFolder) {
    TempFolder temp;
    const fs::path folder = fs::path(temp.Path()) / "pictures";
    QPushButton button("Operation");
    button.resize(120, 40);

    const std::string path = ui::SaveWidgetPng(&button, folder.string(), "button");
    EXPECT_EQ(path, (folder / "button.png").string());
    const QImage image(QString::fromStdString(path));
    // The picture is in device pixels: at a ratio of 2 it measures 240 by 80.
    EXPECT_EQ(image.size(), QSize(120, 40) * button.devicePixelRatio());

    EXPECT_EQ(ui::SaveWidgetPng(&button, folder.string(), "../outside"), "");
    EXPECT_EQ(ui::SaveWidgetPng(nullptr, folder.string(), "none"), "");
    EXPECT_FALSE(fs::exists(fs::path(temp.Path()) / "outside.png"));
}
