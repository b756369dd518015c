// Stand-in for the companion server in the main window's tests: writes the arguments it was started with, one a
// line, to "arguments.txt" beside itself, and ends.
#include <climits>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 1;
    }
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/'));
    const std::string path = folder + "/arguments.txt";
    {
        std::ofstream out(path + ".tmp", std::ios::trunc);
        for (int i = 1; i < argc; ++i) {
            out << argv[i] << '\n';
        }
    }
    // The file appears whole.
    return std::rename((path + ".tmp").c_str(), path.c_str()) == 0 ? 0 : 1;
}
