// velmora-build --upload and --promote end to end, against local FTP and web servers.
#include "generator/CreateSite.h"
#include "model/SearchEngines.h"
#include "publish/UploadSite.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/NetTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testkit::Answer;
using testkit::httpReply;
using testkit::HttpTestServer;

// Splits at each newline and drops anything after the last one: "a\nb\n" gives two lines, and a
// final line without a newline is not counted.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

// The password travels in the environment, as a script would hand it over.
class ScopedPassword {
public:
    // Overwrites any existing value. The destructor removes it, so no case inherits a password
    // from another; child programs see it through the inherited environment.
    explicit ScopedPassword(const char* password) { ::setenv("VELMORA_FTP_PASSWORD", password, 1); }
    ~ScopedPassword() { ::unsetenv("VELMORA_FTP_PASSWORD"); }
};

// build puts the program path in front of the arguments and runs it in the work folder. example()
// is an absolute path, so it resolves from there.
class PublishCommand : public testing::Test {
protected:
    testkit::RunResult build(std::vector<std::string> args)
    {
        args.insert(args.begin(), VELMORA_BUILD_PROGRAM);
        return testkit::runProgram(args, work_.path());
    }
    std::string example() const { return std::string(VELMORA_SOURCE_DIR) + "/examples/harbor-lane/state.json"; }

    testkit::TempDir work_;
};

class UploadCommand : public PublishCommand {
protected:
    // The server's root gets www/shop, so both /www and /www/shop exist as targets.
    void SetUp() override { fs::create_directories(ftp_.root() / "www" / "shop"); }
    // --connect-to sends the name ftp.example.test to the local FTP server; any further arguments
    // are appended after the fixed ones.
    std::vector<std::string> uploadArgs(std::vector<std::string> more)
    {
        std::vector<std::string> args = {"--upload",     "ftp.example.test",
                                         "--user",       "bob",
                                         "--dir",        "/www",
                                         "--connect-to", ftp_.connectTo("ftp.example.test")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The live names of the files stored (each goes under a temporary name first).
    std::vector<std::string> stores() const
    {
        // For each STOR in the server log, keeps the text between "CMD STOR " (9 characters) and
        // ".velmora-part": "CMD STOR /www/index.html.velmora-part" gives /www/index.html.
        std::vector<std::string> result;
        for (const std::string& line : ftp_.log()) {
            if (line.rfind("CMD STOR ", 0) == 0)
                result.push_back(line.substr(9, line.rfind(".velmora-part") - 9));
        }
        return result;
    }

    // The server accepts only user bob with password s3cret.
    testkit::FtpTestServer ftp_{"bob", "s3cret"};
};

TEST_F(UploadCommand, TheExampleSiteIsWrittenThenSentWithALinePerFile)
{
    const ScopedPassword password("s3cret");
    // --out writes the example site first, and the upload then sends from that folder.
    const auto r = build(uploadArgs({"--state", example(), "--out", "site", "--hosting-client"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = lines(r.out);
    // A line for each entry of the list, then the outcome; the files of set A and of the
    // phone-ready pages are skipped (a line each), the other 15 sent.
    ASSERT_EQ(out.size(), uploadList.size() + 1) << r.out;
    EXPECT_EQ(out.front(), "sent index.html to /www/index.html");
    // The fifteenth line is a skip for a file that is not part of this site.
    EXPECT_EQ(out[14], "skipped company.gif: not in the output folder, not part of this site");
    EXPECT_EQ(out[uploadList.size() - 1], "sent saleslip.html to /www/shop/saleslip.html");
    EXPECT_EQ(out.back(), "Upload Successful");
    for (const char* name : {"index.html", "order.html", "about.gif", "mainpic", "ordernow.gif"})
        EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / name), testkit::readFile(work_.path() / "site" / name))
            << name;
    // Counted by STOR commands: 15 files went to the server.
    EXPECT_EQ(stores().size(), 15u);
}

TEST_F(UploadCommand, WithoutOutTheSiteIsNotWrittenAndFromNamesTheFolder)
{
    const ScopedPassword password("s3cret");
    // Without --out, --from names an existing folder that holds only index.html.
    fs::create_directory(work_.path() / "ready");
    testkit::writeFile(work_.path() / "ready" / "index.html", "ready-made");
    const auto r = build(uploadArgs({"--from", "ready"}));
    // Listed files that are missing are failures, so the run exits 1 although index.html was sent.
    // mainpic is a skip here, while freq.html is a failure.
    EXPECT_EQ(r.exitCode, 1);
    const auto out = lines(r.out);
    EXPECT_THAT(out, Contains("sent index.html to /www/index.html"));
    EXPECT_THAT(out, Contains("skipped mainpic: not in the output folder, not part of this site"));
    EXPECT_THAT(out, Contains("failed freq.html to /www/freq.html: it is not in the output folder"));
    EXPECT_THAT(r.err, StartsWith("velmora-build: Upload Failed!  These files were not sent:\n"));
    EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / "index.html"), "ready-made");
    EXPECT_THAT(stores(), ElementsAre("/www/index.html"));
    EXPECT_FALSE(fs::exists(work_.path() / "site"));
}

TEST_F(UploadCommand, AWrongPasswordSendsNothingAndNoPasswordIsAUsageError)
{
    {
        // The server refuses the login with 530, so the run exits 1 with both lines and prints
        // nothing on standard output.
        const ScopedPassword password("wrong");
        const auto r = build(uploadArgs({}));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "velmora-build: Internet Congestion! The site could not be contacted.  Please try again.\n"
                         "The server refused the login: the server answered \"530 Authentication failed.\"\n");
        EXPECT_EQ(r.out, "");
    }
    // With neither the variable nor a terminal, the missing password is a usage error found before
    // --out writes anything.
    const auto r = build(uploadArgs({"--state", example(), "--out", "site"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "velmora-build: --upload needs the FTP password in VELMORA_FTP_PASSWORD (or a terminal to "
                     "ask it on)\n");
    EXPECT_FALSE(fs::exists(work_.path() / "site")) << "nothing is written before the input is known good";
    {
        const ScopedPassword password("\xE2\x82\xAC\xC4\x80"); // a euro sign, then a letter the code page lacks
        const auto wide = build(uploadArgs({}));
        EXPECT_EQ(wide.exitCode, 2);
        EXPECT_EQ(wide.err, "velmora-build: --upload: the password holds a character the code page (Windows-1252) "
                            "cannot hold\n");
    }
    // None of the three runs stored a file.
    EXPECT_THAT(stores(), IsEmpty());
}

TEST_F(UploadCommand, APrivatePasswordFileGivesThePasswordAndAnOpenOneIsRefused)
{
    // Only the first line is the password, and the CR before its LF is dropped, since the login
    // with s3cret succeeds.
    const fs::path file = work_.path() / "pw";
    testkit::writeFile(file, "s3cret\r\nsecond line ignored\n");
    // Owner read and write only, mode 0600.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(work_.path() / "ready");
    testkit::writeFile(work_.path() / "ready" / "index.html", "ready-made");
    const auto sent = build(uploadArgs({"--from", "ready", "--password-file", "pw"}));
    EXPECT_THAT(lines(sent.out), Contains("sent index.html to /www/index.html")) << sent.err;
    EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / "index.html"), "ready-made");

    // Adding group read is enough for the file to be refused with exit 2.
    fs::permissions(file, fs::perms::group_read, fs::perm_options::add);
    const auto refused = build(uploadArgs({"--from", "ready", "--password-file", "pw"}));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "velmora-build: --password-file pw: others may read or write it; make it private (chmod 600)\n");
    const auto missing = build(uploadArgs({"--from", "ready", "--password-file", "nothing"}));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "velmora-build: --password-file nothing: No such file or directory\n");
    // Only the first run stored anything.
    EXPECT_EQ(stores().size(), 1u);
}

TEST_F(UploadCommand, AServerUserOrFolderThatCannotGoOutIsAUsageErrorAndNothingConnects)
{
    const ScopedPassword password("s3cret");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--upload", "http://ftp.example.test", "--user", "bob", "--dir", "/www"},
         "velmora-build: --upload: The server address begins with \"http://\": type sftp://, ftps:// or ftp:// "
         "before the server's name, or the name alone.\n"},
        {{"--upload", "ftp.example.test", "--user", "bob\r\nDELE /www/keep.html", "--dir", "/www"},
         "velmora-build: --upload: The user name holds a control character (such as a line break); nothing was "
         "sent.\n"},
        {{"--upload", "ftp.example.test", "--user", "bob", "--dir", "/www\nDELE /www/keep.html"},
         "velmora-build: --upload: The Destination Directory holds a control character (such as a line break); "
         "nothing was sent.\n"},
    };
    // Each case is copied, not referenced, so the --connect-to pair can be appended to its own
    // arguments.
    for (auto [args, message] : cases) {
        args.insert(args.end(), {"--connect-to", ftp_.connectTo("ftp.example.test")});
        const auto r = build(args);
        EXPECT_EQ(r.exitCode, 2) << message;
        EXPECT_EQ(r.err, message);
    }
    {
        const ScopedPassword injected("s3cret\r\nDELE /www/keep.html");
        const auto r = build(uploadArgs({}));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "velmora-build: --upload: The password holds a control character (such as a line break); "
                         "nothing was sent.\n");
    }
    // The server logged nothing at all: no run opened a connection.
    EXPECT_THAT(ftp_.log(), IsEmpty());
}

TEST_F(UploadCommand, OnATerminalThePasswordIsAskedForWithoutEcho)
{
    fs::create_directory(work_.path() / "ready");
    testkit::writeFile(work_.path() / "ready" / "index.html", "ready-made");
    const std::string connectTo = ftp_.connectTo("ftp.example.test");
    const std::string from = (work_.path() / "ready").string();
    int terminal = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the program finds a
    // terminal to ask on; terminal is the parent's end.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(VELMORA_BUILD_PROGRAM, VELMORA_BUILD_PROGRAM, "--upload", "ftp.example.test", "--user", "bob", "--dir",
                "/www", "--from", from.c_str(), "--connect-to", connectTo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Everything the terminal shows until the program ends (at most 20 s).
    std::string shown;
    bool answered = false;
    bool echoWhileAsking = true;
    // Up to 200 rounds of a 100 ms poll, 20 s in all; a read of zero or less means the child's
    // side is gone.
    for (int round = 0; round < 200; ++round) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[512];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        // When the prompt appears, the echo flag is read from the terminal at that moment, then
        // the password is typed once.
        if (!answered && shown.find("FTP password for bob@ftp.example.test: ") != std::string::npos) {
            termios settings{};
            ::tcgetattr(terminal, &settings);
            echoWhileAsking = (settings.c_lflag & ECHO) != 0;
            const std::string typed = "s3cret\n";
            ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
            answered = true;
        }
    }
    // A program still waiting is a failure, not a hang.
    int status = 0;
    pid_t ended = 0;
    // Polls with WNOHANG for up to 10 s more; a child still running is killed, so the case fails
    // instead of hanging.
    for (int wait = 0; wait < 100 && ended == 0; ++wait) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ended == 0) {
        ADD_FAILURE() << "the program did not end; the terminal showed: " << shown;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // Echo must be on again after the program ends, so the prompt restored the terminal settings.
    termios after{};
    const bool echoAfter = ::tcgetattr(terminal, &after) == 0 && (after.c_lflag & ECHO) != 0;
    ::close(terminal);

    EXPECT_TRUE(answered) << shown;
    EXPECT_FALSE(echoWhileAsking);
    EXPECT_TRUE(echoAfter);
    // The typed password never appears in what the terminal showed.
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    EXPECT_THAT(shown, HasSubstr("sent index.html to /www/index.html"));
    EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / "index.html"), "ready-made");
}

TEST_F(PublishCommand, UploadOptionsGoTogether)
{
    // Each option that belongs to another is refused when given alone, with exit 2 and this exact
    // line; --from with --promote needs --indexnow too.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--upload", "h", "--user", "u"}, "velmora-build: --upload needs --user and --dir\n"},
        {{"--dir", "/www"}, "velmora-build: --user, --dir, --hosting-client and --password-file go with --upload\n"},
        {{"--hosting-client"}, "velmora-build: --user, --dir, --hosting-client and --password-file go with --upload\n"},
        {{"--password-file", "pw"},
         "velmora-build: --user, --dir, --hosting-client and --password-file go with --upload\n"},
        {{"--promote-form", "f.json"}, "velmora-build: --promote-form goes with --promote\n"},
        {{"--from", "site"}, "velmora-build: --from goes with --upload or --indexnow\n"},
        {{"--promote", "--from", "site"}, "velmora-build: --from goes with --upload or --indexnow\n"},
        {{"--indexnow"}, "velmora-build: --indexnow goes with --promote\n"},
    };
    for (const auto& [args, message] : cases) {
        const auto r = build(args);
        EXPECT_EQ(r.exitCode, 2) << message;
        EXPECT_EQ(r.err, message);
    }
}

class PromoteCommand : public PublishCommand {
protected:
    // With the host name left empty, the entry sends port 80 of every host the run asks for to the
    // local server, so all of a run's requests arrive there.
    std::string everyHostHere() const { return ":80:127.0.0.1:" + std::to_string(web_.port()); }

    // Answers 202 to the request for /cgi-bin/newurl and 200 to all others, so one row shows a 202
    // counted as a failure beside the successes.
    HttpTestServer web_{[](const testkit::RecordedRequest& request) {
        const bool altaVista = request.requestLine.find("/cgi-bin/newurl") != std::string::npos;
        return Answer::reply(httpReply(altaVista ? 202 : 200, "Chosen", ""));
    }};
};

TEST_F(PromoteCommand, OneRunWithTheDialogsTextsPrintsEachTargetAndLeavesTheReportUnopened)
{
    // Without a form file the dialog's own texts are sent: 17 requests behind the 10 target lines,
    // then the report line.
    const auto r = build({"--promote", "--connect-to", everyHostHere()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(web_.requests().size(), 17u);
    EXPECT_THAT(lines(r.out),
                ElementsAre("Award Sites: Attempt successful. (status 200)",
                            "Internet Marketing Course: Attempt successful. (status 200)",
                            "AltaVista: Attempt Failed.  Please try again! (status 202)",
                            "Free For All Link Pages: Attempt successful. (status 200)",
                            "Magellan: Attempt successful. (status 200)",
                            "SearchHound: Attempt successful. (status 200)", "Lycos: Attempt Successful. (status 200)",
                            "Webcrawler: Attempt successful. (status 200)", "Excite: Attempt successful. (status 200)",
                            "Newsletter: Attempt successful. (status 200)", "The report is in result.html."));
    EXPECT_THAT(testkit::readFile(work_.path() / "result.html"), HasSubstr("<tr><td width=50%>AltaVista</td>"));
    // result.html is written to the current folder, not to the build folder.
    EXPECT_FALSE(fs::exists(fs::path(VELMORA_BINARY_DIR) / "result.html"));
    EXPECT_FALSE(fs::exists(work_.path() / "site")) << "--promote alone writes no site";
}

TEST_F(PromoteCommand, AFormFileGivesTheTextsAndOutWritesTheSiteFirst)
{
    // A URL holding '=', a title holding é, and an empty keyword.
    testkit::writeFile(work_.path() / "form.json",
                       R"({"formUrl": "http://acme.test/?a=1", "formTitle": "Caf\u00e9 Soap", "formKeyword1": ""})");
    const auto r = build({"--promote", "--promote-form", "form.json", "--connect-to", everyHostHere(), "--state",
                          example(), "--out", "site"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work_.path() / "site" / "index.html"));
    const auto requests = web_.requests();
    ASSERT_EQ(requests.size(), 17u);
    // The seventh request carries the URL with '=' sent as %3D, while ':', '/' and '?' stay as
    // typed.
    EXPECT_EQ(requests[6].body, "ad=1&q=http://acme.test/?a%3D1");
    // é goes as the single byte %E9 and the space as '+', so the title is form-encoded in the code
    // page.
    EXPECT_THAT(requests[7].body,
                StartsWith("title=Caf%E9+Soap&email=http://www.promotion-partner.example/alexa.html&"));
}

TEST_F(PromoteCommand, AnInternetFailureEndsTheRunWithExitOneAndTheRowsSoFar)
{
    testkit::RefusingPort refusing;
    const auto r =
        build({"--promote", "--connect-to", "www.searchhound.example:80:127.0.0.1:" + std::to_string(refusing.port()),
               "--connect-to", everyHostHere()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velmora-build: the promotion stopped: Couldn't connect to server (result.html keeps the rows "
                     "so far)\n");
    // Five target lines came before the failure; the report keeps their rows but is left without
    // its closing </html>.
    EXPECT_EQ(lines(r.out).size(), 5u);
    const std::string report = testkit::readFile(work_.path() / "result.html");
    EXPECT_THAT(report, HasSubstr("<tr><td width=50%>Magellan</td>"));
    EXPECT_THAT(report, testing::Not(HasSubstr("SearchHound")));
    EXPECT_THAT(report, testing::Not(HasSubstr("</html>")));
}

TEST_F(PromoteCommand, ABadFormFileIsAUsageErrorAndNothingIsSent)
{
    // An unknown key, a non-string value, a character outside the code page, a JSON array, and
    // cut-off JSON.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"formName": "a", "formNickname": "b"})", "form.json: unknown key \"formNickname\""},
        {R"({"formEmail": 42})", "form.json: formEmail must be a string"},
        {R"({"formTitle": "\u20ac5 \u0100"})",
         "form.json: formTitle holds a character the code page (Windows-1252) cannot hold"},
        {R"(["formName"])", "form.json: the promotion form must be a JSON object"},
        {R"({"formName": )", "form.json: not JSON: "},
    };
    // Each bad form ends the run with exit 2 and one line starting with its reason.
    for (const auto& [content, message] : cases) {
        testkit::writeFile(work_.path() / "form.json", content);
        const auto r = build({"--promote", "--promote-form", "form.json", "--connect-to", everyHostHere()});
        EXPECT_EQ(r.exitCode, 2) << content;
        EXPECT_THAT(r.err, StartsWith(std::string("velmora-build: ") + message)) << content;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
    const auto missing = build({"--promote", "--promote-form", "missing.json"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "velmora-build: cannot read the promotion form missing.json: No such file or directory\n");
    // None of these runs sent a request or wrote a report.
    EXPECT_THAT(web_.requests(), IsEmpty());
    EXPECT_FALSE(fs::exists(work_.path() / "result.html"));
}

TEST_F(PromoteCommand, EveryTargetFailingAReportThatCannotBeWrittenOrNoRealServiceIsExitOne)
{
    // Every service answers 500.
    HttpTestServer refusing([](const testkit::RecordedRequest&) { return Answer::reply(httpReply(500, "No", "")); });
    const auto failed = build({"--promote", "--connect-to", ":80:127.0.0.1:" + std::to_string(refusing.port())});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "velmora-build: no service took the submission (the report is in result.html)\n");

    // Without --connect-to nothing reaches a service, and the run exits 1 with this reason; each
    // such target gets a "Not sent" line.
    const auto standIns = build({"--promote"});
    EXPECT_EQ(standIns.exitCode, 1);
    EXPECT_EQ(standIns.err, "velmora-build: nothing was sent: every service is a stand-in (--connect-to says where a "
                            "real one is) (the report is in result.html)\n");
    EXPECT_THAT(lines(standIns.out), Contains("Lycos: Not sent: this service is a stand-in."));

    // A folder in place of result.html makes the report unwritable. All 17 submissions are still
    // made before that failure.
    fs::remove(work_.path() / "result.html");
    fs::create_directory(work_.path() / "result.html");
    const auto unwritable = build({"--promote", "--connect-to", everyHostHere()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err, "velmora-build: result.html could not be written: Is a directory\n");
    EXPECT_EQ(web_.requests().size(), 17u);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A phone-ready site with its search files, uploaded and announced through IndexNow.
class IndexNowCommand : public PublishCommand {
protected:
    // Builds a site with its search files but no pictures into work/site and reads the IndexNow
    // key that the build wrote. VELMORA_CA_FILE points child programs at the test HTTPS server's
    // certificate authority.
    void SetUp() override
    {
        fs::create_directories(ftp_.root() / "www");
        SiteProfile profile;
        profile.siteUrl = "www.harbor-lane.com";
        profile.productName = "Sea Salt Soap";
        SiteFolders steps;
        steps.outputFolder = work_.path() / "site";
        steps.copyPictures = false;
        steps.searchFiles = true;
        fs::create_directories(steps.outputFolder);
        PageStyle state;
        // The case stops here if the site could not be created, since every later step reads its
        // files.
        ASSERT_TRUE(CreateSite(profile, {}, steps, state).ok());
        key_ = search::readIndexNowKey(steps.outputFolder).key;
        ::setenv("VELMORA_CA_FILE", api_.caFile().c_str(), 1);
    }
    // Removes the variable so it cannot reach another case.
    void TearDown() override { ::unsetenv("VELMORA_CA_FILE"); }
    // --from site names the folder holding the search files; api.indexnow.org is sent to the local
    // HTTPS server.
    std::vector<std::string> promoteArgs(std::vector<std::string> more) const
    {
        std::vector<std::string> args = {"--promote", "--from", "site", "--connect-to",
                                         api_.connectTo("api.indexnow.org")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    testkit::FtpTestServer ftp_{"bob", "s3cret"};
    testkit::HttpsTestServer api_{"api.indexnow.org"};
    std::string key_;
};

TEST_F(IndexNowCommand, UploadSendsTheSearchFilesThenIndexNowIsToldOfThePages)
{
    const ScopedPassword password("s3cret");
    const auto upload = build({"--upload", "ftp.example.test", "--user", "bob", "--dir", "/www", "--from", "site",
                               "--connect-to", ftp_.connectTo("ftp.example.test")});
    // The list names the key file KEY.txt; it is stored as the key followed by .txt, and its
    // content is the key itself.
    EXPECT_THAT(lines(upload.out), Contains("sent KEY.txt to /www/" + key_ + ".txt"));
    EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / (key_ + ".txt")), key_);
    for (const char* name : {"sitemap.xml", "robots.txt"})
        EXPECT_EQ(testkit::readFile(ftp_.root() / "www" / name), testkit::readFile(work_.path() / "site" / name));

    // 202 is reported as received.
    api_.setStatus(202);
    const auto r = build(promoteArgs({"--indexnow"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto requests = api_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The body is JSON starting with the host taken from siteUrl and then the key.
    EXPECT_THAT(requests[0].body, StartsWith("{\"host\":\"www.harbor-lane.com\",\"key\":\"" + key_ + "\","));
    EXPECT_THAT(lines(r.out),
                Contains("IndexNow: Received: the search engines will visit the pages once they have checked the key "
                         "file (202)."));
    // The site folder has a sitemap, so the Search Console line with the sitemap's address is
    // printed.
    EXPECT_THAT(lines(r.out), Contains("Google: in Search Console (https://search.google.com/search-console), open "
                                       "Sitemaps and add https://www.harbor-lane.com/sitemap.xml"));
}

TEST_F(IndexNowCommand, ARefusalFailsTheRunAndNothingIsSentWithoutTheOption)
{
    // A 403 is reported as a refusal and fails the run.
    api_.setStatus(403);
    const auto refused = build(promoteArgs({"--indexnow"}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(lines(refused.out), Contains("IndexNow: Refused: the key file was not found on the site (403). Upload "
                                             "the site first, then promote it again."));
    EXPECT_THAT(refused.err, HasSubstr("IndexNow did not take the pages"));
    ASSERT_EQ(api_.requests().size(), 1u);

    // Without --indexnow no request reaches the API (the count stays at one) and no IndexNow line
    // is printed.
    const auto plain = build({"--promote", "--out", "site", "--connect-to", api_.connectTo("api.indexnow.org")});
    EXPECT_EQ(api_.requests().size(), 1u) << "no request without --indexnow";
    EXPECT_THAT(plain.out, Not(HasSubstr("IndexNow")));
}

} // namespace
} // namespace velmora
