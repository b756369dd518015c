// Every model of the model data on the colour adjustment page: each pattern button the page enables for a monitor
// of the model puts something on that monitor. The batch sender leaves out what a model does not support, so an
// enabled button whose pattern the model cannot show would look effective while nothing reaches the monitor.
#include "AdjustColorPageFixture.h"

#include <gmock/gmock.h>

namespace adjusttest {
namespace {

constexpr int kPatternButtons[] = {Dlg::kPatternWhiteId, Dlg::kPatternUserId,  Dlg::kPatternGrayId,
                                   Dlg::kPatternRedId,   Dlg::kPatternGreenId, Dlg::kPatternBlueId,
                                   Dlg::kPatternOffId};

// The models are walked in shards, one test each, so that the walk spreads over the test runner's processes.
constexpr int kShards = 4;

class AdjustColorModelWalk : public AdjustColorPageTest, public testing::WithParamInterface<int> {};

TEST_P(AdjustColorModelWalk, EveryPatternButtonThePageEnablesReachesTheMonitor) {
    // Whether a model shows colour patterns does not depend on the expansion board: each model once.
    std::vector<std::string> all;
    for (const RegisteredModel& model : DataModels()) {
        if (model.optionFlags != 0)
            all.push_back(model.name);
    }
    ASSERT_GT(all.size(), 10u) << "the model data in the program's folder";
    std::vector<std::string> models;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < all.size(); i += kShards)
        models.push_back(all[i]);
    AddMonitorModels(models);
    for (SimMonitor& monitor : monitors)
        monitor.sim->set("CTMP", 99);
    // The internal-input switch of some models is tested on its own; here every monitor is ready for patterns.
    Strings switchLog;
    OpenDialog(std::make_unique<RecordingPatternSwitch>(switchLog, true));

    for (std::size_t m = 0; m < models.size(); ++m) {
        Choose(static_cast<int>(m) + 1);
        int enabled = 0;
        for (const int button : kPatternButtons) {
            if (!Enabled(button))
                continue;
            ++enabled;
            hub.clearLog();
            ClickOn(button);
            EXPECT_FALSE(Received(static_cast<int>(m)).empty()) << models[m] << ": button " << button << " sent nothing";
        }
        // A television-type monitor is not adjusted at all; every other model has at least its greys.
        if (Enabled(Dlg::kBrightSliderId)) {
            EXPECT_GE(enabled, 3) << models[m] << ": OFF, WHITE and GRAY serve every adjusted model";
        }
    }
    EXPECT_THAT(MessageIds(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shards, AdjustColorModelWalk, testing::Range(0, kShards));

} // namespace
} // namespace adjusttest
