#pragma once
// The value items of the PIP/PbyP page (size, H and V position, blend: slider, edit and up-down each) run by the
// operation pages' value handlers. The page is no operation page, so it lends its controls to this hidden
// helper, which sends each change through the page.

#include "Stellwarden/operation/tabs/CBaseOperation.h"

#include <functional>
#include <string>
#include <vector>

class PipValueItems : public CBaseOperation {
public:
    // How a changed value goes out: the item's check box and the command text; true when it was taken.
    using Sender = std::function<bool(int checkId, const std::string& command)>;

    PipValueItems(QWidget* page, Sender send);

    // Connects the item's controls (children of the page) to the value handlers.
    void Bind(const VALUE_ITEM& item);
    // Enter pressed on the page: sends the value typed into focus when it is one of the items' edits; true then.
    bool EnterInEdit(const QWidget* focus);

    bool SendCommandString(int checkId, const char* command, int captionId) override;

private:
    Sender send_;
    std::vector<VALUE_ITEM> bound_;
};
