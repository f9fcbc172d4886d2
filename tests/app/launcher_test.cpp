// The launcher, ./gorvo, in a copy of the project whose build tools and game are stand-ins that
// talk on both streams: what the launcher and the build say goes to standard error, so that
// `./gorvo --dump-prefs > file` holds only what the game printed.
#include "tests/support/files.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

void writeScript(const fs::path& p, const std::string& text) {
    std::ofstream(p) << "#!/usr/bin/env bash\n" << text;
    fs::permissions(p, fs::perms::owner_all);
}

TEST(Launcher, OnlyTheGameWritesToStandardOutput) {
    gorvo::testsupport::ScratchFolder scratch{"launcher"};
    const fs::path& root = scratch.path;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "build/default");
    fs::copy_file(fs::path(GORVO_SOURCE_DIR) / "gorvo", root / "gorvo");
    // Every package is there; the build tools chatter on standard output as ninja does.
    writeScript(root / "bin/dpkg-query", "echo 'install ok installed'\n");
    writeScript(root / "bin/cmake", "echo '[0/2] Re-checking globbed directories...'\n"
                                    "echo 'ninja: no work to do.'\n"
                                    "echo 'a cmake warning' >&2\n");
    std::ofstream(root / "build/default/build.ninja") << "";
    std::ofstream(root / "build/default/CMakeCache.txt") << "GORVO_WERROR:BOOL=OFF\n";
    writeScript(root / "build/default/gorvo-game", "echo \"game: $*\"\necho 'game warning' >&2\n");

    std::string command = "cd '" + root.string() + "' && env PATH='" + (root / "bin").string() +
                          ":/usr/bin:/bin' GORVO_WERROR=OFF ./gorvo --dump-prefs 2>'" +
                          (root / "err.txt").string() + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    std::ifstream errFile(root / "err.txt");
    std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_EQ(out, "game: --dump-prefs\n");
    EXPECT_NE(err.find("ninja: no work to do."), std::string::npos) << err;
    EXPECT_NE(err.find("gorvo: building"), std::string::npos) << err;
    EXPECT_NE(err.find("game warning"), std::string::npos) << err;
}

} // namespace
