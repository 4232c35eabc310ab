// Publishing: the upload of the example site to a local FTP server, next to curl and lftp
// sending the same files to the same server in the same run, and one promotion run against a
// local web server that answers at once. Each runs five times and reports the median, since the
// servers share the machine with everything else.

#ifdef VELMORA_BENCH_NET

#include "bench/UploadBench.h"
#include "publish/PromoteSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using velmora::bench::kPassword;
using velmora::bench::kUser;

constexpr const char* kFtpHost = "ftp.example.test";

// The example site and an FTP server to send it to.
struct UploadBench {
    velmora::testkit::TempDir site;
    velmora::testkit::FtpTestServer server{kUser, kPassword};

    UploadBench() { velmora::bench::prepareUpload(site.path(), server.root()); }
    std::string url(std::string_view path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" + std::string(path);
    }
};

// The Upload button's whole run: one login, 15 files in active mode, one logout.
void BM_UploadExampleSite(benchmark::State& state)
{
    UploadBench& bench = velmora::bench::once<UploadBench>();
    velmora::UploadSteps steps;
    steps.folder = bench.site.path();
    steps.network.addConnectTo(bench.server.connectTo(kFtpHost));
    velmora::bench::runUploads(state, {kFtpHost, kUser, kPassword, "/www", true}, steps, "FTP");
}
BENCHMARK(BM_UploadExampleSite)->Apply(velmora::bench::fiveRuns);

// The same 15 files, one `curl -T` (active mode) per file.
void BM_UploadCurlPerFile(benchmark::State& state)
{
    UploadBench& bench = velmora::bench::once<UploadBench>();
    const std::string login = std::string(kUser) + ":" + kPassword;
    for (auto _ : state) {
        for (const velmora::UploadEntry& entry : velmora::uploadList) {
            // The list names the optional pictures too (Set A's company.gif); the upload skips
            // those the site has not got, and so does this.
            if (!std::filesystem::exists(bench.site.path() / entry.local))
                continue;
            const std::string remote = "www" + std::string(entry.remoteSuffix);
            const auto run =
                velmora::testkit::runProgram({"/usr/bin/curl", "-sS", "--ftp-port", "-", "-u", login, "-T",
                                              (bench.site.path() / entry.local).string(), bench.url(remote)},
                                             bench.site.path());
            if (run.exitCode != 0)
                state.SkipWithError(("curl failed: " + run.err).c_str());
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadCurlPerFile)->Apply(velmora::bench::fiveRuns);

// The whole folder by `lftp -e "mirror -R"` (active mode), into a fresh remote folder each
// time so that every file is sent.
void BM_UploadLftpMirror(benchmark::State& state)
{
    UploadBench& bench = velmora::bench::once<UploadBench>();
    const std::string script = "set ftp:passive-mode off; set net:max-retries 1; mirror -R --no-perms " +
                               bench.site.path().string() + " /mirror; quit";
    velmora::bench::runLftpMirrors(state, bench.site.path(), bench.server.root() / "mirror",
                                   {"-u", std::string(kUser) + "," + kPassword, "-p",
                                    std::to_string(bench.server.port()), "-e", script, "127.0.0.1"});
}
BENCHMARK(BM_UploadLftpMirror)->Apply(velmora::bench::fiveRuns);

// One submission, 17 posts, against a web server that answers every post at once.
void BM_PromotionRun(benchmark::State& state)
{
    velmora::testkit::HttpTestServer server([](const velmora::testkit::RecordedRequest&) {
        return velmora::testkit::Answer::reply(velmora::testkit::httpReply(200, "OK", ""));
    });
    velmora::testkit::TempDir work;
    velmora::PromoteSteps steps;
    steps.workFolder = work.path();
    steps.network.addConnectTo(":80:127.0.0.1:" + std::to_string(server.port()));
    const velmora::PromotionForm form = velmora::initialPromotionForm();
    for (auto _ : state) {
        velmora::ProgressBar bar;
        velmora::promoteSite(form, bar, velmora::PublishView{}, steps);
    }
    state.counters["posts"] =
        benchmark::Counter(17.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PromotionRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

#endif
