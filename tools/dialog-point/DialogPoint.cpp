// dialog-point: prints the centre, in pixels, of a place given in dialog units, as the program's dialogs lay it
// out on the current display ("x y"). The demo uses it to click a button of Ferrowin's main window.
// Usage: dialog-point X Y CX CY
#include "Linnowar/DialogControlTable.h"

#include <QApplication>
#include <QDialog>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

bool ParseInt(std::string_view text, int* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    int units[4] = {};
    if (argc != 5) {
        std::fprintf(stderr, "usage: dialog-point X Y CX CY\n");
        return 2;
    }
    for (int i = 0; i < 4; ++i) {
        if (!ParseInt(argv[i + 1], &units[i])) {
            std::fprintf(stderr, "dialog-point: %s is not a number\n", argv[i + 1]);
            return 2;
        }
    }
    QApplication application(argc, argv);
    const QDialog dialog;
    const QRect place = DialogUnitsToPixels(&dialog, units[0], units[1], units[2], units[3]);
    std::printf("%d %d\n", place.center().x(), place.center().y());
    return 0;
}
