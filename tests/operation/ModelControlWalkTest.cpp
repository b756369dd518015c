// Every value control of every operation tab over every model of the model data and every input it offers: what
// a control the page enables would send, the model supports. The batch sender leaves out what a monitor's model
// does not support, so an enabled control whose command its model lacks would look effective while nothing
// reaches the monitor. The tabs run in multi mode, where a click only ticks its item for Send, and the walk reads
// the records Send would run.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CAVPictureOperation.h"
#include "Stellwarden/operation/tabs/COptionOperation.h"
#include "Stellwarden/operation/tabs/CPCPictureOperation.h"
#include "Stellwarden/operation/tabs/CRCOperation.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/paths.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <fstream>
#include <set>

namespace {

// Every question answered with Cancel or No, so that no button of the walk resets or copies anything; a plain
// message is acknowledged.
class CautiousAnswers : public ui::PromptService {
public:
    int ShowMessage(const ui::MessageRequest& request) override {
        switch (request.type & ui::MB_TYPEMASK) {
        case ui::MB_OKCANCEL:
            return ui::IDCANCEL;
        case ui::MB_YESNO:
            return ui::IDNO;
        case ui::MB_YESNOCANCEL:
            return ui::IDCANCEL;
        default:
            return ui::IDOK;
        }
    }
    std::optional<std::string> ShowOpenFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowSaveFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowFolder(const ui::FolderRequest&) override { return std::nullopt; }
};

// Closes, as Cancel does, every dialog a button of the walk opens (a copy or colour-management dialog).
class DialogCloser {
public:
    DialogCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

// What the pages tell inputs apart by; the walk visits one input of each kind a model offers.
std::string InputKind(int position) {
    std::string audio;
    COptionOperation::GetAudioSelectCommand(position, &audio);
    const auto text = [](const char* value) { return std::string(value ? value : "-"); };
    return std::to_string(GetPcInputName(position) != nullptr) + std::to_string(IsAnalogInput(position)) +
           std::to_string(IsCompositeInputIndex(position)) + std::to_string(IsVideoInputIndex(position)) +
           std::to_string(position == 2 || position == 6) + audio + text(CPCPictureOperation::GetRgbRangeCommand(position)) +
           text(CAVPictureOperation::GetRgbRangeCommand(position));
}

std::vector<int> InputsOfEachKind(const CModelCode& code) {
    std::vector<int> inputs(static_cast<std::size_t>(std::max(0, code.GetInputList(nullptr))));
    if (!inputs.empty())
        code.GetInputList(inputs.data());
    std::set<std::string> kinds;
    std::vector<int> chosen;
    for (int input : inputs) {
        if (kinds.insert(InputKind(input)).second)
            chosen.push_back(input);
    }
    return chosen;
}

// The buttons that send a fixed text at once, in single and multi mode alike, and the rule that enables them.
struct DirectButton {
    int id;
    const char* command;
};
const DirectButton kControlPageDirectButtons[] = {{CRCOperation::kInfoDisplay1Id, "DPIF0001"},
                                                  {CRCOperation::kInfoDisplay2Id, "DPIF0002"}};

class ModelControlWalk : public OperationTabTest, public testing::WithParamInterface<int> {
protected:
    // The commands of the records Send would run for what is ticked now.
    static std::vector<std::string> TickedCommands(CBaseOperation& page) {
        std::vector<ST_MONITOR_COMMAND> records(static_cast<std::size_t>(std::max(0, page.BuildSendRecords(false, nullptr))));
        const int count = records.empty() ? 0 : page.BuildSendRecords(false, records.data());
        std::vector<std::string> commands;
        for (int i = 0; i < count; ++i) {
            const ST_MONITOR_COMMAND& record = records[static_cast<std::size_t>(i)];
            if (record.type != CMD_SKIP && record.command[0] != '\0')
                commands.emplace_back(record.command);
        }
        return commands;
    }
    static std::vector<QCheckBox*> ItemBoxes(QWidget& page) {
        std::vector<QCheckBox*> boxes;
        for (QCheckBox* box : page.findChildren<QCheckBox*>())
            boxes.push_back(box);
        return boxes;
    }
    static void Untick(QWidget& page) {
        for (QCheckBox* box : ItemBoxes(page))
            box->setChecked(false);
    }

    void Unsupported(const std::string& where, const CModelCode& code, const std::vector<std::string>& commands) {
        for (const std::string& command : commands) {
            if (!code.IsCommandSupported(command.c_str(), nullptr))
                failures.push_back(where + ": " + command);
        }
    }

    std::vector<std::string> failures;
};

// The models are walked in shards, one test each, so that the walk spreads over the test runner's processes.
constexpr int kShards = 8;

TEST_P(ModelControlWalk, WhatAnEnabledControlSendsTheModelSupports) {
    const std::vector<RegisteredModel> all = DataModels();
    ASSERT_GT(all.size(), 20u);
    std::vector<RegisteredModel> models;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < all.size(); i += kShards)
        models.push_back(all[i]);
    std::vector<std::string> names;
    for (const RegisteredModel& model : models)
        names.push_back(model.name);
    AddMonitorModels(names);
    {
        std::vector<TOLVEX_PANEL_DATA> records = StoredPanels();
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].optionFlags = models[i].optionFlags;
        WritePanels(records);
    }
    OpenTabs(true);
    CautiousAnswers answers;
    DialogCloser closer;
    ui::ScopedPromptService useAnswers(&answers);

    for (std::size_t m = 0; m < models.size(); ++m) {
        const CModelCode code(models[m].name.c_str(), models[m].optionFlags);
        tree->SetCheck(tree->GetRootItem(), false);
        Select(static_cast<int>(m) + 1);
        for (int input : InputsOfEachKind(code)) {
            ShowSelection(input, true);
            for (int tab = 0; tab < tabs->GetItemCount(); ++tab) {
                ClickTab(tab);
                CBaseOperation* page = tabs->CurrentPage();
                ASSERT_NE(page, nullptr);
                const std::string where =
                    models[m].Label() + ", input " + std::to_string(input) + ", " + tabs->GetItemText(tab);
                // Each value button alone: the value it stands for. A button already latched is released first, as
                // if another value of its row had been chosen before.
                for (QPushButton* button : page->findChildren<QPushButton*>()) {
                    if (!button->isVisibleTo(page) || !button->isEnabled())
                        continue;
                    Untick(*page);
                    if (auto* latched = dynamic_cast<CPushButton*>(button))
                        latched->SetPushed(false);
                    QTest::mouseClick(button, Qt::LeftButton);
                    Unsupported(where + " " + button->objectName().toStdString() + " \"" +
                                    ui::ToStdString(button->text()) + "\"",
                                code, TickedCommands(*page));
                }
                // Every enabled item at its current value: the sliders, edits and lists too.
                Untick(*page);
                for (QCheckBox* box : ItemBoxes(*page)) {
                    if (box->isVisibleTo(page) && box->isEnabled())
                        box->setChecked(true);
                }
                Unsupported(where + " all items", code, TickedCommands(*page));
                Untick(*page);
                if (page == &tabs->ControlPage()) {
                    for (const DirectButton& direct : kControlPageDirectButtons) {
                        if (ui::FindControlWidget(page, direct.id)->isEnabled())
                            Unsupported(where + " " + std::to_string(direct.id), code, {direct.command});
                    }
                }
            }
        }
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Shards, ModelControlWalk, testing::Range(0, kShards));

} // namespace
