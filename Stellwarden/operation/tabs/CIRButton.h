// A key of the remote-control simulation page: reports the press and the release of a mouse click to the page
// as two key events. Keyboard activation and the second click of a double click report nothing.
#pragma once

#include <QPushButton>

class CIROperation;

class CIRButton : public QPushButton {
public:
    explicit CIRButton(const QString& text, QWidget* parent = nullptr);

    int Code() const { return code_; }
    void SetCode(int code) { code_ = code; }
    bool IsPressed() const { return pressed_; }
    // Ends a click whose release will not reach the key (a modal window is about to be shown): the page hears
    // of the release now. Nothing when the key is not held.
    void LetGo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CIROperation* Page() const;
    // The release of a click: the button comes up and the page hears of it.
    void EndClick();

    int code_ = 0;
    bool pressed_ = false;
};
