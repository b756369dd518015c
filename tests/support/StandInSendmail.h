#pragma once
// A stand-in for the system's sendmail program: a small script in a test's folder that records its arguments
// (one a line) and the message it reads, then ends with a chosen exit code. The mail tests point
// $STELL_SENDMAIL at it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace stelltest {

class StandInSendmail {
public:
    enum class Behaviour {
        Records,      // reads and records the message, then ends with the exit code
        ReadsNothing, // ends at once with the exit code without reading its input
        Hangs,        // never ends by itself
    };

    StandInSendmail(const std::string& folder, int exitCode = 0, Behaviour behaviour = Behaviour::Records)
        : path_(folder + "/sendmail") {
        std::ofstream script(path_, std::ios::trunc);
        script << "#!/bin/sh\n";
        switch (behaviour) {
        case Behaviour::Records:
            script << "printf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.message\"\n";
            break;
        case Behaviour::ReadsNothing:
            break;
        case Behaviour::Hangs:
            script << "exec sleep 60\n";
            break;
        }
        script << "exit " << exitCode << "\n";
        script.close();
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }

    const std::string& Path() const { return path_; }
    bool Ran() const { return std::filesystem::exists(path_ + ".args"); }
    // The arguments it was given, one a line.
    std::string Arguments() const { return Read(path_ + ".args"); }
    // The message it read.
    std::string Message() const { return Read(path_ + ".message"); }

private:
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::string path_;
};

} // namespace stelltest
