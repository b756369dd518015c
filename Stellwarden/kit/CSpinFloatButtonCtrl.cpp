/*
 * The buddy's text is the only store of the value: reads parse it to a scaled integer, writes
 * format a clamped integer back into it. Without a buddy, reads give 0 and writes do nothing.
 */
#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"

#include "Stellwarden/kit/ScaledDecimal.h"
#include "ui/text.h"

#include <QLineEdit>

CSpinFloatButtonCtrl::CSpinFloatButtonCtrl(QWidget* parent) : UpDownArrows(parent, StepOn::Click) {}

void CSpinFloatButtonCtrl::SetFormat(const std::string& format, int scale) {
    format_ = format;
    scale_ = scale;
}

long long CSpinFloatButtonCtrl::ReadBuddy() const {
    const QLineEdit* buddy = GetBuddy();
    return buddy ? ReadScaledValue(ui::ToStdString(buddy->text()), scale_) : 0;
}

void CSpinFloatButtonCtrl::WriteBuddy(int value) {
    if (QLineEdit* buddy = GetBuddy())
        buddy->setText(ui::ToQString(ScaledValueText(format_, scale_, value)));
}

void CSpinFloatButtonCtrl::SetValue(int value) {
    WriteBuddy(ClampToRange(value));
}

int CSpinFloatButtonCtrl::GetValue() {
    const long long read = ReadBuddy();
    const int value = ClampToRange(read);
    if (value != read)
        WriteBuddy(value);
    return value;
}

int CSpinFloatButtonCtrl::OnDeltaPos(int delta) {
    // With scale 10, "2.5" reads as 25 and a step of +1 writes 26, "2.6"; with an upper limit of
    // 25 it stays "2.5".
    WriteBuddy(ClampToRange(ReadBuddy() + delta));
    if (onStep)
        onStep();
    return 0;
}
