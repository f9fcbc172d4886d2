#pragma once
// Running the game as a separate process in tests: a shell command's status and output, and
// quoting for the paths put into such commands.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace gorvo::testshell {

struct Shell {
    int status = -1;
    std::string output;
};

// Runs a shell command, its stderr with its stdout.
inline Shell shell(const std::string& command) {
    Shell r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace gorvo::testshell
