// Publishing over explicit FTPS: the Upload button's run with the example site to the tests'
// local FTPS servers (vsftpd and proftpd, each in its stock TLS configuration), next to
// `lftp mirror -R` sending the same folder to the same server over the same protocol in the
// same run. Each runs five times and reports the median. SFTP is measured in
// SftpUploadBench.cpp.

#ifdef VELMORA_BENCH_NET

#include "bench/UploadBench.h"
#include "testsupport/SftpTestServer.h" // ScopedVariable

#include <benchmark/benchmark.h>

namespace {

using velmora::testkit::FtpsServerKind;

constexpr const char* kFtpsHost = "ftps.example.test";

// The example site and an FTPS server reached over TLS only, its CA trusted through
// VELMORA_CA_FILE (vsftpd logs anonymous users in, proftpd one user).
struct FtpsBench {
    velmora::testkit::TempDir site;
    velmora::testkit::FtpsTestServer server;
    velmora::testkit::ScopedVariable caFile{"VELMORA_CA_FILE", server.caFile().string()};

    explicit FtpsBench(FtpsServerKind kind) : server(kind)
    {
        velmora::bench::prepareUpload(site.path(), server.root());
    }
    // One of each server, made when first asked for.
    static FtpsBench& get(FtpsServerKind kind)
    {
        if (kind == FtpsServerKind::Proftpd) {
            static FtpsBench proftpd(kind);
            return proftpd;
        }
        static FtpsBench vsftpd(kind);
        return vsftpd;
    }
};

// The Upload button's whole run over FTPS: one TLS login, 15 files each through a temporary
// name, size check and rename, one logout. The servers run unprivileged, so the folder is named
// from the login folder.
void BM_UploadExampleSiteFtps(benchmark::State& state, FtpsServerKind kind)
{
    FtpsBench& bench = FtpsBench::get(kind);
    velmora::UploadSteps steps;
    steps.folder = bench.site.path();
    steps.network.addConnectTo(bench.server.connectTo(kFtpsHost));
    velmora::bench::runUploads(state,
                               {"ftps://" + std::string(kFtpsHost) + ":" + std::to_string(bench.server.port()),
                                bench.server.user(), bench.server.password(), "www", true},
                               steps, "FTPS");
}

// The same folder by `lftp mirror -R` over explicit FTPS (AUTH TLS, protected data, the same
// CA; the certificate names ftps.example.test, lftp connects to 127.0.0.1). Anonymous logins
// on the test's vsftpd may write files but not make folders.
void BM_UploadLftpMirrorFtps(benchmark::State& state, FtpsServerKind kind)
{
    FtpsBench& bench = FtpsBench::get(kind);
    const std::string script = "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file " +
                               bench.server.caFile().string() +
                               "; set ssl:check-hostname no; set net:max-retries 1; mirror -R --no-perms " +
                               bench.site.path().string() + " mirror; quit";
    const std::string login =
        bench.server.user().empty() ? "anonymous," : bench.server.user() + "," + bench.server.password();
    velmora::bench::runLftpMirrors(state, bench.site.path(), bench.server.root() / "mirror",
                                   {"-u", login, "-p", std::to_string(bench.server.port()), "-e", script, "127.0.0.1"},
                                   true);
}

BENCHMARK_CAPTURE(BM_UploadExampleSiteFtps, vsftpd, FtpsServerKind::Vsftpd)->Apply(velmora::bench::fiveRuns);
BENCHMARK_CAPTURE(BM_UploadLftpMirrorFtps, vsftpd, FtpsServerKind::Vsftpd)->Apply(velmora::bench::fiveRuns);
BENCHMARK_CAPTURE(BM_UploadExampleSiteFtps, proftpd, FtpsServerKind::Proftpd)->Apply(velmora::bench::fiveRuns);
BENCHMARK_CAPTURE(BM_UploadLftpMirrorFtps, proftpd, FtpsServerKind::Proftpd)->Apply(velmora::bench::fiveRuns);

} // namespace

#endif
