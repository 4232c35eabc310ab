// velmora-build --upload sftp://... end to end: the host key decides whether the run goes on.
#include "testsupport/SftpTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testkit::ScopedVariable;
using testkit::SftpTestServer;

// The test's home folder is also where the command runs and writes the site.
class SftpCommand : public testkit::SftpTestFixture {
protected:
    // Before each test, the server's disk gets /www and its shop subfolder, which is where --dir
    // points the upload.
    void SetUp() override { fs::create_directories(server_.root() / "www" / "shop"); }
    // Runs velmora-build in the test's home folder. --connect-to routes the fixed
    // sftp.example.test:2222 address to whichever server is passed, so every server is reached
    // under the same host name. The entries in `more` are appended after the fixed flags.
    testkit::RunResult upload(const SftpTestServer& server, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {VELMORA_BUILD_PROGRAM,
                                         "--state",
                                         example(),
                                         "--out",
                                         "site",
                                         "--upload",
                                         "sftp://sftp.example.test:2222",
                                         "--user",
                                         "bob",
                                         "--dir",
                                         "/www",
                                         "--connect-to",
                                         server.connectTo("sftp.example.test", 2222)};
        args.insert(args.end(), more.begin(), more.end());
        return testkit::runProgram(args, home.path());
    }
    static std::string example() { return std::string(VELMORA_SOURCE_DIR) + "/examples/harbor-lane/state.json"; }

    // The command reads its password from this variable, and the value matches the account that
    // the server below is created with.
    ScopedVariable password_{"VELMORA_FTP_PASSWORD", "s3cret"};
    SftpTestServer server_{"bob", "s3cret"};
};

TEST_F(SftpCommand, AnUnknownKeyStopsWithItsFingerprintUntilItIsTrusted)
{
    const std::string fingerprint = server_.hostKey().fingerprint;
    auto r = upload(server_);
    EXPECT_EQ(r.exitCode, 1);
    // The refusal prints the flag together with the server's own fingerprint.
    EXPECT_THAT(r.err, HasSubstr("--trust-host-key " + fingerprint));
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "index.html"));

    // A well-formed fingerprint that is not the server's is refused, and the message quotes the
    // fingerprint that was given.
    r = upload(server_, {"--trust-host-key", "SHA256:AAAH4hdnG+UWZPmiN8K5NeZk/J0FfQou/25Poc1I25c"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("not the SHA256:AAAH4hdnG"));
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "index.html"));

    // Only the server's own fingerprint lets the upload through, and the uploaded index.html must
    // equal the one built locally.
    r = upload(server_, {"--trust-host-key", fingerprint});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Upload Successful"));
    EXPECT_EQ(testkit::readFile(server_.root() / "www" / "index.html"),
              testkit::readFile(home.path() / "site" / "index.html"));

    // Remembered: the next run needs no flag.
    r = upload(server_);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(SftpCommand, AChangedKeyIsRefusedWhateverIsTrusted)
{
    // This first run trusts and remembers the real server's key.
    ASSERT_EQ(upload(server_, {"--trust-host-key", server_.hostKey().fingerprint}).exitCode, 0);
    // A second server with the same account but its own key, reached under the same host name and
    // port, appears to the command as a host whose key has changed.
    SftpTestServer impostor("bob", "s3cret");
    fs::create_directories(impostor.root() / "www");
    // Passing the new server's own fingerprint does not override the key already remembered for
    // that host.
    const auto r = upload(impostor, {"--trust-host-key", impostor.hostKey().fingerprint});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("CHANGED"));
    EXPECT_THAT(r.err, HasSubstr(impostor.hostKey().fingerprint));
    // The error text must not contain the account password.
    EXPECT_THAT(r.err, Not(HasSubstr("s3cret")));
    EXPECT_FALSE(fs::exists(impostor.root() / "www" / "index.html"));
}

TEST_F(SftpCommand, TrustHostKeyTakesOnlyAFingerprintAndOnlyWithUpload)
{
    // A bare hash without the SHA256: prefix, a too-short SHA256 value and an MD5 form are all
    // usage errors with exit code 2.
    for (const char* bad : {"FlzH4hdnG+UWZPmiN8K5NeZk/J0FfQou/25Poc1I25c", "SHA256:short", "MD5:aa:bb"}) {
        const auto r = upload(server_, {"--trust-host-key", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_THAT(r.err, HasSubstr("fingerprint as ssh-keygen -l shows it")) << bad;
    }
    // Used without --upload, the flag is a usage error that prints exactly this message.
    const auto r =
        testkit::runProgram({VELMORA_BUILD_PROGRAM, "--trust-host-key", server_.hostKey().fingerprint}, home.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "velmora-build: --trust-host-key goes with --upload\n");
}

TEST_F(SftpCommand, ATrustedKeyThatCannotBeRememberedStopsTheUpload)
{
    // The data folder is a plain file: known_hosts cannot be written below it.
    testkit::writeFile(home.path() / "data", "not a folder");
    // The key is trusted but cannot be saved, and the command stops instead of uploading.
    const auto r = upload(server_, {"--trust-host-key", server_.hostKey().fingerprint});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("The server's key could not be remembered: cannot "));
    EXPECT_THAT(r.err, HasSubstr("Nothing was sent."));
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "index.html"));
}

TEST_F(SftpCommand, APassphraseProtectedKeyTakesItsPassphraseFromThePasswordFile)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair key = testkit::makeSshKey(keys.path(), "locked", "ed25519", "key phrase");
    testkit::SftpServerOptions options;
    options.authorizedKeys = key.publicKey;
    // The account password differs from the one in the environment, so only the key can log in.
    SftpTestServer server("bob", "the account's password", options);
    fs::create_directories(server.root() / "www" / "shop");
    fs::create_directories(home.path() / ".ssh");
    fs::copy_file(key.privateKey, home.path() / ".ssh" / "id_ed25519");
    // Without the passphrase the locked key cannot be used and the password login fails, so this
    // run exits with 1. The fingerprint is still remembered, because the next run succeeds without
    // the flag.
    ASSERT_EQ(upload(server, {"--trust-host-key", server.hostKey().fingerprint}).exitCode, 1);

    testkit::writeFile(home.path() / "phrase", "key phrase\n");
    fs::permissions(home.path() / "phrase", fs::perms::owner_read | fs::perms::owner_write);
    // The file ends in a newline and the run still succeeds, so the passphrase is read without
    // that newline.
    const auto r = upload(server, {"--password-file", (home.path() / "phrase").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "index.html"),
              testkit::readFile(home.path() / "site" / "index.html"));
}

} // namespace
} // namespace velmora
