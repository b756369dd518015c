/*
 * Builds a page that holds a single centred, word-wrapped label and lets its owner replace the
 * text in it.
 */
#include "Stellwarden/operation/tabs/CInvalidOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "ui/control_id.h"

#include <QLabel>

namespace {
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, CInvalidOperation::kMessageId, "Message Here", 7, 148, 358, 26},
};
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};
} // namespace

CInvalidOperation::CInvalidOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsCommunicating) {
    BuildDialogControls(this, kTemplate);
    if (auto* message = ui::FindControl<QLabel>(this, kMessageId)) {
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
    }
}

// The text is read as UTF-8 and a null pointer gives an empty message; if the label cannot be
// found, the call does nothing.
void CInvalidOperation::SetMessageText(const char* text) {
    if (auto* message = ui::FindControl<QLabel>(this, kMessageId))
        message->setText(QString::fromUtf8(text ? text : ""));
}
