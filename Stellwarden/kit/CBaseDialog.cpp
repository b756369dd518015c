#include "Stellwarden/kit/CBaseDialog.h"

#include <QContextMenuEvent>

CBaseDialog::CBaseDialog(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

CBaseDialog::~CBaseDialog() = default;

bool CBaseDialog::Create(QWidget* parent) {
    // A child page: no frame or caption of its own, shown only by the main window.
    setParent(parent, Qt::Widget);
    hide();
    return OnInitDialog();
}

void CBaseDialog::contextMenuEvent(QContextMenuEvent* event) {
    event->ignore();
}
