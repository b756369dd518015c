// The status read against simulated monitors of several model classes: which lines it sends by power state
// and class, what it hands out, its hardware-check verdict, and what it does when the monitor or the
// model-data library fails it.

#include <gtest/gtest.h>

#include "SimConnection.h"
#include "link/common/ModelDataLibrary.h"
#include "link/common/TpxTypes.h"
#include "platform/profile.h"

namespace keywordtest {
namespace {

const Strings kFullRead{"INF1????", "POWR????", "INPS????", "PXCK????", "HWCK0000"};
const Strings kNoHardwareCheck{"INF1????", "POWR????", "INPS????", "PXCK????"};
const Strings kNoSignalRead{"INF1????", "POWR????", "INPS????"};

struct StatusCase {
    const char* model;
    const char* hwck;
    void (*setup)(sim::Monitor&);
    Strings wire;
    int result;
    const char* output;
};

// clang-format off
// A fault of the monitor on every request of the code.
void Fault(sim::Monitor& m, const char* code, const char* fault) {
    sim::FaultRule rule;
    rule.code = code;
    rule.fault = fault;
    rule.count = -1;
    m.addFault(rule);
}

const StatusCase kStatusCases[] = {
    // Classes 4 and 5 read the backlight bit where the others read a power fault.
    {"QVR-4401", "0010", nullptr, kFullRead, 0, "QVR-4401,1,1,1920,1080,1920x1080,BacklightErr"},
    {"QVR-5501", "0010", nullptr, kFullRead, 0, "QVR-5501,1,1,1920,1080,1920x1080,BacklightErr"},
    {"QVR-3917", "0010", nullptr, kFullRead, 0, "QVR-3917,1,1,1920,1080,1920x1080,PowerErr"},
    {"QVR-9901", "0020", nullptr, kFullRead, 0, "QVR-9901,1,1,1920,1080,1920x1080,BacklightErr"},
    // The sensor bit differs between class 4 and class 5.
    {"QVR-4401", "4000", nullptr, kFullRead, 0, "QVR-4401,1,1,1920,1080,1920x1080,OK"},
    {"QVR-5503", "4000", nullptr, kFullRead, 0, "QVR-5503,1,1,1920,1080,1920x1080,TempSensorErr"},
    {"QVR-7710", "8000", nullptr, kFullRead, 0, "QVR-7710,1,1,1920,1080,1920x1080,TemperatureErr"},
    // Classes without the hardware check, and class 8 without the resolution either.
    {"QVR-1204", "0010", nullptr, kNoHardwareCheck, 0, "QVR-1204,1,1,1920,1080,1920x1080,----"},
    {"QVR-2306", "0010", nullptr, kNoHardwareCheck, 0, "QVR-2306,1,1,1920,1080,1920x1080,----"},
    {"QVR-3102", "0010", nullptr, kNoHardwareCheck, 0, "QVR-3102,1,1,1920,1080,1920x1080,----"},
    {"PELMAR", "0010", nullptr, kNoHardwareCheck, 0, "PELMAR,1,1,1920,1080,1920x1080,----"},
    {"QVR-X100", "0010", nullptr, kNoHardwareCheck, 0, "QVR-X100,1,1,1920,1080,1920x1080,----"},
    {"QVR-8801", "0010", nullptr, kNoSignalRead, 0, "QVR-8801,1,1,----,----"},
    // A model the model data does not know is read with the common masks.
    {"QVR-ZZZZ", "0010", nullptr, kFullRead, 0, "QVR-ZZZZ,1,1,1920,1080,1920x1080,PowerErr"},
    // Standby (2: on without signal) and off.
    {"QVR-3917", "0010", [](sim::Monitor& m) { m.setSignal(1, false); }, kNoSignalRead, 0,
     "QVR-3917,2,1,NONE,NONE,NONE,----"},
    {"QVR-4401", "0010", [](sim::Monitor& m) { m.setPower(false); }, kNoSignalRead, 0,
     "QVR-4401,0,1,NONE,NONE,NONE,----"},
    // On, but the resolution cannot be read.
    {"QVR-3917", "0000", [](sim::Monitor& m) { m.setSwitch("powr2", "0"); m.setSignal(1, false); }, kFullRead, 0,
     "QVR-3917,1,1,ERR,ERR,NONE,OK"},
    // A hardware-check reply that is not a word.
    {"QVR-3917", "00G0", nullptr, kFullRead, 0, "QVR-3917,1,1,1920,1080,1920x1080,----"},
    {"QVR-3917", "  0020", nullptr, kFullRead, 0, "QVR-3917,1,1,1920,1080,1920x1080,BacklightErr"},
    // The model name and the power state must be read.
    {"QVR-3917", "0000", [](sim::Monitor& m) { Fault(m, "INF1", "err"); },
     {"INF1????"}, TPX_ERR_RETURNED, "ERR"},
    {"QVR-3917", "0000", [](sim::Monitor& m) { Fault(m, "POWR", "locked"); },
     {"INF1????", "POWR????"}, TPX_LOCKED, "QVR-3917,ERR"},
    // The input is only recorded.
    {"QVR-3917", "0000", [](sim::Monitor& m) { Fault(m, "INPS", "err"); },
     {"INF1????", "POWR????", "INPS????", "PXCK????", "HWCK0000"}, 0, "QVR-3917,1,ERR,1920,1080,1920x1080,OK"},
};
// clang-format on

class StatusRead : public ::testing::TestWithParam<LinkKind> {};

// A monitor of the model with the hardware-check word; setup (when given) runs before the handle is made.
CDisplayConnection* ModelHandle(SimConnection& sim, const char* model, const char* hwck,
                                void (*setup)(sim::Monitor&) = nullptr) {
    sim::Profile profile;
    profile.model = model;
    profile.hwck = hwck;
    sim::Monitor& monitor = sim.AddMonitor(profile);
    if (setup != nullptr)
        setup(monitor);
    return sim.Create();
}

TEST_P(StatusRead, ByModelClassAndPowerState) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.hwck);
        SimConnection sim(GetParam());
        CDisplayConnection* handle = ModelHandle(sim, c.model, c.hwck, c.setup);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->Open(), 1);
        sim.hub.clearLog();
        char output[CResultBuffer::kSize] = "";
        EXPECT_EQ(handle->GetByKeyword("status", output), c.result);
        EXPECT_STREQ(output, c.output);
        EXPECT_EQ(sim.Received(), c.wire);
    }
}

// The status read writes what it found into the status cache too.
TEST_P(StatusRead, WritesTheStatusCache) {
    SimConnection sim(GetParam());
    CDisplayConnection* handle = ModelHandle(sim, "QVR-4401", "2000");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetByKeyword("status", nullptr), TPX_OK);
    const std::string cache = sim.env.Folder() / "tmp/Caskeline.ini";
    const char* section = GetParam() == LinkKind::Lan ? "Brevmoor" : "Caskeline";
    EXPECT_EQ(platform::ReadProfileString(section, "model", "", cache), "QVR-4401");
    EXPECT_EQ(platform::ReadProfileString(section, "signal", "", cache), "1920x1080");
    EXPECT_EQ(platform::ReadProfileString(section, "hard", "", cache), "FanErr");
}

// Without the model-data library every model is read as one it does not know: the resolution and the
// hardware check are asked, with the common masks.
TEST_P(StatusRead, WithoutTheModelDataLibrary) {
    SimConnection sim(GetParam());
    ModelDataLibrary missing(sim.env.Folder() / "missing/libQuadrelle.so");
    CDisplayConnection* handle = ModelHandle(sim, "QVR-8801", "0010");
    ASSERT_NE(handle, nullptr);
    handle->UseModelData(&missing);
    char output[CResultBuffer::kSize] = "";
    EXPECT_EQ(handle->GetByKeyword("status", output), TPX_OK);
    EXPECT_STREQ(output, "QVR-8801,1,1,1920,1080,1920x1080,PowerErr");
    Strings wire = sim.Received();
    EXPECT_EQ(Strings(wire.begin() + 1, wire.end()), kFullRead) << "after the ID lock";
}

INSTANTIATE_TEST_SUITE_P(Links, StatusRead, ::testing::Values(LinkKind::Lan, LinkKind::Com),
                         [](const ::testing::TestParamInfo<LinkKind>& info) {
                             return info.param == LinkKind::Lan ? "Lan" : "Serial";
                         });

} // namespace
} // namespace keywordtest
