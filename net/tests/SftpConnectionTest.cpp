#include "net/SftpConnection.h"
#include "testsupport/SftpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

constexpr const char* kHost = "sftp.example.test";
constexpr const char* kUser = "bob";
constexpr const char* kPassword = "pa ss:@/\"";

std::size_t countStartingWith(const std::vector<std::string>& log, std::string_view prefix)
{
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// Everything a test needs around one server: a HOME and data folder of its own (so no key of
// the machine's user takes part), the connect-to entry and a known hosts file.
class SftpTest : public testing::Test {
protected:
    testkit::TempDir home;
    ScopedVariable homeVariable{"HOME", home.path().string()};
    ScopedVariable dataVariable{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedVariable agentVariable{"SSH_AUTH_SOCK", std::nullopt};
    net::Settings settings;
    testkit::TempDir local;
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
        SftpLogin result{kHost, port, kUser, std::move(password), {}};
        result.trust.trustedFingerprint = server.hostKey().fingerprint;
        return result;
    }
    fs::path localFile(std::string_view name, std::string_view content)
    {
        testkit::writeFile(local.path() / name, std::string(content));
        return local.path() / name;
    }
    // The temporary and set-aside files left in a folder.
    static std::vector<std::string> leftovers(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".velmora-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        }
        return names;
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
    const fs::path ssh = home.path() / ".ssh";
    fs::create_directories(ssh);
    const auto install = [&](const testkit::SshKeyPair& key, const std::string& name, bool withPublic) {
        fs::copy_file(key.privateKey, ssh / name, fs::copy_options::overwrite_existing);
        if (withPublic)
            fs::copy_file(key.publicKey, ssh / (name + ".pub"), fs::copy_options::overwrite_existing);
        else
            fs::remove(ssh / (name + ".pub"));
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
    const std::string socket = (keys.path() / "agent.sock").string();
    const testkit::RunResult agent = testkit::runProgram({"/usr/bin/ssh-agent", "-s", "-a", socket}, keys.path());
    ASSERT_EQ(agent.exitCode, 0) << agent.err;
    const std::size_t pidAt = agent.out.find("SSH_AGENT_PID=");
    ASSERT_NE(pidAt, std::string::npos);
    const pid_t agentPid = std::stoi(agent.out.substr(pidAt + 14));
    struct StopAgent {
        pid_t pid;
        ~StopAgent() { ::kill(pid, SIGTERM); }
    } stopAgent{agentPid};
    const ScopedVariable agentSocket("SSH_AUTH_SOCK", socket);
    const testkit::RunResult added =
        testkit::runProgram({"/usr/bin/ssh-add", allowed.privateKey.string()}, keys.path());
    ASSERT_EQ(added.exitCode, 0) << added.err;

    SftpConnection sftp = connect(login(server, ""));
    EXPECT_TRUE(sftp.PutFile(localFile("a.html", "a"), "/a.html"));
    EXPECT_THAT(server.log(), Contains("AUTH publickey bob ok"));
}

TEST_F(SftpTest, HostKeysUnknownKnownAndChanged)
{
    SftpTestServer server(kUser, kPassword);
    const fs::path file = home.path() / "data" / "velmora" / "known_hosts";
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
        EXPECT_THAT(questions[0], HasSubstr(server.hostKey().fingerprint));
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
    EXPECT_THAT(refused.reason, HasSubstr("ermission denied"));
    const PutResult full = sftp.PutFile(localFile("full.html", big), "/full.html");
    EXPECT_EQ(full.outcome, PutResult::Outcome::Refused);
    // The connection still serves the next file.
    EXPECT_TRUE(sftp.PutFile(localFile("after.html", "new"), "/after.html"));
    const PutResult dropped = sftp.PutFile(localFile("dropped.html", big), "/dropped.html");
    EXPECT_EQ(dropped.outcome, PutResult::Outcome::Refused);

    EXPECT_EQ(testkit::readFile(server.root() / "refused.html"), "old refused.html");
    EXPECT_EQ(testkit::readFile(server.root() / "full.html"), "old full.html");
    EXPECT_EQ(testkit::readFile(server.root() / "dropped.html"), "old dropped.html");
    EXPECT_EQ(testkit::readFile(server.root() / "after.html"), "new");
    // The disk-full one was cleaned up; the cut connection could not be.
    EXPECT_THAT(leftovers(server.root()), Not(Contains("full.html.velmora-part")));
    EXPECT_THAT(leftovers(server.root()), Not(Contains(HasSubstr("velmora-old"))));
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

} // namespace
} // namespace velmora
