/*
 * Draws its picture of the disk in code, places it between the instruction text and an OK button,
 * and runs the dialog modally. ShowModal serves callers on other threads too: it builds the dialog
 * inside the call it hands to the GUI thread, because Qt widgets may be created and used only
 * there. The dialog is a local of that call, so it is gone once the operator has closed it.
 */
#include "Stellwarden/calibration/engine/CCalibrationColormunkiAlarm.h"

#include "ui/control_id.h"
#include "ui/gui_thread.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Size of the dialog: its template's 452 x 257 dialog units at the usual 1.5 pixels per unit.
constexpr int kWidthPx = 678;
constexpr int kHeightPx = 386;
constexpr int kPictureSize = 220;

// The rotary disk seen from above, its positions lettered, position D marked as the one to turn to.
QPixmap DiskPositionPicture() {
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kPictureSize / 2.0, kPictureSize / 2.0);
    const double radius = kPictureSize * 0.38;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(centre, radius, radius);
    const char* letters[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        // The letters go clockwise from the top, because y grows downwards in Qt: i = 0 gives -90
        // degrees and puts A at the top, i = 3 gives 180 degrees and puts D at the left.
        const double angle = (i * 90.0 - 90.0) * 3.14159265358979 / 180.0;
        const QPointF at(centre.x() + radius * 0.75 * std::cos(angle), centre.y() + radius * 0.75 * std::sin(angle));
        const bool target = i == 3;
        painter.setBrush(target ? QColor(220, 40, 40) : Qt::lightGray);
        painter.drawEllipse(at, 16, 16);
        painter.drawText(QRectF(at.x() - 16, at.y() - 16, 32, 32), Qt::AlignCenter, letters[i]);
    }
    return picture;
}

} // namespace

CCalibrationColormunkiAlarm::CCalibrationColormunkiAlarm(QWidget* parent) : QDialog(parent) {
    ui::SetControlId(this, kTemplateId);
    setWindowTitle(kCaption);
    setFixedSize(kWidthPx, kHeightPx);

    // QLabel breaks plain text at a line feed, so the carriage return is dropped.
    auto* text = new QLabel(QString::fromUtf8(kText).replace("\r\n", "\n"), this);
    text->setWordWrap(true);
    auto* picture = new QLabel(this);
    ui::SetControlId(picture, kPictureId);
    picture->setPixmap(DiskPositionPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ui::SetControlId(ok, kOkId);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(picture, 1);
    layout->addLayout(buttons);
}

int CCalibrationColormunkiAlarm::ShowModal() {
    // Without an application object no widget can be built, so this test has to come first. The 0
    // equals QDialog::Rejected.
    if (!QApplication::instance())
        return 0;
    return ui::CallOnGuiThread([] {
        CCalibrationColormunkiAlarm alarm;
        alarm.setWindowFlag(Qt::WindowStaysOnTopHint);
        return alarm.exec();
    });
}
