// The paint events a widget has received, to tell that a window repaints while something waits.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace stelltest {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

} // namespace stelltest
