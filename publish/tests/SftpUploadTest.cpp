// The Upload button's run with "sftp://" in the server box, against the local SFTP server.
#include "publish/UploadSite.h"
#include "testsupport/SftpTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testkit::SftpServerOptions;
using testkit::SftpTestServer;

constexpr const char* kHost = "sftp.example.test";
constexpr const char* kUser = "bob";
constexpr const char* kPassword = "pa ss:@/\"";

class SftpTest : public testkit::SftpTestFixture {
protected:
    // The Upload run's steps: the test's local folder sent to `server`, its host key trusted.
    UploadSteps trustedStepsTo(const SftpTestServer& server) const
    {
        UploadSteps steps;
        steps.folder = local.path();
        steps.network.addConnectTo(server.connectTo(kHost));
        steps.trustedHostKey = server.hostKey().fingerprint;
        return steps;
    }
};

// The Upload button's run with "sftp://" in the server box.
TEST_F(SftpTest, UploadSiteOverSftpAsksAboutAnUnknownKeyOrStopsWithItsFingerprint)
{
    SftpTestServer server(kUser, kPassword);
    fs::create_directories(server.root() / "www" / "shop");
    for (const UploadEntry& entry : uploadList)
        testkit::writeFile(local.path() / entry.local, "new " + std::string(entry.local));
    testkit::writeFile(server.root() / "www" / "index.html", "old index");
    const UploadForm form{" sftp://sftp.example.test:2222 ", kUser, kPassword, "/www", true};
    UploadSteps steps;
    steps.folder = local.path();
    steps.network.addConnectTo(server.connectTo(kHost, 2222));
    std::vector<Notice> notices, questions;
    const auto view = [&](std::optional<bool> answer) {
        PublishView v;
        v.showNotice = [&](const Notice& notice) { notices.push_back(notice); };
        if (answer) {
            v.askQuestion = [&questions, yes = *answer](const Notice& question) {
                questions.push_back(question);
                return yes;
            };
        }
        return v;
    };

    // Headless, nothing trusted: the box (or the command's message) names the fingerprint.
    ProgressBar bar;
    UploadReport report = uploadSite(form, bar, view(std::nullopt), steps);
    EXPECT_FALSE(report.contacted);
    ASSERT_EQ(notices.size(), 1u);
    // A security stop: its message alone, not the congestion text's "Please try again".
    EXPECT_THAT(notices[0].text, testing::StartsWith("The key of the server"));
    EXPECT_TRUE(report.securityRefusal);
    EXPECT_THAT(notices[0].text, HasSubstr("--trust-host-key " + server.hostKey().fingerprint));
    EXPECT_EQ(bar, ProgressBar{});

    // The window: No stops the same way, Yes sends every file.
    for (const bool answer : {false, true}) {
        notices.clear();
        questions.clear();
        report = uploadSite(form, bar, view(answer), steps);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].caption, "Upload Gateway");
        EXPECT_EQ(questions[0].icon, NoticeIcon::Question);
        EXPECT_THAT(questions[0].text, HasSubstr(server.hostKey().fingerprint));
        EXPECT_EQ(report.successful(), answer);
    }
    EXPECT_EQ(notices.back().text, "Upload Successful");
    for (const UploadEntry& entry : uploadList)
        EXPECT_EQ(testkit::readFile(server.root() / "www" / std::string(entry.remoteSuffix).substr(1)),
                  "new " + std::string(entry.local));
    EXPECT_THAT(leftovers(server.root() / "www"), IsEmpty());

    // Known now: the next run asks nothing.
    questions.clear();
    EXPECT_TRUE(uploadSite(form, bar, view(false), steps).successful());
    EXPECT_THAT(questions, IsEmpty());
}

TEST_F(SftpTest, UploadSiteHeadlessGoesOnWithTheTrustedFingerprint)
{
    SftpTestServer server(kUser, kPassword);
    fs::create_directories(server.root() / "www");
    for (const UploadEntry& entry : uploadList)
        testkit::writeFile(local.path() / entry.local, std::string(entry.local));
    const UploadSteps steps = trustedStepsTo(server);
    ProgressBar bar;
    const UploadReport report =
        uploadSite({"sftp://sftp.example.test", kUser, kPassword, "www", false}, bar, {}, steps);
    EXPECT_TRUE(report.successful());
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "index.html"), "index.html");
    EXPECT_EQ(countStartingWith(server.log(), "AUTH "), 1u);
}

// A server without posix-rename whose connection is cut between the two renames of index.html:
// that run is not a success and says so; the next one repairs and sends every file, and leaves
// nothing behind.
TEST_F(SftpTest, AfterACutBetweenTheRenamesTheNextRunLeavesEveryLiveFileNew)
{
    SftpServerOptions options;
    options.posixRename = false;
    options.cutAfterRename = {"index.html"};
    SftpTestServer server(kUser, kPassword, options);
    const fs::path www = server.root() / "www";
    fs::create_directories(www / "shop");
    for (const UploadEntry& entry : uploadList) {
        testkit::writeFile(local.path() / entry.local, "new " + std::string(entry.local));
        testkit::writeFile(www / std::string(entry.remoteSuffix).substr(1), "old");
    }
    const UploadSteps steps = trustedStepsTo(server);
    const UploadForm form{"sftp://sftp.example.test", kUser, kPassword, "/www", true};
    std::vector<Notice> notices;
    PublishView view;
    view.showNotice = [&](const Notice& notice) { notices.push_back(notice); };

    ProgressBar bar;
    const UploadReport cut = uploadSite(form, bar, view, steps);
    EXPECT_FALSE(cut.successful());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_THAT(notices[0].text, HasSubstr("index.html (to /www/index.html): the connection to the server was lost"));
    EXPECT_FALSE(fs::exists(www / "index.html"));
    EXPECT_THAT(leftovers(www), Not(IsEmpty()));

    const UploadReport next = uploadSite(form, bar, view, steps);
    EXPECT_TRUE(next.successful());
    EXPECT_EQ(notices.back().text, "Upload Successful");
    for (const UploadEntry& entry : uploadList)
        EXPECT_EQ(testkit::readFile(www / std::string(entry.remoteSuffix).substr(1)),
                  "new " + std::string(entry.local));
    EXPECT_THAT(leftovers(www), IsEmpty());
    EXPECT_THAT(leftovers(www / "shop"), IsEmpty());
}

// A set-aside file the run cannot remove: the run names it and is not a success.
TEST_F(SftpTest, ALeftoverThatCannotBeRepairedIsNotASuccess)
{
    SftpTestServer server(kUser, kPassword);
    const fs::path www = server.root() / "www";
    fs::create_directories(www / "about.html.velmora-old" / "inside");
    testkit::writeFile(www / "about.html", "old");
    for (const UploadEntry& entry : uploadList)
        testkit::writeFile(local.path() / entry.local, "new");
    const UploadSteps steps = trustedStepsTo(server);
    ProgressBar bar;
    const UploadReport report =
        uploadSite({"sftp://sftp.example.test", kUser, kPassword, "/www", false}, bar, {}, steps);
    EXPECT_FALSE(report.successful());
    EXPECT_THAT(report.notice().text,
                HasSubstr("about.html (to /www/about.html): an earlier upload that was cut off left "
                          "/www/about.html.velmora-old, which could not be removed"));
    EXPECT_EQ(testkit::readFile(www / "about.html"), "old");
    EXPECT_EQ(testkit::readFile(www / "index.html"), "new");
}

// The dialog's Cancel reaches a login that gets no answer: a server that takes the connection
// and never says a word.
TEST_F(SftpTest, CancelEndsTheWaitForASilentServerWithinASecond)
{
    const testkit::SilentPort silent;
    for (const UploadEntry& entry : uploadList)
        testkit::writeFile(local.path() / entry.local, "new");
    UploadSteps steps;
    steps.folder = local.path();
    steps.network.addConnectTo(silent.connectTo(kHost, 22));
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PublishView view;
    view.cancelRequested = [start] { return Clock::now() - start > std::chrono::milliseconds(300); };
    ProgressBar bar;
    const UploadReport report =
        uploadSite({"sftp://sftp.example.test", kUser, kPassword, "/www", false}, bar, view, steps);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(report.contacted);
    EXPECT_THAT(report.whyNotContacted, HasSubstr("cancelled"));
}

} // namespace
} // namespace velmora
