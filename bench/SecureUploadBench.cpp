// Publishing over SFTP and over explicit FTPS: the Upload button's run with the example site to
// the tests' local SFTP server (asyncssh) and FTPS server (vsftpd), each next to `lftp mirror -R`
// sending the same folder to the same server over the same protocol in the same run. Each runs
// five times and reports the median.

#ifdef VELMORA_BENCH_NET

#include "bench/ExampleSite.h"
#include "net/InternetLink.h"
#include "publish/UploadSite.h"
#include "testsupport/NetTestKit.h"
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
    const velmora::UploadForm form{std::string("sftp://") + kSftpHost, kUser, kPassword, "/www", true};
    velmora::UploadSteps steps;
    steps.folder = bench.site.path();
    steps.network.addConnectTo(bench.server.connectTo(kSftpHost));
    steps.trustedHostKey = bench.server.hostKey().fingerprint;
    for (auto _ : state) {
        velmora::ProgressBar bar;
        const velmora::UploadReport report = velmora::uploadSite(form, bar, velmora::PublishView{}, steps);
        if (!report.successful()) {
            state.SkipWithError(("the SFTP upload failed: " + report.notice().text).c_str());
            break;
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadExampleSiteSftp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
        "set net:max-retries 1; mirror -R --no-perms " +
        bench.site.path().string() + " /mirror; quit";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(mirror);
        state.ResumeTiming();
        const auto run =
            velmora::testkit::runProgram({"/usr/bin/lftp", "-u", std::string(kUser) + "," + kPassword, "-p",
                                          std::to_string(bench.server.port()), "-e", script, "sftp://127.0.0.1"},
                                         bench.site.path());
        if (run.exitCode != 0)
            state.SkipWithError(("lftp failed: " + run.err).c_str());
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadLftpMirrorSftp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The example site and an FTPS server that anonymous logins reach over TLS only, its CA trusted
// through VELMORA_CA_FILE; made once per server (vsftpd logs anonymous users in, proftpd one user).
struct FtpsBench {
    velmora::testkit::TempDir site;
    velmora::testkit::FtpsTestServer server;
    velmora::testkit::ScopedVariable caFile{"VELMORA_CA_FILE", server.caFile().string()};

    explicit FtpsBench(velmora::testkit::FtpsServerKind kind) : server(kind)
    {
        velmora::bench::writeExampleSite(site.path());
        fs::create_directories(server.root() / "www" / "shop");
    }
    // One of each server, each in its stock TLS configuration (session reuse required).
    static FtpsBench& get(velmora::testkit::FtpsServerKind kind)
    {
        if (kind == velmora::testkit::FtpsServerKind::Proftpd) {
            static FtpsBench proftpd(kind);
            return proftpd;
        }
        static FtpsBench vsftpd(kind);
        return vsftpd;
    }
};

// Milliseconds of real time, at least a second of runs, five times; the median counts.
void fiveMedians(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The Upload button's whole run over FTPS: one TLS login, 15 files each through a temporary
// name, size check and rename, one logout. The servers run unprivileged, so the folder is named
// from the login folder.
void BM_UploadExampleSiteFtps(benchmark::State& state, velmora::testkit::FtpsServerKind kind)
{
    FtpsBench& bench = FtpsBench::get(kind);
    const velmora::UploadForm form{"ftps://ftps.example.test:" + std::to_string(bench.server.port()),
                                   bench.server.user(), bench.server.password(), "www", true};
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
BENCHMARK_CAPTURE(BM_UploadExampleSiteFtps, vsftpd, velmora::testkit::FtpsServerKind::Vsftpd)->Apply(fiveMedians);

// The same folder by `lftp mirror -R` over explicit FTPS (AUTH TLS, protected data, the same
// CA; the certificate names ftps.example.test, lftp connects to 127.0.0.1), into a fresh folder
// each time.
void BM_UploadLftpMirrorFtps(benchmark::State& state, velmora::testkit::FtpsServerKind kind)
{
    if (!fs::exists("/usr/bin/lftp")) {
        state.SkipWithError("lftp is not installed");
        return;
    }
    FtpsBench& bench = FtpsBench::get(kind);
    const fs::path mirror = bench.server.root() / "mirror";
    const std::string script = "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file " +
                               bench.server.caFile().string() +
                               "; set ssl:check-hostname no; set net:max-retries 1; mirror -R --no-perms " +
                               bench.site.path().string() + " mirror; quit";
    const std::string login =
        bench.server.user().empty() ? "anonymous," : bench.server.user() + "," + bench.server.password();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(mirror);
        // Anonymous logins on the test's vsftpd may write files but not make folders.
        fs::create_directories(mirror);
        state.ResumeTiming();
        const auto run = velmora::testkit::runProgram(
            {"/usr/bin/lftp", "-u", login, "-p", std::to_string(bench.server.port()), "-e", script, "127.0.0.1"},
            bench.site.path());
        if (run.exitCode != 0) {
            state.SkipWithError(("lftp failed: " + run.err).c_str());
            break;
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK_CAPTURE(BM_UploadLftpMirrorFtps, vsftpd, velmora::testkit::FtpsServerKind::Vsftpd)->Apply(fiveMedians);
BENCHMARK_CAPTURE(BM_UploadExampleSiteFtps, proftpd, velmora::testkit::FtpsServerKind::Proftpd)->Apply(fiveMedians);
BENCHMARK_CAPTURE(BM_UploadLftpMirrorFtps, proftpd, velmora::testkit::FtpsServerKind::Proftpd)->Apply(fiveMedians);

} // namespace

#endif
