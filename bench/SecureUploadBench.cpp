// Publishing over SFTP: the Upload button's run with the example site to the tests' local SFTP
// server, next to `lftp mirror -R` sending the same folder to the same server over SFTP in the
// same run. Each runs five times and reports the median.

#ifdef VELMORA_BENCH_NET

#include "bench/ExampleSite.h"
#include "net/InternetLink.h"
#include "publish/UploadSite.h"
#include "testsupport/SftpTestServer.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using velmora::testkit::SftpTestServer;

constexpr const char* kSftpHost = "sftp.example.test";
constexpr const char* kUser = "bob";
constexpr const char* kPassword = "s3cret";

// The example site as CREATE writes it, an SFTP server with a "www" folder (and its "shop") and
// a known hosts file of the benchmark's own; made once.
struct SftpBench {
    velmora::testkit::TempDir site;
    velmora::testkit::TempDir data;
    velmora::testkit::ScopedVariable dataHome{"XDG_DATA_HOME", data.path().string()};
    SftpTestServer server{kUser, kPassword};

    SftpBench()
    {
        velmora::bench::writeExampleSite(site.path());
        fs::create_directories(server.root() / "www" / "shop");
    }
    static SftpBench& get()
    {
        static SftpBench bench;
        return bench;
    }
};

// The Upload button's whole run over SFTP: one login, 15 files each through a temporary name,
// size check and rename over the live file (which is there from the second run on), one logout.
void BM_UploadExampleSiteSftp(benchmark::State& state)
{
    SftpBench& bench = SftpBench::get();
    const velmora::net::Settings saved = velmora::net::settings();
    velmora::net::settings().addConnectTo(bench.server.connectTo(kSftpHost));
    const velmora::UploadForm form{std::string("sftp://") + kSftpHost, kUser, kPassword, "/www", true};
    velmora::UploadSteps steps;
    steps.folder = bench.site.path();
    steps.trustedHostKey = bench.server.hostKey().fingerprint;
    for (auto _ : state) {
        velmora::ProgressBar bar;
        const velmora::UploadReport report = velmora::uploadSite(form, bar, velmora::PublishView{}, steps);
        if (!report.successful()) {
            state.SkipWithError(("the SFTP upload failed: " + report.notice().text).c_str());
            break;
        }
    }
    velmora::net::settings() = saved;
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadExampleSiteSftp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole folder by `lftp -e "mirror -R"` over SFTP (lftp runs OpenSSH's ssh), into a fresh
// remote folder each time so that every file is sent.
void BM_UploadLftpMirrorSftp(benchmark::State& state)
{
    if (!fs::exists("/usr/bin/lftp") || !fs::exists("/usr/bin/ssh")) {
        state.SkipWithError("lftp or ssh (openssh-client) is not installed");
        return;
    }
    SftpBench& bench = SftpBench::get();
    const fs::path mirror = bench.server.root() / "mirror";
    const std::string script =
        "set sftp:connect-program 'ssh -a -x -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null'; "
        "set net:max-retries 1; mirror -R --no-perms " + bench.site.path().string() + " /mirror; quit";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(mirror);
        state.ResumeTiming();
        const auto run = velmora::testkit::runProgram(
            {"/usr/bin/lftp", "-u", std::string(kUser) + "," + kPassword, "-p", std::to_string(bench.server.port()),
             "-e", script, "sftp://127.0.0.1"},
            bench.site.path());
        if (run.exitCode != 0)
            state.SkipWithError(("lftp failed: " + run.err).c_str());
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadLftpMirrorSftp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

#endif
