/*
 * Parses the two line forms of the command protocol into one Request, so that later code can
 * handle both alike. ParseOldForm cuts at fixed positions: four letters of code, then the
 * parameter. ParseNp splits at unescaped commas first and unescapes the value only afterwards,
 * since the reverse order would split inside values. Bad lines are not dropped but come back with
 * malformed set and whatever could be read.
 */
#include "tools/monitor-sim/wire_form.h"

#include <charconv>
#include <cstdio>

namespace sim {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// For these codes a final "+" belongs to the text, so ParseOldForm leaves it in the parameter.
bool IsTextCode(std::string_view code) {
    if (code == "INPE" || code == "TXDP" || code == "CPWA" || code == "CPWP")
        return true;
    return code.size() == 4 && code.substr(0, 2) == "SC" && code[2] == '0' && code[3] >= '1' && code[3] <= '8';
}

std::optional<int> ParseNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Nine digits fit an int, so the conversion below can't overflow. A blank after the minus sign
    // is refused.
    if (!AllDigits(text) || text.size() > 9)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

Request ParseOldForm(std::string_view line) {
    Request r;
    r.form = Form::Old;
    r.line = std::string(line);
    // Must come before the general rules, which would read "IDST001+" as a plain unlocked write of
    // "001".
    if (line == "IDST001+" || line == "IDST???+") {
        r.code = r.name = "IDST";
        r.special = line == "IDST001+" ? Request::CollectSet : Request::CollectGet;
        r.unlocked = true;
        r.query = r.special == Request::CollectGet;
        return r;
    }
    if (line.size() < 4) {
        r.code = r.name = std::string(line);
        r.malformed = true;
        return r;
    }
    r.code = r.name = std::string(line.substr(0, 4));
    std::string_view param = line.substr(4);
    if (param == "????") {
        r.query = true;
    } else if (param == "???+") {
        r.query = true;
        r.unlocked = true;
    } else if (!IsTextCode(r.code) && !param.empty() && param.back() == '+') {
        r.unlocked = true;
        param.remove_suffix(1);
    }
    if (!r.query)
        r.param = std::string(param);
    return r;
}

std::vector<std::string> SplitNpFields(std::string_view line) {
    // Starts with one field, so even an empty line has a fields[0] for ParseNp to read.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The backslash and the character after it are copied as a pair, so "a\,b,c" gives "a\,b"
        // and "c".
        if (c == '\\' && i + 1 < line.size()) {
            fields.back() += c;
            fields.back() += line[++i];
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string EscapeNpValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == ',')
            out += "\\,";
        else
            out += c;
    }
    return out;
}

std::string UnescapeNpValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Only the two escapes that EscapeNpValue writes are undone; a backslash before another
        // character stays.
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == ','))
            out += value[++i];
        else
            out += value[i];
    }
    return out;
}

Request ParseNp(std::string_view line) {
    Request r;
    r.form = Form::Np;
    r.line = std::string(line);
    std::vector<std::string> fields = SplitNpFields(line);
    // The first character of the line is skipped; the rest of the field is the id, or "X" when
    // nothing is left.
    r.npId = fields[0].size() > 1 ? fields[0].substr(1) : "X";
    if (fields.size() < 5) {
        r.malformed = true;
        if (fields.size() > 3)
            r.name = fields[3];
        r.code = r.name.substr(0, 4);
        return r;
    }
    // A sixth field is accepted only as "XX". Parsing goes on regardless, so the request still
    // carries its name and value.
    if (fields.size() > 6 || (fields.size() == 6 && fields[5] != "XX"))
        r.malformed = true;
    r.replyWanted = fields[1] != "0";
    r.name = fields[3];
    r.param = UnescapeNpValue(fields[4]);
    // A remote key returns before code is set, which leaves code empty.
    if (fields[2] == "R" || r.name.empty()) {
        r.remoteKey = true;
        return r;
    }
    r.code = r.name.substr(0, 4);
    if (r.name.size() > 4) {
        std::string_view sel = std::string_view(r.name).substr(4);
        // "CONT*9*" gives code "CONT" and input 9, and "*ALL*" gives -1. At least three characters
        // are needed, so "**" is malformed.
        if (sel.size() >= 3 && sel.front() == '*' && sel.back() == '*') {
            sel = sel.substr(1, sel.size() - 2);
            if (sel == "ALL") {
                r.input = -1;
            } else if (AllDigits(sel) && sel.size() <= 3) {
                // One to three digits can't fail in ParseNumber, so the result is dereferenced
                // unchecked.
                r.input = *ParseNumber(sel);
            } else {
                r.malformed = true;
            }
        } else {
            r.malformed = true;
        }
    }
    r.query = r.param == "?" || r.param == "????";
    if (r.query)
        r.param.clear();
    return r;
}

// The width is a minimum: 1023 prints as "1023", and -5 as "-05".
std::string Printf3(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", value);
    return buf;
}

std::string Printf4(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", value);
    return buf;
}

} // namespace sim
