/*
 * Plays the monitor's side of an exchange from memory. Send records the request and moves the next
 * scripted Reply into input_, from which ReadByte takes one event per call. A silence, or an empty
 * queue, counts as a byte wait that ran out: it is recorded and may raise the cancel flag. A reply
 * therefore has to be scripted before its request is sent.
 */
#include "ScriptedTransport.h"

#include <algorithm>

#include "link/common/LinkSettings.h"

namespace linktest {

Reply& Reply::Bytes(const std::string& bytes) {
    for (char c : bytes)
        events.push_back({false, c});
    return *this;
}

Reply& Reply::Silence(int count) {
    for (int i = 0; i < count; ++i)
        events.push_back({true, 0});
    return *this;
}

Reply Lines(std::initializer_list<std::string> lines) {
    Reply reply;
    for (const std::string& line : lines)
        reply.Line(line);
    return reply;
}

namespace {

LinkSettings ScriptSettings() {
    LinkSettings settings;
    settings.waitTimeout = 3;
    return settings;
}

} // namespace

ScriptedTransport::ScriptedTransport() : CLinkTransport(ScriptSettings()) {
    timeoutSeconds = 1;
}

int ScriptedTransport::Send(const char* data, int size) {
    sent.emplace_back(data, static_cast<size_t>(size));
    if (!replies_.empty()) {
        // Appended, not replaced: bytes left unread from an earlier reply are read first, as on an
        // undrained link.
        input_.insert(input_.end(), replies_.front().events.begin(), replies_.front().events.end());
        replies_.pop_front();
    }
    return std::max(size - sendShortBy, 0);
}

bool ScriptedTransport::ReadByte(char& byte, int waitMs) {
    if (!input_.empty() && !input_.front().silence) {
        byte = input_.front().byte;
        input_.pop_front();
        return true;
    }
    if (!input_.empty())
        input_.pop_front();
    silentWaits.push_back(waitMs);
    if (cancelAfter_ >= 0 && static_cast<int>(silentWaits.size()) >= cancelAfter_) {
        cancelValue_ = 1;
        cancelFlag = &cancelValue_;
    }
    return false;
}

int ScriptedTransport::SilentWaits(int waitMs) const {
    return static_cast<int>(std::count(silentWaits.begin(), silentWaits.end(), waitMs));
}

} // namespace linktest
