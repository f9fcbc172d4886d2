#pragma once
// What the game's test fixtures share: the warnings the engine logs while a test runs (Info left
// out), and a trace file of the test's own in the temporary folder, named after the test, with a
// reader for its events. A fixture keeps its own store and runtime (their order is its own) and
// calls startTest from its SetUp and endTest from its TearDown.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace gorvo::gametest {

struct GameFixture : ::testing::Test {
    std::vector<std::string> warnings;
    testsupport::LogCapture logCapture;
    std::filesystem::path traceFile;

    // Collects the warnings from now on and names the trace file "gorvo-PREFIX-PID-TEST.jsonl".
    void startTest(const char* prefix) {
        resetLogOnce();
        logCapture.start(warnings, testsupport::LogCapture::Keep::WarningsAndErrors);
        traceFile = testsupport::testPath(prefix, ".jsonl");
    }
    // The log as it was before the test; the runtime's trace closed and its file gone.
    void endTest(Runtime& rt) {
        logCapture.stop();
        rt.trace().close();
        std::filesystem::remove(traceFile);
    }

    // The trace's events of one kind (all of them with an empty kind), in order.
    std::vector<nlohmann::json> events(const std::string& kind = "") const {
        std::fflush(nullptr);
        return testsupport::traceEvents(traceFile, kind, true);
    }
};

} // namespace gorvo::gametest
