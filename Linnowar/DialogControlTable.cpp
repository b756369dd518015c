#include "Linnowar/DialogControlTable.h"

#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <algorithm>

namespace {

// A group box drawn as the system draws one: a thin frame whose top line runs through the middle of the caption,
// so that the controls the template puts a caption's height below the box's top lie inside the frame.
class TemplateGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid));
        painter.drawRect(frame);
        if (title().isEmpty())
            return;
        const int captionIndent = metrics.averageCharWidth();
        const QRect caption(captionIndent, 0,
                            std::min(metrics.horizontalAdvance(title()) + captionIndent, width() - 2 * captionIndent),
                            metrics.height());
        painter.fillRect(caption, palette().brush(QPalette::Window));
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              title(), QPalette::WindowText);
    }
};

// Pixels per four horizontal and eight vertical dialog units, from the dialog's font as Windows measures it.
struct BaseUnits {
    int x;
    int y;
};

BaseUnits DialogBaseUnits(const QWidget* dialog) {
    const QFontMetrics metrics(dialog->font());
    const int alphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

// value x numerator / denominator, rounded to the nearest pixel as the system's dialog manager rounds.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The edges are converted, not the size, so that controls that meet in the template meet on the screen.
QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    const QPoint topLeft(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8));
    const QPoint bottomRight(MulDiv(x + cx, units.x, 4), MulDiv(y + cy, units.y, 8));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

QWidget* MakeControl(const ControlTemplate& row, QDialog* dialog) {
    const QString text = row.textId != 0 ? ui::LoadResQString(row.textId) : QString::fromUtf8(row.text ? row.text : "");
    switch (row.kind) {
    case ControlKind::Label: {
        // A static text breaks its lines between words at its width, as the system's static control does.
        auto* label = new QLabel(text, dialog);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::GroupBox:
        return new TemplateGroupBox(text, dialog);
    case ControlKind::Edit:
    case ControlKind::PasswordEdit: {
        auto* edit = new QLineEdit(dialog);
        if (row.kind == ControlKind::PasswordEdit)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::DropDownList:
        return new QComboBox(dialog);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, dialog);
        button->setDefault(row.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, dialog);
    case ControlKind::RadioButton:
        return new QRadioButton(text, dialog);
    case ControlKind::IpAddress: {
        // Typing keeps to four dotted numbers of 0-255; a text put in by code is shown as it is.
        auto* edit = new QLineEdit(dialog);
        static const QRegularExpression kDotted(
            QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?\\.){0,3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?$"));
        edit->setValidator(new QRegularExpressionValidator(kDotted, edit));
        return edit;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(dialog);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::ReadOnlyText: {
        auto* edit = new QPlainTextEdit(text, dialog);
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap at the edit's width
        return edit;
    }
    case ControlKind::Slider:
        return new QSlider(Qt::Horizontal, dialog);
    }
    return nullptr;
}

} // namespace

void BuildDialogControls(QDialog* dialog, const DialogTemplate& dialogTemplate) {
    dialog->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    const BaseUnits units = DialogBaseUnits(dialog);
    for (const ControlTemplate& row : dialogTemplate.controls) {
        QWidget* control = MakeControl(row, dialog);
        if (!control)
            continue;
        if (row.id != kNoControlId)
            ui::SetControlId(control, row.id);
        QRect place = ToPixels(units, row.x, row.y, row.cx, row.cy);
        // A drop-down list's template height includes its open list; closed it is as high as the style makes it.
        if (row.kind == ControlKind::DropDownList)
            place.setHeight(control->sizeHint().height());
        control->setGeometry(place);
    }
    dialog->setFixedSize(ToPixels(units, 0, 0, dialogTemplate.cx, dialogTemplate.cy).size());
    OnCommand(dialog, ui::IDOK, [dialog] { dialog->accept(); });
    OnCommand(dialog, ui::IDCANCEL, [dialog] { dialog->reject(); });
}

QWidget* ReplaceControl(QDialog* dialog, int id, QWidget* replacement) {
    QWidget* original = ui::FindControlWidget(dialog, id);
    replacement->setParent(dialog);
    if (original) {
        replacement->setGeometry(original->geometry());
        QWidget::setTabOrder(original, replacement);
        delete original;
    }
    ui::SetControlId(replacement, id);
    return replacement;
}

QRect DialogUnitsToPixels(const QWidget* dialog, int x, int y, int cx, int cy) {
    return ToPixels(DialogBaseUnits(dialog), x, y, cx, cy);
}

void OnCommand(QDialog* dialog, int id, std::function<void()> handler) {
    if (auto* button = ui::FindControl<QAbstractButton>(dialog, id))
        QObject::connect(button, &QAbstractButton::clicked, dialog, [handler = std::move(handler)] { handler(); });
}
