// What a settings screen costs: one slider moved and saved, and a burst of saves as a player drags
// it. Goals: a median of at most 0.2 ms per save and 5 ms per burst of 30.
#include "engine/platform/prefs_store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A store on a real file in its own temp directory, holding as many keys as the game keeps, so a
// save writes into a realistically sized table.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "gorvo-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        store_ = gorvo::PrefsStore::open(dir_ / "prefs.db");
        for (int i = 0; i < 60; ++i) store_->setFloat("setting." + std::to_string(i), 0.5f);
        store_->save();
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    gorvo::PrefsStore& operator*() { return *store_; }
    bool persistent() const { return store_->persistent(); }

private:
    fs::path dir_;
    std::unique_ptr<gorvo::PrefsStore> store_;
};

void BM_SaveOneChangedKey(benchmark::State& state) {
    BenchStore store;
    if (!store.persistent()) {
        state.SkipWithError("the store could not open a file");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        (*store).setInt("volume", ++value);
        (*store).save();
    }
}
BENCHMARK(BM_SaveOneChangedKey)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_BurstOf30SetAndSave(benchmark::State& state) {
    BenchStore store;
    if (!store.persistent()) {
        state.SkipWithError("the store could not open a file");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            (*store).setInt("volume", ++value);
            (*store).save();
        }
    }
}
BENCHMARK(BM_BurstOf30SetAndSave)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
