// UpDownArrows: what every up-down control shares: an up and a down arrow that repeat while held, the Up and Down
// keys of the buddy edit, and a range kept in 16 bits as the control's own range is. Each step, +1 up or -1 down,
// goes to the control's ArrowStep.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

class UpDownArrows : public QWidget {
public:
    // The edit that holds the text; its Up and Down keys step like the arrows.
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return buddy_; }

    // Each limit kept in its low 16 bits; 0 to 100 until set.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;

protected:
    // When an arrow steps: as soon as it is pressed (and on each repeat), or when it is clicked.
    enum class StepOn { Press, Click };

    UpDownArrows(QWidget* parent, StepOn stepOn);

    virtual void ArrowStep(int delta) = 0;
    // value inside the range, whichever limit is the lower.
    int ClampToRange(long long value) const;
    // Lets go of a held arrow, which then steps no more until pressed again.
    void ReleaseArrows();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int16_t lower_ = 0;
    std::int16_t upper_ = 100;
    QPointer<QLineEdit> buddy_;
    QToolButton* up_;
    QToolButton* down_;
};
