// Runs an instrument call on a worker thread while the GUI thread answers every ColorMunki alarm through its
// real OK button, as the operator would.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace calibtest {

struct SeenAlarm {
    QString caption;
    QString text;
    bool hasPicture = false;
    bool topmost = false;
    bool ownerless = false;
};

// Runs work on a worker thread and keeps the GUI thread's events going until it ends; alarms shown meanwhile
// are clicked away with OK and returned.
std::vector<SeenAlarm> RunAnsweringAlarms(const std::function<void()>& work);

} // namespace calibtest
