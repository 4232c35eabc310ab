// Publishing over explicit FTPS: the Upload button's run with the example site to the tests'
// local FTPS server (vsftpd), next to `lftp mirror -R` sending the same folder to the same
// server over the same protocol in the same run. Each runs five times and reports the median.
// SFTP is measured in SftpUploadBench.cpp.

#ifdef VELMORA_BENCH_NET

#include "bench/ExampleSite.h"
#include "net/InternetLink.h"
#include "publish/UploadSite.h"
#include "testsupport/NetTestKit.h"
#include "testsupport/SftpTestServer.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// The example site and an FTPS server that anonymous logins reach over TLS only, its CA trusted
// through VELMORA_CA_FILE; made once.
struct FtpsBench {
    velmora::testkit::TempDir site;
    velmora::testkit::FtpsTestServer server;
    velmora::testkit::ScopedVariable caFile{"VELMORA_CA_FILE", server.caFile().string()};

    FtpsBench()
    {
        velmora::bench::writeExampleSite(site.path());
        fs::create_directories(server.root() / "www" / "shop");
    }
    static FtpsBench& get()
    {
        static FtpsBench bench;
        return bench;
    }
};

// The Upload button's whole run over FTPS: one TLS login, 15 files each through a temporary
// name, size check and rename, one logout. vsftpd runs unprivileged, so the folder is named
// from the login folder.
void BM_UploadExampleSiteFtps(benchmark::State& state)
{
    FtpsBench& bench = FtpsBench::get();
    const velmora::UploadForm form{"ftps://ftps.example.test:" + std::to_string(bench.server.port()), "", "", "www",
                                   true};
    velmora::UploadSteps steps;
    steps.folder = bench.site.path();
    steps.network.addConnectTo(bench.server.connectTo("ftps.example.test"));
    for (auto _ : state) {
        velmora::ProgressBar bar;
        const velmora::UploadReport report = velmora::uploadSite(form, bar, velmora::PublishView{}, steps);
        if (!report.successful()) {
            state.SkipWithError(("the FTPS upload failed: " + report.notice().text).c_str());
            break;
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadExampleSiteFtps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same folder by `lftp mirror -R` over explicit FTPS (AUTH TLS, protected data, the same
// CA; the certificate names ftps.example.test, lftp connects to 127.0.0.1), into a fresh folder
// each time.
void BM_UploadLftpMirrorFtps(benchmark::State& state)
{
    if (!fs::exists("/usr/bin/lftp")) {
        state.SkipWithError("lftp is not installed");
        return;
    }
    FtpsBench& bench = FtpsBench::get();
    const fs::path mirror = bench.server.root() / "mirror";
    const std::string script = "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file " +
                               bench.server.caFile().string() +
                               "; set ssl:check-hostname no; set net:max-retries 1; mirror -R --no-perms " +
                               bench.site.path().string() + " mirror; quit";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(mirror);
        // Anonymous logins on the test's vsftpd may write files but not make folders.
        fs::create_directories(mirror);
        state.ResumeTiming();
        const auto run = velmora::testkit::runProgram(
            {"/usr/bin/lftp", "-u", "anonymous,", "-p", std::to_string(bench.server.port()), "-e", script, "127.0.0.1"},
            bench.site.path());
        if (run.exitCode != 0) {
            state.SkipWithError(("lftp failed: " + run.err).c_str());
            break;
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadLftpMirrorFtps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

#endif
