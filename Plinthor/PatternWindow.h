// The topmost window without caption that covers the primary screen with the adjustment pattern.
#pragma once

#include "Plinthor/PatternLayout.h"

#include <QWidget>

namespace plinthor {

class PatternWindow : public QWidget {
    Q_OBJECT
public:
    explicit PatternWindow(QWidget* parent = nullptr);

    // Places the window over the whole primary screen and shows it.
    void ShowOverPrimaryScreen();

    // The layout of the last paint (all zero before the first).
    const PatternLayout& LastLayout() const { return lastLayout_; }

signals:
    // Esc, or the window closed: the program ends with this code.
    void QuitRequested(int exitCode);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PatternLayout lastLayout_;
    bool painting_ = false;
};

} // namespace plinthor
