/*
 * Keeps its own list of the bound items so that Enter can be matched to an edit, and turns the
 * command sending of the inherited handlers into a call of the page's callback.
 */
#include "Stellwarden/layout/PipValueItems.h"

#include "Stellwarden/layout/PipStrings.h"

#include <QLineEdit>

PipValueItems::PipValueItems(QWidget* page, Sender send)
    : CBaseOperation(0, page, kIdsReceivingPip), send_(std::move(send)) {
    SetControlHost(page);
    hide();
}

void PipValueItems::Bind(const VALUE_ITEM& item) {
    bound_.push_back(item);
    BindValueItem(item);
}

bool PipValueItems::EnterInEdit(const QWidget* focus) {
    for (const VALUE_ITEM& item : bound_) {
        if (focus && focus == Edit(item.editId)) {
            OnValueEditEnter(item.captionId, item.checkId, item.editId, item.spinId, item.sliderId, item.format,
                             item.value, item.quantise, item.step);
            return true;
        }
    }
    return false;
}

// The caption is not passed on. send_ must hold a callable, as calling an empty std::function
// throws.
bool PipValueItems::SendCommandString(int checkId, const char* command, int /*captionId*/) {
    return send_(checkId, command);
}
