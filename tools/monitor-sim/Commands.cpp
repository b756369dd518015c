/*
 * Carries out one parsed request on a monitor's state and gives back the reply. Execute first lets
 * Gate refuse the request, then sends it to the per-input form, to the code's own handler or to
 * the plain value form, in that order. The handlers work through a short-lived object that ties
 * together the request, the state and the context. They change the state directly, while lock
 * releases and restarts are noted in the effects for the caller to carry out. Backups are text
 * lines that the restore side reads back with the same rules.
 */
#include "tools/monitor-sim/Commands.h"

#include "tools/monitor-sim/CommandTable.h"
#include "tools/monitor-sim/text_values.h"
#include "tools/monitor-sim/user_gamma.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace sim {

namespace {

// Except for BCLB, each code here must be in the table without the per-input or read-only flag,
// because RestoreLine refuses a whole global line for one such code. BCLB has no row and is
// handled there by name.
const char* const kBackupGlobals[] = {"VOLM", "MUTE", "AUTR", "AUBS", "AUBL", "BCLM", "BCLB",
                                      "LANG", "PMNG", "OFLD", "PWSV", "STBM", "MINT"};

// POWR has to be in this list, or a strict monitor in standby could not be switched on again.
const char* const kStandbyAnswered[] = {"POWR", "INF1", "SRNO", "MDEL", "MACA", "IDLK", "IDST"};

// Compares the characters and not the pointers, because code is a std::string.
bool Contains(const char* const* first, const char* const* last, const std::string& code) {
    return std::any_of(first, last, [&](const char* c) { return code == c; });
}

// One request on one monitor.
class Run {
public:
    // Stores references only, so the object must not outlive the Execute call that made it.
    Run(MonitorState& s, const Request& r, const ExecContext& c, Effects& e) : st(s), req(r), ctx(c), fx(e) {}

    MonitorState& st;
    const Request& req;
    const ExecContext& ctx;
    Effects& fx;

    std::optional<int> Number() const { return ParseNumber(req.param); }

    // Gives the reply a delay if the code is among those set to be slow; otherwise it passes
    // unchanged.
    Reply Slow(Reply reply) const {
        if (st.switches.waitCodes.count(req.code))
            reply.waitMs = st.switches.waitMs;
        return reply;
    }

    // A set-only command whose parameter must be one of the given numbers.
    Reply Action(std::initializer_list<int> allowed, const std::function<void(int)>& apply, bool slow = false) {
        // These commands have no value to report, so a query is an error.
        if (req.query)
            return Reply::MakeErr();
        std::optional<int> n = Number();
        if (!n || std::find(allowed.begin(), allowed.end(), *n) == allowed.end())
            return Reply::MakeErr();
        // An empty function is allowed: the request is then checked and acknowledged without
        // changing anything.
        if (apply)
            apply(*n);
        // Repeats the parameter as it was received, leading zeros included, whereas Plain answers
        // with the stored number.
        Reply ok = Reply::MakeOk(req.param);
        return slow ? Slow(ok) : ok;
    }

    // Reads or stores a number under its code. It serves codes without a handler, and a few
    // handlers call it for the normal case. A code that isn't in the table gets ERR if
    // unknownIsErr is set; otherwise it is stored like the rest.
    Reply Plain() {
        const std::string& code = req.code;
        const CommandSpec* spec = CommandTable::Find(code);
        if (!spec && st.switches.unknownIsErr)
            return Reply::MakeErr();
        if (req.query)
            return Reply::MakeValue(std::to_string(st.Get(code)));
        std::optional<int> n = Number();
        if (!n || (spec && (spec->flags & CommandSpec::ReadOnly)) || !st.InRange(code, *n))
            return Reply::MakeErr();
        // Read before the new value is stored, because Couple has to know whether the value really
        // changed.
        int old = st.Get(code);
        st.Put(code, *n);
        Couple(code, old, *n);
        // Read back after Couple, so the reply gives what the state now holds.
        return Reply::MakeOk(std::to_string(st.Get(code)));
    }

    // Applies the side effects one setting has on others. It writes with Put and not through
    // Plain, so a coupled change doesn't set off further ones.
    void Couple(const std::string& code, int old, int value) {
        if (code == "VOLM" && old != value) {
            // Setting the volume to the value it already has leaves the mute state alone.
            st.Put("MUTE", st.TvType() ? 2 : 0);
        } else if ((code == "ENLG" || code == "EMAG") && value == 0) {
            st.enlargeOff = true; // both switch the enlargement off
        } else if ((code == "ENLG" && value == 1) || code == "EMHV") {
            st.enlargeOff = false;
        } else if (code == "AVMD" && value == 5) {
            st.Put("ACSU", 2);
        } else if (code == "DVSL") {
            // DVSL moves between inputs 1 and 7, HDSL between 9 and 10, and only when the monitor
            // shows the partner input. DVSL 1 on input 1 selects 7; on input 3 the selection
            // stays.
            if (value == 0 && st.CurrentInput() == 7)
                st.Put("INPS", 1);
            if (value == 1 && st.CurrentInput() == 1)
                st.Put("INPS", 7);
        } else if (code == "HDSL") {
            if (value == 0 && st.CurrentInput() == 9)
                st.Put("INPS", 10);
            if (value == 1 && st.CurrentInput() == 10)
                st.Put("INPS", 9);
        }
    }

    // Handles a code addressed to an input. A positive input means that one, a negative one means
    // all known inputs. Execute doesn't come here with 0.
    Reply PerInputName() {
        const CommandSpec* spec = CommandTable::Find(req.code);
        const std::vector<int>& inputs = CommandTable::Inputs();
        if (!spec || !(spec->flags & CommandSpec::PerInput))
            return Reply::MakeErr();
        if (req.input > 0 && std::find(inputs.begin(), inputs.end(), req.input) == inputs.end())
            return Reply::MakeErr();
        // A query for all inputs is an error, as there is no single value to answer with.
        if (req.query)
            return req.input > 0 ? Reply::MakeValue(std::to_string(st.Get(req.code, req.input))) : Reply::MakeErr();
        std::optional<int> n = Number();
        if (!n || !st.InRange(req.code, *n))
            return Reply::MakeErr();
        if (req.input > 0) {
            st.Put(req.code, *n, req.input);
        } else {
            // Writes the value to each known input. Couple isn't called in this form.
            for (int input : inputs)
                st.Put(req.code, *n, input);
        }
        return Reply::MakeOk(req.param);
    }

    // For fixed texts: a set is refused, and so is a query that carries a parameter.
    Reply Text(const std::string& value) const {
        return req.query && req.param.empty() ? Reply::MakeValue(value) : Reply::MakeErr();
    }

    Reply Power() {
        if (req.query) {
            int p = st.Get("POWR");
            const InputInfo* in = st.FindInput(st.CurrentInput());
            // With powr2 set, a monitor that is on but has no signal on its current input answers
            // 2. One that is off still answers 0.
            if (p && st.switches.powr2 && !(in && in->signal))
                p = 2;
            return Reply::MakeValue(std::to_string(p));
        }
        std::optional<int> n = Number();
        if (!n || (*n != 0 && *n != 1))
            return Reply::MakeErr();
        // Taken before SetPower, so that locks are released when the monitor goes from off to on,
        // not when 1 is sent to one already running.
        bool wasOn = st.Get("POWR") != 0;
        st.SetPower(*n == 1, ctx.now);
        if (*n == 1 && !wasOn)
            fx.releaseLocks = true;
        Reply ok = Reply::MakeOk(std::to_string(*n));
        // Just the switch to on can be slow.
        return *n == 1 ? Slow(ok) : ok;
    }

    Reply InputSelect() {
        if (req.query)
            return Reply::MakeValue(std::to_string(st.CurrentInput()));
        std::optional<int> n = Number();
        // Numbers up to 100 are stored even if no input has them; 0 isn't stored but means the
        // next input.
        if (!n || *n < 0 || *n > 100)
            return Reply::MakeErr();
        int input = *n;
        if (input == 0) {
            const std::vector<int>& inputs = CommandTable::Inputs();
            // Finds the first input above the current one: from 4 it goes to 6, and from 13 it
            // wraps to 1. A current number that isn't in the list works too, so 5 also leads to 6.
            auto it = std::upper_bound(inputs.begin(), inputs.end(), st.CurrentInput());
            input = it == inputs.end() ? inputs.front() : *it;
        }
        st.Put("INPS", input);
        return Reply::MakeOk(std::to_string(input));
    }

    Reply Backlight() {
        if (req.query)
            return Reply::MakeValue(std::to_string(st.Get("BCLB")));
        std::optional<int> n = Number();
        if (!n || *n < 0 || *n > 255)
            return Reply::MakeErr();
        // Values up to 255 are accepted but cut to the profile's maximum. With a bclbMax of 180, a
        // set of 200 stores and answers 180.
        st.Put("BCLB", std::min(*n, st.profile.bclbMax));
        return Reply::MakeOk(std::to_string(st.Get("BCLB")));
    }

    // Checks for ten digits and keeps them as text. Whether they form a real date isn't checked.
    Reply Date() {
        if (req.query || req.param.size() != 10 ||
            !std::all_of(req.param.begin(), req.param.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Reply::MakeErr();
        st.clock = req.param;
        return Reply::MakeOk(req.param);
    }

    // The set form packs two three-digit numbers, the query separates them with a comma: "050100"
    // stores 50 and 100, and a query then answers "50,100".
    Reply PipPosition() {
        if (req.query)
            return Reply::MakeValue(std::to_string(st.Get("MHPS")) + "," + std::to_string(st.Get("MVPS")));
        if (req.param.size() != 6)
            return Reply::MakeErr();
        std::optional<int> x = ParseNumber(req.param.substr(0, 3));
        std::optional<int> y = ParseNumber(req.param.substr(3, 3));
        // The minus sign is tested as a character because "-00" would parse as 0 and pass the
        // range check. Nothing is stored unless both halves are valid.
        if (!x || !y || *x < 0 || *x > 100 || *y < 0 || *y > 100 || req.param[0] == '-' || req.param[3] == '-')
            return Reply::MakeErr();
        st.Put("MHPS", *x);
        st.Put("MVPS", *y);
        return Reply::MakeOk(req.param);
    }

    Reply StoreText(size_t maxLength, bool queryable) {
        // A slot never written reads "0"; codes that aren't queryable answer ERR.
        if (req.query)
            return queryable ? Reply::MakeValue(TextOr(req.code, "0")) : Reply::MakeErr();
        if (req.param.size() > maxLength)
            return Reply::MakeErr();
        st.texts[req.code] = req.param;
        return Reply::MakeOk(req.param.empty() ? "0" : req.param);
    }

    std::string TextOr(const std::string& code, const std::string& fallback) const {
        auto it = st.texts.find(code);
        return it == st.texts.end() ? fallback : it->second;
    }

    Reply Restore(bool all) {
        if (req.query)
            return Reply::MakeErr();
        // An empty line is acknowledged and changes nothing.
        if (req.param.empty())
            return Reply::MakeOk("0");
        // The partial restore takes the lines of inputs but not the global line.
        if (!all && req.param.rfind("G;", 0) == 0)
            return Reply::MakeErr();
        return Commands::RestoreLine(st, req.param) ? Reply::MakeOk("0") : Reply::MakeErr();
    }

    Reply Backup(bool all) {
        // A missing or unreadable number is an empty optional, which also differs from 1 and so
        // gives ERR.
        if (req.query || Number() != 1)
            return Reply::MakeErr();
        Reply r;
        r.kind = Reply::List;
        r.lines = Commands::BackupLines(st, all);
        return r;
    }

    // The third letter names the channel, so UGRR and UGRW use 0, UGGR uses 1 and UGBR uses 2. The
    // UGF codes carry it in the fourth letter, which is why GammaPoint works it out itself.
    int Channel() const { return req.code[2] == 'R' ? 0 : req.code[2] == 'G' ? 1 : 2; }

    // The block number comes as a parameter, so the request has the form of a set although it only
    // reads.
    Reply GammaRead() {
        std::optional<int> block = Number();
        if (req.query || !block || *block < 1 || *block > 16)
            return Reply::MakeErr();
        return Reply::MakeValue(GammaBlockText(st.gamma[Channel()], *block));
    }

    Reply GammaWrite() {
        if (req.query)
            return Reply::MakeErr();
        std::optional<GammaBlock> block = ParseGammaBlock(req.param, st.switches.verifyChecksum);
        if (!block)
            return Reply::MakeErr();
        // Blocks count from 1 and hold 32 entries: block 1 starts at entry 0, block 3 at 64 and
        // block 16 at 480.
        std::copy(block->values.begin(), block->values.end(), st.gamma[Channel()].begin() + 32 * (block->block - 1));
        // Just the first two characters are repeated, not the whole block of data.
        return Reply::MakeOk(req.param.substr(0, 2));
    }

    Reply GammaPoint() {
        int channel = req.code[3] == 'R' ? 0 : req.code[3] == 'G' ? 1 : 2;
        if (req.query || !ApplyGammaPoint(st.gamma[channel], req.param))
            return Reply::MakeErr();
        return Reply::MakeOk(req.param);
    }

    Reply WbPoints() {
        int which = req.code == "WBLP" ? 0 : req.code == "WBRP" ? 1 : req.code == "WBGP" ? 2 : 3;
        // Returns a reference, so the same selection serves the query and the set.
        auto field = [which](WbPoint& p) -> int& {
            return which == 0 ? p.position : which == 1 ? p.r : which == 2 ? p.g : p.b;
        };
        if (req.query) {
            std::string list;
            for (WbPoint& p : st.wb)
                list += (list.empty() ? "" : ",") + std::to_string(field(p));
            return Reply::MakeValue(list.empty() ? "0" : list);
        }
        if (req.param.size() < 5)
            return Reply::MakeErr();
        // The last four characters are the value and whatever precedes them is the point's number:
        // "10512" sets point 1 to 512, and "120512" sets point 12.
        std::optional<int> n = ParseNumber(req.param.substr(0, req.param.size() - 4));
        std::optional<int> v = ParseNumber(req.param.substr(req.param.size() - 4));
        if (!n || !v || *n < 1 || *n > static_cast<int>(st.wb.size()) || *v < 0 || *v > 1023)
            return Reply::MakeErr();
        field(st.wb[*n - 1]) = *v;
        return Reply::MakeOk(req.param);
    }

    // A query leaves level entry as it is. A set of 0 ends it and answers whether it had been
    // active, so a second one answers 0.
    Reply LevelEntryEnd() {
        if (req.query)
            return Reply::MakeValue(st.wbEntry ? "1" : "0");
        if (Number() != 0)
            return Reply::MakeErr();
        bool was = st.wbEntry;
        st.wbEntry = false;
        return Reply::MakeValue(was ? "1" : "0");
    }

    Reply ColourPattern() {
        if (req.query || req.param.size() != 6 || !ParseNumber(req.param) || req.param[0] == '-')
            return Reply::MakeErr();
        // Must come before the level check, which would refuse 99 as a level.
        if (req.param == "999999") {
            st.pattern = {};
            return Reply::MakeOk(req.param);
        }
        // Filled in a local copy, so a level above 15 leaves the pattern shown so far unchanged.
        Pattern p;
        p.kind = Pattern::Patc;
        for (int c = 0; c < 3; ++c) {
            // Two digits per colour: "150008" gives the levels 15, 0 and 8. The check of all six
            // characters above is why each pair is used without a test of its own.
            int level = *ParseNumber(req.param.substr(2 * c, 2));
            if (level > 15)
                return Reply::MakeErr();
            p.levels[c] = level;
        }
        st.pattern = p;
        return Reply::MakeOk(req.param);
    }

    // Query only. An input that is missing or has no signal gives ERR.
    Reply PixelClock() {
        if (!req.query)
            return Reply::MakeErr();
        const InputInfo* in = st.FindInput(st.CurrentInput());
        return in && in->signal ? Reply::MakeValue(in->resolution) : Reply::MakeErr();
    }

    Reply IdSingle() {
        if (req.query)
            return Reply::MakeValue(std::to_string(st.id));
        std::optional<int> n = Number();
        if (!n || *n < 0 || *n > 255)
            return Reply::MakeErr();
        st.id = *n;
        return Reply::MakeOk(std::to_string(*n));
    }

    // For codes that can be set but not queried. The limits come from the caller, so the code
    // needs no row in the table.
    Reply SetOnlyRange(int min, int max) {
        std::optional<int> n = Number();
        if (req.query || !n || *n < min || *n > max)
            return Reply::MakeErr();
        st.Put(req.code, *n);
        return Reply::MakeOk(std::to_string(*n));
    }
};

using Handler = std::function<Reply(Run&)>;

// Built once, at the first call. A handler takes precedence over the table, so a code that has
// both is stored as a plain value only if its handler calls Plain. The functions given to Action
// capture the Run by reference, which holds because Action calls them before it returns.
const std::unordered_map<std::string, Handler>& Handlers() {
    static const std::unordered_map<std::string, Handler> table = [] {
        std::unordered_map<std::string, Handler> h;
        h["POWR"] = [](Run& r) { return r.Power(); };
        h["INPS"] = [](Run& r) { return r.InputSelect(); };
        h["BCLB"] = [](Run& r) { return r.Backlight(); };
        // Sets the backlight to the profile's maximum, the same limit that Backlight applies.
        h["BCLR"] = [](Run& r) { return r.Action({0}, [&](int) { r.st.Put("BCLB", r.st.profile.bclbMax); }); };
        h["ERRT"] = [](Run& r) {
            return r.Text(std::to_string(r.st.tempInternal) + "," + std::to_string(r.st.tempExternal));
        };
        h["STCA"] = [](Run& r) {
            if (r.req.query)
                return Reply::MakeValue(std::to_string(r.st.Get("STCA")));
            // Any number is accepted, but what is stored and answered is 0.
            if (!r.Number())
                return Reply::MakeErr();
            r.st.Put("STCA", 0);
            return Reply::MakeOk("0");
        };
        h["DATE"] = [](Run& r) { return r.Date(); };
        h["MPOS"] = [](Run& r) { return r.PipPosition(); };
        h["INPE"] = [](Run& r) { return r.StoreText(255, false); };
        h["TXDP"] = [](Run& r) { return r.StoreText(255, false); };
        // Registers SC01 to SC08, each with a text of its own because StoreText files it under the
        // request's code.
        for (int i = 1; i <= 8; ++i)
            h["SC0" + std::to_string(i)] = [](Run& r) { return r.StoreText(10, true); };
        h["CPWA"] = [](Run& r) { return r.Restore(true); };
        h["CPWP"] = [](Run& r) { return r.Restore(false); };
        h["CPRA"] = [](Run& r) { return r.Backup(true); };
        h["CPRP"] = [](Run& r) { return r.Backup(false); };
        h["INF1"] = [](Run& r) { return r.Text(r.st.profile.model); };
        h["SRNO"] = [](Run& r) { return r.Text(r.st.profile.serial); };
        h["FMVR"] = [](Run& r) { return r.Text(r.st.profile.firmware); };
        h["MACA"] = [](Run& r) { return r.Text(r.st.profile.mac); };
        h["RESO"] = [](Run& r) { return r.Text(r.st.profile.resolutionText); };
        // A profile without this text answers ERR instead of an empty value.
        h["SRID"] = [](Run& r) { return r.st.profile.srid.empty() ? Reply::MakeErr() : r.Text(r.st.profile.srid); };
        h["HWCK"] = [](Run& r) { return Reply::MakeValue(r.st.profile.hwck); };
        h["IDCK"] = [](Run&) { return Reply::MakeOk("0"); };
        h["FACT"] = [](Run& r) { return r.Action({1, 104}, [&](int n) { r.st.factoryMode = n == 1; }); };
        h["WBST"] = [](Run& r) { return r.Action({0, 1}, [&](int n) { r.st.wbMode = n == 1; }); };
        // Opens the level entry that WBLE reports and ends.
        h["WBLS"] = [](Run& r) { return r.Action({0}, [&](int) { r.st.wbEntry = true; }); };
        h["WBLE"] = [](Run& r) { return r.LevelEntryEnd(); };
        // Ends adjustment mode and level entry together and removes the test pattern.
        h["WBED"] = [](Run& r) {
            return r.Action({0}, [&](int) {
                r.st.wbMode = r.st.wbEntry = false;
                r.st.pattern = {};
            });
        };
        // The numbers run opposite to the mode switches: 0 shows the mark and 9999 removes it.
        h["WBPD"] = [](Run& r) { return r.Action({0, 9999}, [&](int n) { r.st.sensorMark = n == 0; }); };
        for (const char* code : {"WBLP", "WBRP", "WBGP", "WBBP"})
            h[code] = [](Run& r) { return r.WbPoints(); };
        h["PATC"] = [](Run& r) { return r.ColourPattern(); };
        // The block layout outlives "ENLG0000" (the enlargement comes back with "ENLG0001"), but a monitor that
        // shows no enlargement reports a single screen.
        h["EMHV"] = [](Run& r) { return r.req.query && r.st.enlargeOff ? Reply::MakeValue("11") : r.Plain(); };
        h["PATW"] = [](Run& r) {
            return r.Action({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, [&](int n) {
                // Cleared first, so that nothing of an earlier pattern of another kind remains.
                r.st.pattern = {};
                r.st.pattern.kind = Pattern::Patw;
                r.st.pattern.grey = n;
            });
        };
        h["CADP"] = [](Run& r) {
            return r.Action({4, 5, 6, 9999}, [&](int n) {
                r.st.pattern = {};
                // 9999 leaves the pattern empty, which takes it off the screen.
                if (n != 9999) {
                    r.st.pattern.kind = Pattern::Cadp;
                    r.st.pattern.cadp = n;
                }
            });
        };
        h["ARST"] = [](Run& r) {
            return r.Action(
                {1, 2, 3},
                [&](int n) {
                    int input = r.st.CurrentInput();
                    if (n == 1) {
                        r.st.ResetInputCodes(input, CommandTable::GeometryCodes());
                    } else if (n == 2) {
                        r.st.ResetInputCodes(input, CommandTable::PictureCodes());
                    } else {
                        // These three codes aren't kept per input, so their values are removed
                        // directly and not through ResetInputCodes.
                        for (const char* code : {"AUTR", "AUBS", "AUBL"})
                            r.st.values.erase(code);
                    }
                },
                true);
        };
        h["PRST"] = [](Run& r) {
            return r.Action(
                {1}, [&](int) { r.st.ResetInputCodes(r.st.CurrentInput(), CommandTable::PictureCodes()); }, true);
        };
        h["CRST"] = [](Run& r) {
            return r.Action({1, 2, 3}, [&](int n) {
                const std::vector<const char*>& cms = CommandTable::CmsCodes();
                // Takes the six codes of one group: n = 2 covers positions 6 to 11 of the list.
                std::vector<const char*> six(cms.begin() + 6 * (n - 1), cms.begin() + 6 * n);
                r.st.ResetInputCodes(r.st.CurrentInput(), six);
            });
        };
        // The three accepted numbers have the same effect.
        h["RSET"] = [](Run& r) {
            return r.Action(
                {0, 1, 101},
                [&](int) {
                    r.st.ResetSettings();
                    r.fx.releaseLocks = true;
                },
                true);
        };
        h["DB0C"] = [](Run& r) {
            return r.Action(
                {1},
                [&](int) {
                    // No setting changes here; both steps are left to the caller through the
                    // effects.
                    r.fx.releaseLocks = true;
                    r.fx.restart = true;
                },
                true);
        };
        // Acknowledged without changing the state, though the reply can be delayed, unlike the
        // commands from CPTU to UGSV below.
        h["AGIN"] = [](Run& r) { return r.Action({1}, nullptr, true); };
        h["ASNC"] = [](Run& r) { return r.Action({1}, nullptr, true); };
        h["UGRS"] = [](Run& r) {
            return r.Action(
                {0},
                [&](int) {
                    for (auto& channel : r.st.gamma)
                        channel = IdentityGamma();
                },
                true);
        };
        h["CPTU"] = [](Run& r) { return r.Action({0}, nullptr); };
        h["DPIF"] = [](Run& r) { return r.Action({1, 2}, nullptr); };
        h["ITVD"] = [](Run& r) { return r.Action({0}, nullptr); };
        h["RSPW"] = [](Run& r) { return r.Action({1}, nullptr); };
        h["UGSV"] = [](Run& r) { return r.Action({0}, nullptr); };
        for (const char* code : {"UGRR", "UGGR", "UGBR"})
            h[code] = [](Run& r) { return r.GammaRead(); };
        for (const char* code : {"UGRW", "UGGW", "UGBW"})
            h[code] = [](Run& r) { return r.GammaWrite(); };
        for (const char* code : {"UGFR", "UGFG", "UGFB"})
            h[code] = [](Run& r) { return r.GammaPoint(); };
        h["PXCK"] = [](Run& r) { return r.PixelClock(); };
        h["PXSL"] = [](Run& r) { return r.SetOnlyRange(0, 10); };
        // An empty option slot reads 0 and refuses every setting.
        h["OPTS"] = [](Run& r) { return r.st.profile.optionSlot || r.req.query ? r.Plain() : Reply::MakeErr(); };
        h["IDST"] = [](Run& r) { return r.IdSingle(); };
        // Only NP requests get here (the old form's lock is the dispatcher's): acknowledged, nothing changes.
        h["IDLK"] = [](Run& r) { return r.req.query ? Reply::MakeErr() : Reply::MakeOk(r.req.param); };
        return h;
    }();
    return table;
}

} // namespace

// Gives the refusal, or nothing if the request may go on. The order decides which answer wins: a
// wrong interface or a locked control comes before any look at the code, so even POWR is refused
// then.
std::optional<Reply> Commands::Gate(const MonitorState& st, const std::string& code, const ExecContext& ctx) {
    ControlInterface ci = st.switches.controlInterface;
    if ((ci == ControlInterface::Lan && ctx.transport != Transport::Lan) ||
        (ci == ControlInterface::Serial && ctx.transport != Transport::Serial))
        return Reply{Reply::Unselected, {}, {}, -1};
    if (st.switches.controlLocked)
        return Reply{Reply::Locked, {}, {}, -1};
    if (st.profile.deny.count(code))
        return Reply::MakeErr();
    if (st.switches.standbyStrict && st.Get("POWR") == 0 &&
        !Contains(std::begin(kStandbyAnswered), std::end(kStandbyAnswered), code))
        return Reply::MakeErr();
    // During warm-up just the listed codes fail; from warmupUntil on they work again.
    if (ctx.now < st.warmupUntil && st.switches.warmupCodes.count(code))
        return Reply::MakeErr();
    return std::nullopt;
}

// Some codes count as queries although they arrive with a parameter, as UGRR does with its block
// number. A new code of that sort has to be added to this list.
bool Commands::IsQuery(const Request& req) {
    static const char* const kParamQueries[] = {"UGRR", "UGGR", "UGBR", "CPRA", "CPRP", "HWCK", "WBLE", "IDCK"};
    return req.query || Contains(std::begin(kParamQueries), std::end(kParamQueries), req.code);
}

Reply Commands::Execute(MonitorState& st, const Request& req, const ExecContext& ctx, Effects& fx) {
    if (req.malformed || req.code.size() != 4)
        return Reply::MakeErr();
    if (std::optional<Reply> gate = Gate(st, req.code, ctx))
        return *gate;
    Run run(st, req, ctx, fx);
    // The per-input form skips the handlers, so a code's special treatment doesn't apply to it.
    if (req.input != 0)
        return run.PerInputName();
    const auto& handlers = Handlers();
    auto it = handlers.find(req.code);
    return it != handlers.end() ? it->second(run) : run.Plain();
}

// Writes lines such as "G;VOLM=15;MUTE=0" and "I1;BMOD=0;CTMP=13", one for each known input, with
// the global line first if all is set. Geometry and C.M.S. values are left out.
std::vector<std::string> Commands::BackupLines(const MonitorState& st, bool all) {
    std::vector<std::string> lines;
    if (all) {
        std::string line = "G";
        for (const char* code : kBackupGlobals)
            line += std::string(";") + code + "=" + std::to_string(st.Get(code));
        lines.push_back(line);
    }
    for (int input : CommandTable::Inputs()) {
        std::string line = "I" + std::to_string(input);
        for (const char* code : CommandTable::PictureCodes())
            line += std::string(";") + code + "=" + std::to_string(st.Get(code, input));
        lines.push_back(line);
    }
    return lines;
}

// Works in two passes: the whole line is checked before anything is stored, so a refused line
// leaves the state untouched.
bool Commands::RestoreLine(MonitorState& st, const std::string& line) {
    std::vector<std::string> parts = Split(line, ';');
    // 0 stands for the global line; it can't be mistaken for an input, as inputs start at 1.
    int input = 0;
    const std::vector<int>& inputs = CommandTable::Inputs();
    if (parts[0] == "G") {
        input = 0;
    } else if (parts[0].size() > 1 && parts[0][0] == 'I') {
        std::optional<int> n = ParseNumber(parts[0].substr(1));
        if (!n || std::find(inputs.begin(), inputs.end(), *n) == inputs.end())
            return false;
        input = *n;
    } else {
        return false;
    }
    std::vector<std::pair<std::string, int>> settings;
    for (size_t i = 1; i < parts.size(); ++i) {
        size_t eq = parts[i].find('=');
        // Codes have exactly four letters. A part without "=" fails here too, because npos isn't
        // 4.
        if (eq != 4)
            return false;
        std::string code = parts[i].substr(0, 4);
        std::optional<int> value = ParseNumber(parts[i].substr(5));
        const CommandSpec* spec = CommandTable::Find(code);
        bool perInput = spec && (spec->flags & CommandSpec::PerInput);
        bool known = spec || code == "BCLB";
        // The code must fit its line: VOLM in an input line or BMOD in a global one refuses the
        // whole line.
        if (!known || !value || (perInput != (input != 0)) || (spec && (spec->flags & CommandSpec::ReadOnly)))
            return false;
        if (code == "BCLB" ? (*value < 0 || *value > 255) : !st.InRange(code, *value))
            return false;
        // The backlight is cut to this monitor's maximum, so a backup from a model with a higher
        // limit can still be restored.
        settings.emplace_back(code, code == "BCLB" ? std::min(*value, st.profile.bclbMax) : *value);
    }
    // Stored without Couple, so a restored VOLM doesn't alter MUTE. If a code appears twice, the
    // later value stays.
    for (const auto& [code, value] : settings)
        st.Put(code, value, input);
    return true;
}

} // namespace sim
