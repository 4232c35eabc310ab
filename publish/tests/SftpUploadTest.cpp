// The Upload button's run with "sftp://" in the server box, against the local SFTP server.
#include "publish/UploadSite.h"
#include "testsupport/SftpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;
using testkit::ScopedVariable;
using testkit::SftpTestServer;

constexpr const char* kHost = "sftp.example.test";
constexpr const char* kUser = "bob";
constexpr const char* kPassword = "pa ss:@/\"";

// A home and data folder of the test's own, so no key or known host of the machine's user
// takes part.
class SftpTest : public testing::Test {
protected:
    testkit::TempDir home;
    ScopedVariable homeVariable{"HOME", home.path().string()};
    ScopedVariable dataVariable{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedVariable agentVariable{"SSH_AUTH_SOCK", std::nullopt};
    testkit::TempDir local;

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
    static std::size_t countStartingWith(const std::vector<std::string>& log, std::string_view prefix)
    {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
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
    UploadSteps steps;
    steps.folder = local.path();
    steps.network.addConnectTo(server.connectTo(kHost));
    steps.trustedHostKey = server.hostKey().fingerprint;
    ProgressBar bar;
    const UploadReport report =
        uploadSite({"sftp://sftp.example.test", kUser, kPassword, "www", false}, bar, {}, steps);
    EXPECT_TRUE(report.successful());
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "index.html"), "index.html");
    EXPECT_EQ(countStartingWith(server.log(), "AUTH "), 1u);
}

} // namespace
} // namespace velmora
