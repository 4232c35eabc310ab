#include "net/SftpConnection.h"
#include "testsupport/SftpTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/TmpfsMount.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testkit::ScopedVariable;
using testkit::SftpServerOptions;
using testkit::SftpTestServer;
using testkit::SshdTestServer;

constexpr const char* kHost = "sftp.example.test";
constexpr const char* kUser = "bob";
constexpr const char* kPassword = "pa ss:@/\"";

// One server's connect-to entry, a fresh session and the login through it.
class SftpTest : public testkit::SftpTestFixture {
protected:
    net::Settings settings;
    std::unique_ptr<InternetLink> session;

    // A fresh session with the test's settings as they stand; it ends the one before.
    InternetLink& link()
    {
        session = std::make_unique<InternetLink>(settings);
        session->OpenSession("FTPPUT");
        return *session;
    }
    // Logs in through a fresh session, made once `login` (and any connect-to entry it adds) is
    // ready.
    SftpConnection connect(const SftpLogin& login) { return link().ConnectSftp(login); }

    SftpLogin login(const SftpTestServer& server, std::string password = kPassword, int port = 22)
    {
        settings.addConnectTo(server.connectTo(kHost, port));
        SftpLogin result{kHost, port, kUser, std::move(password), {}, {}};
        result.trust.trustedFingerprint = server.hostKey().fingerprint;
        return result;
    }
};

TEST_F(SftpTest, PasswordLoginSendsNewAndReplacesLiveFilesOverOneLogin)
{
    SftpTestServer server(kUser, kPassword);
    fs::create_directories(server.root() / "www" / "caf\xC3\xA9");
    testkit::writeFile(server.root() / "www" / "index.html", "old index");
    SftpConnection sftp = connect(login(server));

    EXPECT_TRUE(sftp.PutFile(localFile("index.html", "new index"), "/www/index.html"));
    EXPECT_TRUE(sftp.PutFile(localFile("about.html", "about"), "/www/about.html"));
    EXPECT_TRUE(sftp.PutFile(localFile("empty.html", ""), "/www/empty.html"));
    // Again over a file this connection replaced before, relative to the login folder, and a
    // name that is not ASCII (the folder "café").
    EXPECT_TRUE(sftp.PutFile(localFile("index.html", "newer index"), "www/index.html"));
    EXPECT_TRUE(sftp.PutFile(localFile("p.gif", std::string("GIF\0\xFF", 5)), "/www/caf\xC3\xA9/p \"x\".gif"));
    sftp.CloseConnection();

    EXPECT_EQ(testkit::readFile(server.root() / "www" / "index.html"), "newer index");
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "about.html"), "about");
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "empty.html"), "");
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "caf\xC3\xA9" / "p \"x\".gif"), std::string("GIF\0\xFF", 5));
    EXPECT_THAT(leftovers(server.root() / "www"), IsEmpty());
    const auto log = server.log();
    EXPECT_EQ(countStartingWith(log, "AUTH "), 1u);
    EXPECT_THAT(log, Contains("OPEN write /www/index.html.velmora-part"));
    // The server offers the replacing rename: the live name is never missing.
    EXPECT_THAT(log, Contains("POSIX-RENAME /www/index.html.velmora-part /www/index.html"));
    EXPECT_THAT(log, Not(Contains(HasSubstr(".velmora-old"))));
}

TEST_F(SftpTest, RefusedLoginSaysSoAndSendsNothing)
{
    SftpTestServer server(kUser, kPassword);
    try {
        connect(login(server, "wrong"));
        FAIL() << "logged in";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.code(), 67);
        EXPECT_THAT(e.description(), HasSubstr("The server refused the login of bob with the password."));
        EXPECT_THAT(e.description(), Not(HasSubstr("wrong")));
    }
}

TEST_F(SftpTest, EmptyPasswordLogsInWithTheUsersKeyFiles)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair allowed = testkit::makeSshKey(keys.path(), "allowed");
    const testkit::SshKeyPair other = testkit::makeSshKey(keys.path(), "other");
    SftpServerOptions options;
    options.authorizedKeys = allowed.publicKey;
    SftpTestServer server(kUser, kPassword, options);
    const auto install = [&](const testkit::SshKeyPair& key, const std::string& name, bool withPublic) {
        installKey(key, name);
        if (!withPublic)
            fs::remove(home.path() / ".ssh" / (name + ".pub"));
    };

    // No key at all: refused, naming what was tried.
    try {
        connect(login(server, ""));
        FAIL() << "logged in without a key";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.code(), 67);
        EXPECT_THAT(e.description(), HasSubstr("ssh-agent"));
    }
    // id_ed25519, with its .pub beside it and without.
    for (const bool withPublic : {true, false}) {
        install(allowed, "id_ed25519", withPublic);
        SftpConnection sftp = connect(login(server, ""));
        EXPECT_TRUE(sftp.PutFile(localFile("a.html", "a"), "/a.html")) << withPublic;
    }
    // id_ed25519 is not the server's, id_rsa is (the name is all that counts here): the
    // second key file gets a login of its own.
    install(other, "id_ed25519", true);
    install(allowed, "id_rsa", true);
    SftpConnection sftp = connect(login(server, ""));
    EXPECT_TRUE(sftp.PutFile(localFile("b.html", "b"), "/b.html"));
    EXPECT_EQ(testkit::readFile(server.root() / "b.html"), "b");
    EXPECT_THAT(server.log(), Contains("AUTH publickey bob refused"));
    EXPECT_THAT(server.log(), Contains("AUTH publickey bob ok"));
    EXPECT_THAT(server.log(), Not(Contains(HasSubstr("AUTH password"))));
}

TEST_F(SftpTest, EmptyPasswordLogsInWithTheAgent)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair allowed = testkit::makeSshKey(keys.path(), "allowed");
    SftpServerOptions options;
    options.authorizedKeys = allowed.publicKey;
    SftpTestServer server(kUser, kPassword, options);

    // An agent of the test's own, holding the key; no key file in the home folder.
    const testkit::SshAgent agent(keys.path());
    agent.add(allowed);
    const ScopedVariable agentSocket("SSH_AUTH_SOCK", agent.socket());

    SftpConnection sftp = connect(login(server, ""));
    EXPECT_TRUE(sftp.PutFile(localFile("a.html", "a"), "/a.html"));
    EXPECT_THAT(server.log(), Contains("AUTH publickey bob ok"));
}

TEST_F(SftpTest, HostKeysUnknownKnownAndChanged)
{
    SftpTestServer server(kUser, kPassword);
    const fs::path file = knownHosts();
    const int port = 2222;

    // Unknown, nobody to ask and nothing trusted: stopped before logging in, with the
    // fingerprint to check.
    SftpLogin headless = login(server, kPassword, port);
    headless.trust.trustedFingerprint.clear();
    try {
        connect(headless);
        FAIL() << "an unknown key was accepted";
    } catch (const CInternetException& e) {
        EXPECT_THAT(e.description(), HasSubstr("--trust-host-key " + server.hostKey().fingerprint));
    }
    EXPECT_EQ(countStartingWith(server.log(), "AUTH "), 0u);
    EXPECT_FALSE(fs::exists(file));

    // The window asks; No refuses and remembers nothing, Yes goes on and remembers the key. The
    // user may take longer to answer than the connection is given to log in.
    settings.connectTimeout = std::chrono::milliseconds(500);
    settings.stallTimeout = std::chrono::milliseconds(500);
    for (const bool answer : {false, true}) {
        SftpLogin asking = headless;
        std::vector<std::string> questions;
        asking.trust.ask = [&](const std::string& question) {
            questions.push_back(question);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return answer;
        };
        if (answer) {
            SftpConnection sftp = connect(asking);
            EXPECT_TRUE(sftp.PutFile(localFile("a.html", "a"), "/a.html"));
        } else {
            EXPECT_THROW(connect(asking), CInternetException);
            EXPECT_FALSE(fs::exists(file));
        }
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_THAT(questions[0], HasSubstr("Its ED25519 key has the fingerprint\r\n" + server.hostKey().fingerprint));
    }
    const testkit::RunResult found = testkit::runProgram(
        {"/usr/bin/ssh-keygen", "-l", "-F", "[sftp.example.test]:2222", "-f", file.string()}, home.path());
    EXPECT_THAT(found.out, HasSubstr(server.hostKey().fingerprint));

    // Known now: no question, no trust needed (the host name's case does not matter).
    SftpLogin known = headless;
    known.host = "SFTP.Example.TEST";
    known.trust.ask = [](const std::string&) -> bool { throw std::logic_error("asked about a known key"); };
    EXPECT_TRUE(connect(known).PutFile(localFile("b.html", "b"), "/b.html"));

    // Another server answers under the same name: refused, whatever is trusted or answered.
    SftpTestServer impostor(kUser, kPassword);
    settings.clearConnectTo();
    SftpLogin changed = login(impostor, kPassword, port);
    changed.trust.ask = [](const std::string&) { return true; };
    try {
        connect(changed);
        FAIL() << "a changed key was accepted";
    } catch (const CInternetException& e) {
        EXPECT_THAT(e.description(), HasSubstr("CHANGED"));
        EXPECT_THAT(e.description(), HasSubstr(impostor.hostKey().fingerprint));
    }
    EXPECT_EQ(countStartingWith(impostor.log(), "AUTH "), 0u);
    EXPECT_THAT(testkit::readFile(file),
                Not(HasSubstr(testkit::readFile(impostor.hostKey().publicKey).substr(12, 40))));
}

TEST_F(SftpTest, TrustedFingerprintIsRememberedForTheNextRun)
{
    SftpTestServer server(kUser, kPassword);
    {
        SftpConnection first = connect(login(server));
    }
    SftpLogin next = login(server);
    next.trust.trustedFingerprint.clear();
    EXPECT_NO_THROW(connect(next));
}

TEST_F(SftpTest, FailedFileLeavesTheLiveFileWholeAndNoTemporaryOne)
{
    SftpServerOptions options;
    options.refuse = {"refused.html.velmora-part"};
    options.full = {"full.html.velmora-part"};
    options.drop = {"dropped.html.velmora-part"};
    SftpTestServer server(kUser, kPassword, options);
    for (const char* name : {"refused.html", "full.html", "dropped.html", "after.html"})
        testkit::writeFile(server.root() / name, std::string("old ") + name);
    const std::string big(256 * 1024, 'x'); // more than one write request

    SftpConnection sftp = connect(login(server));
    const PutResult refused = sftp.PutFile(localFile("refused.html", big), "/refused.html");
    EXPECT_EQ(refused.outcome, PutResult::Outcome::Refused);
    EXPECT_THAT(refused.reason, HasSubstr("(permission denied)"));
    // The server's status, not only that something broke.
    const PutResult full = sftp.PutFile(localFile("full.html", big), "/full.html");
    EXPECT_EQ(full.outcome, PutResult::Outcome::Refused);
    EXPECT_THAT(full.reason, HasSubstr("failure: No space left on device"));
    // The connection still serves the next file.
    EXPECT_TRUE(sftp.PutFile(localFile("after.html", "new"), "/after.html"));
    const PutResult dropped = sftp.PutFile(localFile("dropped.html", big), "/dropped.html");
    EXPECT_EQ(dropped.outcome, PutResult::Outcome::Refused);

    EXPECT_EQ(testkit::readFile(server.root() / "refused.html"), "old refused.html");
    EXPECT_EQ(testkit::readFile(server.root() / "full.html"), "old full.html");
    EXPECT_EQ(testkit::readFile(server.root() / "dropped.html"), "old dropped.html");
    EXPECT_EQ(testkit::readFile(server.root() / "after.html"), "new");
    // The disk-full one was cleaned up; the cut connection could not be. Failed files did not
    // cost a login each.
    EXPECT_THAT(leftovers(server.root()), Not(Contains("full.html.velmora-part")));
    EXPECT_THAT(leftovers(server.root()), Not(Contains(HasSubstr("velmora-old"))));
    EXPECT_EQ(countStartingWith(server.log(), "AUTH "), 1u);
    // After the cut, nothing more goes out on the dead connection.
    EXPECT_EQ(sftp.PutFile(localFile("after.html", "newer"), "/after.html").outcome, PutResult::Outcome::NotConnected);
}

TEST_F(SftpTest, BadNamesAndMissingFoldersAreRefusedPerFile)
{
    SftpTestServer server(kUser, kPassword);
    SftpConnection sftp = connect(login(server));
    const fs::path page = localFile("a.html", "a");
    for (const char* remote : {"", "/www/", "/a\r\nrm x.html", "/a\x1b.html"})
        EXPECT_EQ(sftp.PutFile(page, remote).outcome, PutResult::Outcome::BadRemoteName) << remote;
    EXPECT_EQ(sftp.PutFile(local.path() / "none.html", "/none.html").outcome, PutResult::Outcome::NoLocalFile);
    const PutResult missing = sftp.PutFile(page, "/no/such/folder/a.html");
    EXPECT_EQ(missing.outcome, PutResult::Outcome::Refused);
    EXPECT_FALSE(fs::exists(server.root() / "no"));
    EXPECT_TRUE(sftp.PutFile(page, "/a.html"));
    sftp.CloseConnection();
    EXPECT_EQ(sftp.PutFile(page, "/a.html").outcome, PutResult::Outcome::NotConnected);
}

// Without posix-rename the live file is moved aside for a moment. A connection cut right then
// leaves the live name missing; the next run puts the old file back before it sends the new
// one, removes a set-aside file whose live name is there, and says which it could not repair.
TEST_F(SftpTest, WithoutPosixRenameTheNextRunRepairsWhatACutLeft)
{
    SftpServerOptions options;
    options.posixRename = false;
    options.cutAfterRename = {"index.html"};
    SftpTestServer server(kUser, kPassword, options);
    const fs::path root = server.root();
    for (const char* name : {"index.html", "about.html", "faq.html"})
        testkit::writeFile(root / name, std::string("old ") + name);

    PutResult cut = connect(login(server)).PutFile(localFile("index.html", "new index"), "/index.html");
    EXPECT_FALSE(cut);
    EXPECT_THAT(cut.reason, HasSubstr("connection to the server was lost"));
    ASSERT_FALSE(fs::exists(root / "index.html")) << "the cut did not fall between the renames";
    EXPECT_EQ(testkit::readFile(root / "index.html.velmora-old"), "old index.html");

    // What other cuts leave: a set-aside file beside its live name, a stale temporary file, and
    // one that cannot be removed (a folder with something in it).
    testkit::writeFile(root / "about.html.velmora-old", "older about");
    testkit::writeFile(root / "about.html.velmora-part", std::string(300 * 1024, 'x'));
    fs::create_directories(root / "faq.html.velmora-old" / "inside");

    SftpConnection next = connect(login(server));
    EXPECT_TRUE(next.PutFile(localFile("index.html", "new index"), "/index.html"));
    EXPECT_TRUE(next.PutFile(localFile("about.html", "new about"), "/about.html"));
    const PutResult faq = next.PutFile(localFile("faq.html", "new faq"), "/faq.html");
    EXPECT_FALSE(faq);
    EXPECT_THAT(faq.reason, HasSubstr("/faq.html.velmora-old, which could not be removed"));

    EXPECT_EQ(testkit::readFile(root / "index.html"), "new index");
    EXPECT_EQ(testkit::readFile(root / "about.html"), "new about");
    EXPECT_EQ(testkit::readFile(root / "faq.html"), "old faq.html");
    EXPECT_THAT(leftovers(root), testing::UnorderedElementsAre("faq.html.velmora-old"));
    EXPECT_THAT(server.log(), Contains("RENAME /index.html.velmora-old /index.html"));
    EXPECT_THAT(server.log(), Contains("REMOVE /about.html.velmora-old"));
}

// A server that stops answering in the middle of a file: the stall limit ends the run, Cancel
// ends it within a second, and the next run replaces the large temporary file it left.
TEST_F(SftpTest, StallAndCancelEndTheFileAndTheNextRunClearsWhatTheyLeft)
{
    SftpServerOptions options;
    options.stall = {"stalled.html.velmora-part", "cancelled.html.velmora-part"};
    SftpTestServer server(kUser, kPassword, options);
    const std::string big(512 * 1024, 'b');
    settings.stallTimeout = std::chrono::milliseconds(1500);
    using Clock = std::chrono::steady_clock;

    struct Case {
        const char* name;
        PutResult::Outcome outcome;
    };
    for (const Case& c :
         {Case{"stalled.html", PutResult::Outcome::TimedOut}, Case{"cancelled.html", PutResult::Outcome::Cancelled}}) {
        SCOPED_TRACE(c.name);
        testkit::writeFile(server.root() / c.name, "old");
        SftpConnection sftp = connect(login(server));
        const Clock::time_point start = Clock::now();
        if (c.outcome == PutResult::Outcome::Cancelled)
            sftp.SetAbortCheck([start] { return Clock::now() - start > std::chrono::milliseconds(300); });
        const PutResult result = sftp.PutFile(localFile(c.name, big), std::string("/") + c.name);
        const auto took = Clock::now() - start;
        EXPECT_EQ(result.outcome, c.outcome) << result.reason;
        EXPECT_LT(took, std::chrono::milliseconds(c.outcome == PutResult::Outcome::Cancelled ? 1300 : 3500));
        EXPECT_EQ(testkit::readFile(server.root() / c.name), "old");
    }
    EXPECT_THAT(leftovers(server.root()), Contains("stalled.html.velmora-part"));

    // The server answers again (each name stalls once): everything in place, nothing left.
    SftpConnection next = connect(login(server));
    for (const char* name : {"stalled.html", "cancelled.html"})
        EXPECT_TRUE(next.PutFile(local.path() / name, std::string("/") + name)) << name;
    EXPECT_TRUE(testkit::readFile(server.root() / "stalled.html") == big);
    EXPECT_THAT(leftovers(server.root()), IsEmpty());
}

// Cancel reaches the login too: a server that takes the connection and never says a word.
TEST_F(SftpTest, CancelEndsALoginThatGetsNoAnswerWithinASecond)
{
    const testkit::SilentPort silent;
    settings.addConnectTo(silent.connectTo(kHost, 22));
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    SftpLogin silentLogin{kHost,     22, kUser,
                          kPassword, {}, [start] {
                              return Clock::now() - start > std::chrono::milliseconds(300); }};
    try {
        connect(silentLogin);
        ADD_FAILURE() << "logged in to a silent server";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.code(), 42);
        EXPECT_THAT(e.description(), HasSubstr("cancelled"));
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

// ---- OpenSSH's sshd, as hosts run it -------------------------------------------------------

class OpenSshTest : public SftpTest {
protected:
    SftpLogin login(const SshdTestServer& server, std::string password = {})
    {
        settings.addConnectTo(server.connectTo(kHost));
        SftpLogin result{kHost, 22, server.user(), std::move(password), {}, {}};
        result.trust.trustedFingerprint = server.hostKey().fingerprint;
        return result;
    }
    // Replaces a live file on the server and checks that nothing else is left.
    void replaceLiveFile(const SshdTestServer& server, SftpConnection& sftp, const std::string& content)
    {
        testkit::writeFile(server.root() / "index.html", "old");
        const PutResult sent = sftp.PutFile(localFile("index.html", content), (server.root() / "index.html").string());
        EXPECT_TRUE(sent) << sent.reason;
        EXPECT_EQ(testkit::readFile(server.root() / "index.html"), content);
        EXPECT_THAT(leftovers(server.root()), IsEmpty());
    }
};

// RSA keys sign with SHA-2, which OpenSSH requires since 8.8, from a file and through the agent;
// ed25519 keys as before. The live file is replaced in one step (posix-rename).
TEST_F(OpenSshTest, KeyLoginsFromFileAndAgentReplaceTheLiveFile)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair rsa = testkit::makeSshKey(keys.path(), "rsa", "rsa");
    const testkit::SshKeyPair ed25519 = testkit::makeSshKey(keys.path(), "ed25519");
    SshdTestServer server(testkit::readFile(rsa.publicKey) + testkit::readFile(ed25519.publicKey));

    struct Case {
        const char* what;
        const testkit::SshKeyPair* key;
        const char* fileName; // nullptr: through the agent
    };
    for (const Case& c : {Case{"ed25519 file", &ed25519, "id_ed25519"}, Case{"rsa file", &rsa, "id_rsa"},
                          Case{"rsa agent", &rsa, nullptr}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.path() / ".ssh");
        std::unique_ptr<testkit::SshAgent> agent;
        std::optional<ScopedVariable> agentSocket;
        if (c.fileName) {
            installKey(*c.key, c.fileName);
        } else {
            agent = std::make_unique<testkit::SshAgent>(keys.path());
            agent->add(*c.key);
            agentSocket.emplace("SSH_AUTH_SOCK", agent->socket());
        }
        try {
            SftpConnection sftp = connect(login(server));
            replaceLiveFile(server, sftp, std::string("new by ") + c.what);
        } catch (const CInternetException& e) {
            ADD_FAILURE() << e.description() << "\n" << server.log();
        }
    }
}

// A key file with a passphrase: the password is its passphrase; without one, or with another,
// the refusal says what the key needs.
TEST_F(OpenSshTest, PassphraseOfAKeyFileComesAsThePassword)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair key = testkit::makeSshKey(keys.path(), "locked", "ed25519", "open sesame");
    SshdTestServer server(testkit::readFile(key.publicKey));
    installKey(key, "id_ed25519");
    const std::string file = (home.path() / ".ssh" / "id_ed25519").string();

    struct Case {
        const char* password;
        const char* says;
    };
    for (const Case& c : {Case{"", " is protected by a passphrase: give the passphrase as the password."},
                          Case{"wrong", " is protected by a passphrase other than the password given."}}) {
        try {
            connect(login(server, c.password));
            ADD_FAILURE() << "logged in with " << c.password;
        } catch (const CInternetException& e) {
            EXPECT_EQ(e.code(), 67);
            EXPECT_THAT(e.description(), HasSubstr(file + c.says));
        }
    }
    SftpConnection sftp = connect(login(server, "open sesame"));
    replaceLiveFile(server, sftp, "unlocked");
}

// The first contact names the key type, and the key is the one OpenSSH's client would be
// shown (ed25519) among the server's three.
TEST_F(OpenSshTest, FirstContactAsksAboutTheEd25519KeyByName)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair key = testkit::makeSshKey(keys.path(), "user");
    SshdTestServer server(testkit::readFile(key.publicKey));
    installKey(key, "id_ed25519");
    SftpLogin asking = login(server);
    asking.trust.trustedFingerprint.clear();
    std::vector<std::string> questions;
    asking.trust.ask = [&](const std::string& question) {
        questions.push_back(question);
        return true;
    };
    SftpConnection sftp = connect(asking);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0], HasSubstr("Its ED25519 key has the fingerprint\r\n" + server.hostKey().fingerprint));
    const testkit::RunResult found =
        testkit::runProgram({"/usr/bin/ssh-keygen", "-l", "-F", kHost, "-f", knownHosts().string()}, home.path());
    EXPECT_THAT(found.out, HasSubstr(server.hostKey().fingerprint));
}

// An IPv6 address is filed as OpenSSH files it, "[::1]:PORT": found by ssh-keygen -F, known on
// the next run, and a different key under it is a CHANGED one.
TEST_F(OpenSshTest, Ipv6HostKeysAreRememberedAndMatchedAsOpenSshDoes)
{
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool ipv6 = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0;
    ::close(probe);
    if (!ipv6)
        GTEST_SKIP() << "no IPv6 loopback here";
    testkit::TempDir keys;
    const testkit::SshKeyPair key = testkit::makeSshKey(keys.path(), "user");
    SshdTestServer server(testkit::readFile(key.publicKey));
    installKey(key, "id_ed25519");
    const std::string name = "[::1]:" + std::to_string(server.port());
    SftpLogin v6{"[::1]", server.port(), server.user(), {}, {}, {}};

    v6.trust.trustedFingerprint = server.hostKey().fingerprint;
    connect(v6);
    v6.trust.trustedFingerprint.clear();
    connect(v6); // known now
    connect(v6);
    const std::string file = testkit::readFile(knownHosts());
    EXPECT_EQ(file.rfind(name + " ssh-ed25519 ", 0), 0u) << file;
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
    const testkit::RunResult found =
        testkit::runProgram({"/usr/bin/ssh-keygen", "-l", "-F", name, "-f", knownHosts().string()}, home.path());
    EXPECT_THAT(found.out, HasSubstr(server.hostKey().fingerprint));

    // Another ed25519 key filed under that name.
    const std::string other = testkit::readFile(key.publicKey);
    testkit::writeFile(knownHosts(), name + " " + other.substr(0, other.rfind(' ')) + "\n");
    try {
        connect(v6);
        ADD_FAILURE() << "a changed key was accepted";
    } catch (const CInternetException& e) {
        EXPECT_THAT(e.description(), HasSubstr("CHANGED"));
        EXPECT_THAT(e.description(), HasSubstr(server.hostKey().fingerprint));
    }
}

// A full disk on the server: the file fails with what the server's status and its free space
// say, the live file stays, nothing is left, and the connection serves the next file.
TEST_F(OpenSshTest, FullDiskSaysSoAndKeepsTheConnection)
{
    testkit::TempDir keys;
    const testkit::SshKeyPair key = testkit::makeSshKey(keys.path(), "user");
    SshdTestServer server(testkit::readFile(key.publicKey));
    installKey(key, "id_ed25519");
    fs::create_directories(server.root() / "small");
    test::TmpfsMount small(server.root() / "small", "size=256k");
    if (!small.mounted())
        GTEST_SKIP() << small.why();
    testkit::writeFile(server.root() / "small" / "index.html", "old");
    SftpConnection sftp = connect(login(server));
    const PutResult full = sftp.PutFile(localFile("big.html", std::string(1024 * 1024, 'x')),
                                        (server.root() / "small/index.html").string());
    EXPECT_FALSE(full);
    EXPECT_THAT(full.reason, HasSubstr("the server's disk is full"));
    EXPECT_EQ(testkit::readFile(server.root() / "small" / "index.html"), "old");
    EXPECT_THAT(leftovers(server.root() / "small"), IsEmpty());
    EXPECT_TRUE(sftp.PutFile(localFile("a.html", "a"), (server.root() / "a.html").string()));
}

} // namespace
} // namespace velmora
