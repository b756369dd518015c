/*
 * Keeps a schedule's inputs and its monitors within one model family. Entry inputs are folded into
 * a family value, the monitors' classification is turned into the same kind of value, and two
 * checks compare them: one when an entry's input is chosen, one when monitors are assigned. Both
 * checks return a string id for the refusal, with 0 meaning accepted.
 */
#include "Stellwarden/schedule/ScheduleFamilies.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "ui/strings.h"

namespace {

int AddInput(int family, int input) {
    if (input == 0) {
        return family;
    }
    // The family values work as bits: main 1 and television 2 combine to 3, which is
    // kInputFamilyBoth. Once both are set, further inputs change nothing.
    return family | (IsPelmarInputCode(input) ? kInputFamilyTv : kInputFamilyMain);
}

bool AllTvModel(int modelKind, const std::string& modelName) {
    // The name belongs to the first monitor, so it speaks for the whole set only when the kind
    // says there is one model.
    return modelKind == 1 && IsPelmarModelName(modelName.c_str());
}

} // namespace

int InputFamilyOfEntries(const std::vector<ST_SCHEDULE_EVERY>& every, const std::vector<ST_SCHEDULE_ESPECIAL>& especial,
                         int excludedEvery, int excludedEspecial) {
    int family = kInputFamilyNone;
    for (std::size_t i = 0; i < every.size(); ++i) {
        // Leaving out the entry being edited lets its input move to the other family when no other
        // entry objects.
        if (static_cast<int>(i) != excludedEvery) {
            family = AddInput(family, every[i].input);
        }
    }
    for (std::size_t i = 0; i < especial.size(); ++i) {
        if (static_cast<int>(i) != excludedEspecial) {
            family = AddInput(family, especial[i].input);
        }
    }
    return family;
}

int MonitorFamilyOfKind(int modelKind, const std::string& modelName) {
    switch (modelKind) {
    case 1:
        return IsPelmarModelName(modelName.c_str()) ? kInputFamilyTv : kInputFamilyMain;
    case 2:
        return kInputFamilyMain;
    case 3:
        return kInputFamilyBoth;
    default:
        return kInputFamilyNone;
    }
}

int CheckEntryInputFamily(int input, int entryFamily, int monitorFamily) {
    if (input == 0) {
        return 0;
    }
    if (IsPelmarInputCode(input)) {
        // The other entries are checked before the monitors, so their message wins when both
        // conflict.
        if (entryFamily == kInputFamilyMain) {
            return IDS_BOTH_FAMILIES_IN_SCHEDULE;
        }
        if (monitorFamily == kInputFamilyMain || monitorFamily == kInputFamilyBoth) {
            return IDS_TV_INPUT_FOR_MAIN_MONITOR;
        }
        return 0;
    }
    if (entryFamily == kInputFamilyTv) {
        return IDS_BOTH_FAMILIES_IN_SCHEDULE;
    }
    if (monitorFamily == kInputFamilyTv || monitorFamily == kInputFamilyBoth) {
        return IDS_MAIN_INPUT_FOR_TV_MONITOR;
    }
    return 0;
}

int CheckAssignFamily(int entryFamily, int modelKind, const std::string& modelName) {
    if (entryFamily == kInputFamilyMain && (AllTvModel(modelKind, modelName) || modelKind == 3)) {
        return IDS_MAIN_INPUT_FOR_TV_MONITOR;
    }
    if (entryFamily == kInputFamilyTv && !AllTvModel(modelKind, modelName)) {
        return IDS_TV_INPUT_FOR_MAIN_MONITOR;
    }
    return 0;
}

std::string ScheduleInputLabel(int input) {
    std::string label;
    LoadInputLabel(input, &label);
    if (input == 0) {
        return label;
    }
    // The label of "no input change" must not stand for a code.
    std::string none;
    LoadInputLabel(0, &none);
    // The code is shown through the fallback string both when the lookup gives no text and when it
    // gives the text of input 0.
    return label.empty() || label == none ? ui::FormatResString(IDS_UNNAMED_INPUT, {input}) : label;
}
