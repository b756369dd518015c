#pragma once
// A push button with a latched state: it stays drawn pressed while the value it stands for is on (a power or
// input button, a page button) and shows that state again after every click, so its look follows the value and
// not the mouse. The owner reacts to the click and then calls SetPushed with the new value.

#include <QPushButton>

class CPushButton : public QPushButton {
public:
    explicit CPushButton(QWidget* parent = nullptr);
    explicit CPushButton(const QString& text, QWidget* parent = nullptr);

    // The latched state.
    bool IsPushed() const { return pushed_; }
    // Stores the state and, when the button is enabled, draws it; a disabled button draws it when enabled again.
    void SetPushed(bool pushed);

    // How the button is drawn now (pressed or released), and whether the left button is held on it.
    bool IsDrawnPressed() const { return drawnPressed_; }
    bool IsMouseDown() const { return mouseDown_; }

protected:
    void OnLButtonDown();
    void OnLButtonUp();
    void OnLButtonDblClk();
    void OnEnable(bool enabled);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The Space key neither presses nor releases the button.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(bool pressed);

    bool pushed_ = false;
    bool mouseDown_ = false;
    bool drawnPressed_ = false;
};

class QDialog;
// Puts a latched button in place of the template's push button id: same text, place, id and tab position.
CPushButton* ReplaceWithLatchedButton(QDialog* dialog, int id);
