// Publishing over SFTP to OpenSSH's sshd (the tests' SshdTestServer, key login): the Upload
// button's run with the example site next to `lftp mirror -R` sending the same folder to the
// same server with the same key in the same run. Each runs five times and reports the median.

#ifdef VELMORA_BENCH_NET

#include "bench/ExampleSite.h"
#include "publish/UploadSite.h"
#include "testsupport/SshdTestServer.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using velmora::testkit::ScopedVariable;

constexpr const char* kSftpHost = "sftp.example.test";

// The example site, a key in a home folder of the benchmark's own, sshd with a "www" folder
// (and its "shop") and a known hosts file of the benchmark's own; made once.
struct SftpBench {
    velmora::testkit::TempDir site;
    velmora::testkit::TempDir home;
    ScopedVariable homeVariable{"HOME", home.path().string()};
    ScopedVariable dataVariable{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedVariable agentVariable{"SSH_AUTH_SOCK", std::nullopt};
    velmora::testkit::SshKeyPair key = makeKey(home.path());
    velmora::testkit::SshdTestServer server{velmora::testkit::readFile(key.publicKey)};

    SftpBench()
    {
        velmora::bench::writeExampleSite(site.path());
        fs::create_directories(server.root() / "www" / "shop");
    }
    static velmora::testkit::SshKeyPair makeKey(const fs::path& home)
    {
        fs::create_directories(home / ".ssh");
        return velmora::testkit::makeSshKey(home / ".ssh", "id_ed25519");
    }
    static SftpBench& get()
    {
        static SftpBench bench;
        return bench;
    }
};

// The Upload button's whole run over SFTP: one login, 15 files each through a temporary name,
// size check and replacing rename over the live file (there from the second run on), logout.
void BM_UploadExampleSiteSftp(benchmark::State& state)
{
    SftpBench& bench = SftpBench::get();
    const velmora::UploadForm form{std::string("sftp://") + kSftpHost, bench.server.user(), "",
                                   (bench.server.root() / "www").string(), true};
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

// The whole folder by `lftp -e "mirror -R"` over SFTP (lftp runs OpenSSH's ssh with the same
// key), into a fresh remote folder each time so that every file is sent.
void BM_UploadLftpMirrorSftp(benchmark::State& state)
{
    if (!fs::exists("/usr/bin/lftp") || !fs::exists("/usr/bin/ssh")) {
        state.SkipWithError("lftp or ssh (openssh-client) is not installed");
        return;
    }
    SftpBench& bench = SftpBench::get();
    const fs::path mirror = bench.server.root() / "mirror";
    const std::string script = "set sftp:connect-program 'ssh -a -x -i " + bench.key.privateKey.string() +
                               " -o IdentitiesOnly=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null'; "
                               "set net:max-retries 1; mirror -R --no-perms " +
                               bench.site.path().string() + " " + mirror.string() + "; quit";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(mirror);
        state.ResumeTiming();
        const auto run =
            velmora::testkit::runProgram({"/usr/bin/lftp", "-u", bench.server.user() + ",", "-p",
                                          std::to_string(bench.server.port()), "-e", script, "sftp://127.0.0.1"},
                                         bench.site.path());
        if (run.exitCode != 0) {
            state.SkipWithError(("lftp failed: " + run.err).c_str());
            break;
        }
    }
    velmora::bench::countUploadBytes(state, bench.site.path());
}
BENCHMARK(BM_UploadLftpMirrorSftp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

#endif
