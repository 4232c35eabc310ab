/*
 * Tests how server host keys are handled: where the known-hosts file lives, how a key blob is
 * fingerprinted and appended to that file in OpenSSH form, and how judgeHostKey decides a verdict.
 * judgeHostKey takes a match result, a trusted fingerprint and an optional question callback, and
 * returns accept, remember and a reason. keyBlob recovers raw key bytes from a generated public
 * key file, so the blob-taking functions get real keys. ssh-keygen itself then reads the written
 * file to check it.
 */
#include "net/HostKeys.h"
#include "testsupport/SftpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testkit::ScopedVariable;

// The key blob of an OpenSSH public key file: the base64 of its second field, decoded.
std::string keyBlob(const fs::path& publicKey)
{
    // The file holds "type base64 comment", so the base64 field lies between the first and second
    // blank; with no second blank, substr simply takes the rest of the line.
    const std::string line = testkit::readFile(publicKey);
    const std::size_t start = line.find(' ') + 1;
    const std::string text = line.substr(start, line.find(' ', start) - start);
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string blob;
    unsigned bits = 0;
    int count = 0;
    // Each character adds 6 bits, and whenever 8 or more are pending the top 8 leave as one byte.
    // Four characters thus give three bytes, the pending count running 6, 12 to 4, 10 to 2, 8 to
    // 0. A padding '=' ends the field.
    for (const char c : text) {
        if (c == '=')
            break;
        // Only the lowest pending bits are ever read, at most 13 of them, so bits shifted past the
        // top of the unsigned value do no harm.
        bits = (bits << 6) | static_cast<unsigned>(digits.find(c));
        if ((count += 6) >= 8) {
            count -= 8;
            blob += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return blob;
}

// An absolute XDG_DATA_HOME wins; when it is absent, empty or relative it is ignored and the file
// goes under HOME's .local/share.
TEST(KnownHostsFile, FollowsXdgDataHomeElseTheHomeFolder)
{
    const ScopedVariable home("HOME", "/home/ann");
    {
        const ScopedVariable data("XDG_DATA_HOME", "/data/ann");
        EXPECT_EQ(knownHostsFile(), fs::path("/data/ann/velmora/known_hosts"));
    }
    for (const std::optional<std::string>& unusable :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/share")}) {
        const ScopedVariable data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(knownHostsFile(), fs::path("/home/ann/.local/share/velmora/known_hosts"));
    }
}

TEST(HostKeyFile, FingerprintAndRememberedLineAreOpenSsh)
{
    testkit::TempDir dir;
    const testkit::SshKeyPair key = testkit::makeSshKey(dir.path(), "server");
    const std::string blob = keyBlob(key.publicKey);
    // The test kit's fingerprint for the generated key is what sha256Fingerprint must reproduce
    // from the decoded blob.
    EXPECT_EQ(sha256Fingerprint(blob), key.fingerprint);

    // The folder does not exist yet: it is made, private.
    const fs::path file = dir.path() / "data" / "velmora" / "known_hosts";
    // Port 22 is written under the bare host name and any other port as [host]:port, which is how
    // the loop below looks each one up.
    rememberHostKey(file, "sftp.example.test", 22, blob);
    rememberHostKey(file, "sftp.example.test", 2222, blob);
    // An IPv6 address, as typed in brackets or bare: bracketed once, as OpenSSH files it.
    rememberHostKey(file, "[::1]", 2222, blob);
    rememberHostKey(file, "::1", 2200, blob);
    // The permissions are masked to the permission bits: the made folder is owner rwx only, and
    // the file owner read and write only.
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // ssh-keygen finds both, each under its own name, with the same key.
    for (const char* name : {"sftp.example.test", "[sftp.example.test]:2222", "[::1]:2222", "[::1]:2200"}) {
        const testkit::RunResult found =
            testkit::runProgram({"/usr/bin/ssh-keygen", "-l", "-F", name, "-f", file.string()}, dir.path());
        EXPECT_EQ(found.exitCode, 0) << name << found.err;
        EXPECT_THAT(found.out, HasSubstr(key.fingerprint)) << name;
    }
    // A port that was never remembered is not found, so ssh-keygen -F exits non-zero.
    const testkit::RunResult other =
        testkit::runProgram({"/usr/bin/ssh-keygen", "-F", "[sftp.example.test]:2022", "-f", file.string()}, dir.path());
    EXPECT_NE(other.exitCode, 0);
}

TEST(HostKeyFile, BadKeyOrUnwritableFileIsAnError)
{
    testkit::TempDir dir;
    // Blobs that are not a well-formed key are refused before anything is written: "ab" is too
    // short for the four-byte length that opens a key blob, and the next one names a five-byte
    // type holding a blank.
    EXPECT_THROW(rememberHostKey(dir.path() / "known_hosts", "h.test", 22, "ab"), std::runtime_error);
    EXPECT_THROW(rememberHostKey(dir.path() / "known_hosts", "h.test", 22, std::string("\0\0\0\x05ss h-", 9)),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir.path() / "known_hosts"));
    // A plain file where the folder should be means the folder cannot be made, so even this
    // well-formed blob fails.
    testkit::writeFile(dir.path() / "plain", "x");
    EXPECT_THROW(rememberHostKey(dir.path() / "plain" / "known_hosts", "h.test", 22, std::string("\0\0\0\x03ssh", 7)),
                 std::runtime_error);
}

TEST(JudgeHostKey, KnownGoesOnChangedIsRefusedUnknownNeedsTrust)
{
    const std::string fingerprint = "SHA256:FlzH4hdnG+UWZPmiN8K5NeZk/J0FfQou/25Poc1I25c";
    int asked = 0;
    std::string question;
    // Builds an ask callback that always gives `answer`, counting calls and keeping the last
    // question so each row can check whether and how it asked.
    const auto answering = [&](bool answer) {
        return [&asked, &question, answer](const std::string& text) {
            ++asked;
            question = text;
            return answer;
        };
    };
    // One row: the match, the trusted fingerprint, the callback's answer, the expected verdict,
    // and substrings its reason must hold.
    struct Case {
        const char* name;
        HostKeyMatch match;
        std::string trusted;
        int answer; // -1: nobody to ask
        bool accept, remember;
        std::vector<std::string> reasonHas;
    };
    const std::vector<Case> cases = {
        {"known", HostKeyMatch::Known, "", -1, true, false, {}},
        {"known with a trust given", HostKeyMatch::Known, "SHA256:other", -1, true, false, {}},
        {"changed",
         HostKeyMatch::Changed,
         "",
         1,
         false,
         false,
         {"CHANGED", fingerprint, "ssh-keygen -R", "[h.test]:2222"}},
        {"changed, even when trusted", HostKeyMatch::Changed, fingerprint, 1, false, false, {"CHANGED"}},
        {"unknown headless",
         HostKeyMatch::Unknown,
         "",
         -1,
         false,
         false,
         {"not known", "--trust-host-key " + fingerprint, "h.test:2222"}},
        {"unknown, trusted", HostKeyMatch::Unknown, fingerprint, -1, true, true, {}},
        {"unknown, trusted without prefix and with padding",
         HostKeyMatch::Unknown,
         fingerprint.substr(7) + "=",
         -1,
         true,
         true,
         {}},
        {"unknown, another key trusted",
         HostKeyMatch::Unknown,
         "SHA256:AAAA",
         -1,
         false,
         false,
         {fingerprint, "SHA256:AAAA"}},
        {"unknown, Yes", HostKeyMatch::Unknown, "", 1, true, true, {}},
        {"unknown, No", HostKeyMatch::Unknown, "", 0, false, false, {"not trusted", fingerprint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        // No ask callback is set unless the row has an answer, which is how a run with nobody to
        // ask is modelled.
        HostKeyTrust trust{"/k/known_hosts", c.trusted, {}};
        if (c.answer >= 0)
            trust.ask = answering(c.answer == 1);
        const HostKeyVerdict verdict = judgeHostKey(c.match, "h.test", 2222, fingerprint, trust);
        EXPECT_EQ(verdict.accept, c.accept);
        EXPECT_EQ(verdict.remember, c.remember);
        // A reason is given exactly when the key is refused.
        EXPECT_EQ(verdict.reason.empty(), c.accept);
        for (const std::string& part : c.reasonHas)
            EXPECT_THAT(verdict.reason, HasSubstr(part));
        // Only an unknown key without a trusted fingerprint is asked about.
        const bool shouldAsk = c.match == HostKeyMatch::Unknown && c.trusted.empty() && c.answer >= 0;
        EXPECT_EQ(asked, shouldAsk ? 1 : 0);
        if (shouldAsk) {
            // The fingerprint stands on a line of its own, ended by CR LF on both sides.
            EXPECT_THAT(question, HasSubstr("\r\n" + fingerprint + "\r\n"));
            EXPECT_THAT(question, HasSubstr("h.test:2222"));
        }
    }
}

} // namespace
} // namespace velmora
