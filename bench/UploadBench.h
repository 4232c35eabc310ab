#pragma once

// What the upload benchmarks share: the login, how each is repeated, the Upload button's run
// and an `lftp mirror -R` of the same folder beside it.

#include "bench/ExampleSite.h"
#include "publish/UploadSite.h"
#include "testsupport/NetTestKit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::bench {

inline constexpr const char* kUser = "bob";
inline constexpr const char* kPassword = "s3cret";

// Five runs of at least a second each, reported as their median: the servers share the machine
// with everything else.
inline void fiveRuns(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// One object of T for the whole program (a site and a server), made when first asked for.
template <class T>
T& once()
{
    static T instance;
    return instance;
}

// The example site as CREATE writes it in `site`, and a "www" folder (with its "shop") below
// `serverRoot` to send it to.
inline void prepareUpload(const std::filesystem::path& site, const std::filesystem::path& serverRoot)
{
    writeExampleSite(site);
    std::filesystem::create_directories(serverRoot / "www" / "shop");
}

// The Upload button's whole run per iteration; the first failure ends the benchmark.
inline void runUploads(benchmark::State& state, const UploadForm& form, const UploadSteps& steps,
                       std::string_view protocol)
{
    for (auto _ : state) {
        ProgressBar bar;
        const UploadReport report = uploadSite(form, bar, PublishView{}, steps);
        if (!report.successful()) {
            state.SkipWithError(("the " + std::string(protocol) + " upload failed: " + report.notice().text).c_str());
            break;
        }
    }
    countUploadBytes(state, steps.folder);
}

// `lftp` with these arguments (its -e script mirrors `site` into `mirror` on the server) per
// iteration, into a fresh `mirror` each time so that every file is sent. Anonymous logins on
// some servers may write files but not make folders: `makeMirror` makes it beforehand.
inline void runLftpMirrors(benchmark::State& state, const std::filesystem::path& site,
                           const std::filesystem::path& mirror, const std::vector<std::string>& lftp,
                           bool makeMirror = false)
{
    if (!std::filesystem::exists("/usr/bin/lftp")) {
        state.SkipWithError("lftp is not installed");
        return;
    }
    std::vector<std::string> argv = {"/usr/bin/lftp"};
    argv.insert(argv.end(), lftp.begin(), lftp.end());
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(mirror);
        if (makeMirror)
            std::filesystem::create_directories(mirror);
        state.ResumeTiming();
        const auto run = testkit::runProgram(argv, site);
        if (run.exitCode != 0) {
            state.SkipWithError(("lftp failed: " + run.err).c_str());
            break;
        }
    }
    countUploadBytes(state, site);
}

} // namespace velmora::bench
