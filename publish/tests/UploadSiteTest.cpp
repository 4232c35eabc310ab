/*
 * Tests uploadSite over FTP and FTPS against local test servers. Each fixture writes every
 * uploadList file into a temporary folder, maps the typed host name to the local server through a
 * connect-to entry, and runs uploadSite with a form, a shared ProgressBar and a RecordingView.
 * Checks then read three things: the server's command log (parsed by named, stores and
 * countStartingWith), the files under the server's root, and the recorded bar states and notices.
 * Quirks given to the server (refuse, drop, full, stall, active) make it fail in set ways. The
 * FTPS tests point VELMORA_CA_FILE at a CA file only while a ScopedCaFile lives.
 */
#include "publish/UploadSite.h"
#include "net/InternetLink.h"
#include "testsupport/NetTestKit.h"

#include <atomic>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Never looked up for real: each fixture's connect-to entry sends this name to the local test
// server.
constexpr const char* kFtpHost = "ftp.example.test";
constexpr const char* kPassword = "pa ss:@/";

// What the dialog would have shown: every bar state and every box, in order.
struct RecordingView {
    // One entry per showProgress call, so the vector holds the whole sequence of bar states, not
    // just the last.
    std::vector<ProgressBar> bars;
    std::vector<Notice> notices;
    // The callbacks capture this, so the RecordingView must outlive the run. Assigning `recorder_
    // = {}` empties both vectors but keeps the same object, so the callbacks still land in it.
    PublishView view()
    {
        PublishView v;
        v.showProgress = [this](const ProgressBar& bar) { bars.push_back(bar); };
        v.showNotice = [this](const Notice& notice) { notices.push_back(notice); };
        return v;
    }
    // Only the position of each recorded bar, for comparing against lists such as
    // kFirstRunPositions.
    std::vector<int> positions() const
    {
        std::vector<int> result;
        for (const ProgressBar& bar : bars)
            result.push_back(bar.position);
        return result;
    }
};

// The names the log's commands of one kind ("CMD STOR ", "CMD RNTO ") name, in order.
std::vector<std::string> named(const std::vector<std::string>& log, std::string_view command)
{
    // Keeps only what follows the prefix. With command "CMD STOR ", the line "CMD STOR
    // /a.html.velmora-part" yields "/a.html.velmora-part".
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // A plain prefix test, so "CMD STOR " does not match other commands such as "CMD STOU".
        if (line.starts_with(command))
            lines.push_back(line.substr(command.size()));
    }
    return lines;
}

// The live names of the files stored, each under its temporary name.
std::vector<std::string> stores(const std::vector<std::string>& log)
{
    // The log accumulates over every run against the same server, so callers compare counts or
    // index from a saved size.
    std::vector<std::string> names = named(log, "CMD STOR ");
    for (std::string& name : names) {
        // A non-fatal check: a store under the live name is reported, but the name is still
        // returned.
        EXPECT_TRUE(name.ends_with(".velmora-part")) << name;
        // rfind strips the last occurrence: "/p/index.html.velmora-part" becomes "/p/index.html".
        // If the suffix is missing, npos keeps the whole name.
        name = name.substr(0, name.rfind(".velmora-part"));
    }
    return names;
}

// Returns size_t so the count compares directly with uploadList.size() and literals such as 1u.
std::size_t countStartingWith(const std::vector<std::string>& log, std::string_view prefix)
{
    // rfind(prefix, 0) only searches at position 0, so it is true exactly when the line starts
    // with prefix.
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// The content each file of the folder gets: its name and, for the pictures, every byte value.
std::string contentOf(std::string_view name)
{
    std::string content = "<" + std::string(name) + ">\r\n";
    if (name.ends_with(".gif") || name == "mainpic") {
        for (int i = 0; i < 256; ++i)
            content += static_cast<char>(i);
    }
    return content;
}

// Fixture for FTP runs: one FtpTestServer with optional quirks, a local folder filled in SetUp,
// and a bar_ that persists across upload calls within a test.
class UploadTest : public testing::Test {
protected:
    // Derived fixtures pass quirks here. The server is built in the initializer list, before SetUp
    // runs, so SetUp can already read its root and connect-to entry.
    explicit UploadTest(const testkit::FtpQuirks& quirks = {}) : server_("bob", kPassword, quirks) {}

    void SetUp() override
    {
        // The 5 s connect and stall limits bound how long a hung run can wait.
        network_.addConnectTo(server_.connectTo(kFtpHost));
        network_.connectTimeout = 5s;
        network_.stallTimeout = 5s;
        fs::create_directories(server_.root() / "home" / "www" / "pages" / "shop");
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder_ / entry.local, contentOf(entry.local));
    }
    UploadForm form(std::string destination = "/home/www/pages", bool hostingClient = true) const
    {
        return {kFtpHost, "bob", kPassword, std::move(destination), hostingClient};
    }

    // Builds fresh steps on each call from network_, so any change a test body makes to network_
    // before calling applies to that run.
    UploadReport upload(const UploadForm& form)
    {
        UploadSteps steps;
        steps.folder = folder_.path();
        // The settings are assigned, so later edits to network_ do not reach a run already made.
        steps.network = network_;
        // bar_ is passed by reference and keeps the state the previous call left; the second-run
        // test relies on this.
        return uploadSite(form, bar_, recorder_.view(), steps);
    }

    // relative_path drops the leading "/". "/home/www/pages/index.html" becomes
    // root/"home/www/pages/index.html"; appending an absolute path would replace the root instead.
    fs::path remote(std::string_view path) const { return server_.root() / fs::path(path).relative_path(); }

    // Declared first, so it is built before the other members that SetUp fills from it.
    testkit::FtpTestServer server_;
    testkit::TempDir folder_;
    ProgressBar bar_;
    RecordingView recorder_;
    // Copied into each run's steps by upload(); tests change it before calling to set timeouts or
    // add connect-to entries.
    net::Settings network_;
};

// After the login 5, then 10 per file up to the top of 0..100, 10 at the end, then 1 of 1..150.
const std::vector<int> kFirstRunPositions = {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 100, 100, 100, 100, 100, 1};

// A success box has an empty caption and the Warning icon.
const Notice kSuccess{"Upload Successful", "", NoticeIcon::Warning};
// Tests compare caption and icon exactly, but only the start of the text, because the reason
// follows after a CR LF.
const Notice kNotContacted{"Internet Congestion! The site could not be contacted.  Please try again.", "ERROR!",
                           NoticeIcon::None};

// The FTP sequence. One USER, every file stored under a temporary name and then renamed with RNTO
// to its live name in list order, active mode once per file, no passive command and no MKD.
TEST_F(UploadTest, EveryFileArrivesByteForByteInListOrderOverOneActiveLogin)
{
    const UploadReport report = upload(form());

    EXPECT_TRUE(report.successful());
    EXPECT_THAT(recorder_.notices, ElementsAre(kSuccess));
    std::vector<std::string> expected;
    for (const UploadEntry& entry : uploadList) {
        const std::string name = "/home/www/pages" + std::string(entry.remoteSuffix);
        expected.push_back(name);
        EXPECT_EQ(testkit::readFile(remote(name)), contentOf(entry.local)) << name;
    }
    // Copied once, so every check below sees the same snapshot.
    const auto log = server_.log();
    EXPECT_THAT(stores(log), ElementsAreArray(expected));
    // Every rename target equals the stored name with the suffix stripped, in the same order, so
    // each file is renamed right after it is stored.
    EXPECT_THAT(named(log, "CMD RNTO "), ElementsAreArray(expected));
    EXPECT_EQ(expected.front(), "/home/www/pages/index.html");
    EXPECT_EQ(expected.back(), "/home/www/pages/shop/saleslip.html");
    EXPECT_EQ(countStartingWith(log, "CMD USER"), 1u);
    // Exactly one active-mode command per file: EPRT or PORT, whichever was sent.
    EXPECT_EQ(countStartingWith(log, "CMD EPRT") + countStartingWith(log, "CMD PORT"), uploadList.size());
    EXPECT_EQ(countStartingWith(log, "CMD PASV") + countStartingWith(log, "CMD EPSV"), 0u);
    EXPECT_THAT(log, Contains("CMD TYPE I"));
    EXPECT_THAT(log, Contains("CMD QUIT"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("MKD"))));
}

// The final bar state is the reset one, both in the last recorded call and in bar_ itself, which
// the next run starts from.
TEST_F(UploadTest, TheBarFillsAtTheTenthFileAndIsSetBackToOneOf150BeforeTheBox)
{
    upload(form());
    EXPECT_THAT(recorder_.positions(), ElementsAreArray(kFirstRunPositions));
    // Every bar before the last reset runs up to 100, so the clamping to 100 in kFirstRunPositions
    // is against that top.
    for (std::size_t i = 0; i + 1 < recorder_.bars.size(); ++i)
        EXPECT_EQ(recorder_.bars[i].high, 100) << i;
    EXPECT_EQ(recorder_.bars.back(), (ProgressBar{1, 150, 1}));
    EXPECT_EQ(bar_, (ProgressBar{1, 150, 1}));
}

// The second run starts from bar_ at 1 of 150, so each position is the first run's step plus one:
// 1+5=6 after the login, then +10 per step up to 146. Nothing clamps, because 146 stays under 150.
TEST_F(UploadTest, ASecondUploadInTheSameOpeningRunsFromOneTo146AndSendsTheFilesAgain)
{
    upload(form());
    testkit::writeFile(folder_ / "index.html", "second version");
    // Clears the recorded bars and notices only; bar_ keeps the reset state from the first run.
    recorder_ = {};
    upload(form());

    EXPECT_THAT(recorder_.positions(), ElementsAre(6, 16, 26, 36, 46, 56, 66, 76, 86, 96, 106, 116, 126, 136, 146, 1));
    EXPECT_EQ(bar_, (ProgressBar{1, 150, 1}));
    EXPECT_THAT(recorder_.notices, ElementsAre(kSuccess));
    // Twice as many stores: unchanged files are sent again, not skipped.
    EXPECT_EQ(stores(server_.log()).size(), 2 * uploadList.size());
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/index.html")), "second version");
}

// The destination is joined to each remote suffix as typed. A trailing slash gives "//", an empty
// destination gives the root, and a relative one lands under the login folder.
TEST_F(UploadTest, RemoteNamesAreTheDestinationJoinedWithNothingAddedOrRemoved)
{
    struct Case {
        std::string destination;
        std::string firstStore;
        fs::path arrives;
    };
    const Case cases[] = {
        {"/home/www/pages/", "/home/www/pages//index.html", "home/www/pages/index.html"},
        {"", "/index.html", "index.html"},
        {"home/www", "home/www/index.html", "home/www/index.html"}, // from the login folder
    };
    for (const Case& c : cases) {
        fs::remove(server_.root() / c.arrives);
        // The log spans every iteration, so sent[before] is this run's first store, index.html.
        const std::size_t before = stores(server_.log()).size();
        upload(form(c.destination, false));
        const auto sent = stores(server_.log());
        ASSERT_GT(sent.size(), before) << c.destination;
        EXPECT_EQ(sent[before], c.firstStore) << c.destination;
        EXPECT_EQ(testkit::readFile(server_.root() / c.arrives), contentOf("index.html")) << c.destination;
    }
}

// Two stages on one server. The box clear skips the slip without failing; the box ticked with shop
// gone fails with the server's 550.
TEST_F(UploadTest, TheSalesSlipGoesOnlyWithTheBoxTickedAndOnlyWhereShopExists)
{
    // Box clear: never sent, and its absence is no failure.
    EXPECT_TRUE(upload(form("/home/www/pages", false)).successful());
    EXPECT_THAT(stores(server_.log()), Not(Contains(HasSubstr("saleslip"))));
    EXPECT_FALSE(fs::exists(remote("/home/www/pages/shop/saleslip.html")));

    // Box ticked, but no "shop" folder on the server: refused, not created, and reported.
    fs::remove_all(server_.root() / "home" / "www" / "pages" / "shop");
    // Resets the recording so the notice count below covers only the second run.
    recorder_ = {};
    const UploadReport report = upload(form());
    EXPECT_FALSE(report.successful());
    // The failed store did not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(server_.root() / "home" / "www" / "pages" / "shop"));
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_EQ(recorder_.notices[0].caption, "ERROR!");
    // The failure box is the header line, CR LF, then one "name (to path): reason" line per file
    // not sent.
    EXPECT_EQ(recorder_.notices[0].text, "Upload Failed!  These files were not sent:\r\n"
                                         "saleslip.html (to /home/www/pages/shop/saleslip.html): the server answered "
                                         "\"550 No such file or directory.\"");
    EXPECT_EQ(recorder_.bars.back(), (ProgressBar{1, 150, 1}));
}

// Pictures absent locally are skipped without failure, but a missing page fails the run.
TEST_F(UploadTest, PicturesAbsentFromTheFolderAreSkippedButAMissingPageFails)
{
    // Set A leaves no about.gif; no product picture was chosen; classic pages, so no
    // stylesheet or sized picture either.
    for (const char* absent :
         {"about.gif", "mainpic", "site.css", "mainpic.jpg", "mainpic.png", "mainpic.gif", "mainpic.webp"})
        fs::remove(folder_ / absent);
    UploadReport report = upload(form());
    // The seven removed files are the seven skipped. Positions still match the full list, so
    // skipped entries step the bar too.
    EXPECT_TRUE(report.successful());
    EXPECT_THAT(recorder_.notices, ElementsAre(kSuccess));
    EXPECT_THAT(stores(server_.log()), Not(Contains(HasSubstr("mainpic"))));
    EXPECT_EQ(std::count_if(report.files.begin(), report.files.end(),
                            [](const UploadedFile& f) { return f.status == UploadedFile::Status::Skipped; }),
              7);
    EXPECT_THAT(recorder_.positions(), ElementsAreArray(kFirstRunPositions));

    // freq.html is a page: its absence is a failure even though missing pictures were not.
    fs::remove(folder_ / "freq.html");
    recorder_ = {};
    report = upload(form());
    EXPECT_FALSE(report.successful());
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_EQ(recorder_.notices[0].text, "Upload Failed!  These files were not sent:\r\n"
                                         "freq.html (to /home/www/pages/freq.html): it is not in the output folder");
}

// Three ways of never reaching a login: a wrong password, a port that refuses connections, and a
// name that does not resolve. In each, nothing is sent and the bar keeps its prior state.
TEST_F(UploadTest, NoContactMeansNothingSentTheBarUntouchedAndTheCongestionBoxWithTheReason)
{
    // Mapped by the next line's connect-to entry, so "refused.example.test" reaches a local port
    // that refuses connections.
    testkit::RefusingPort refusing;
    network_.addConnectTo("refused.example.test:21:127.0.0.1:" + std::to_string(refusing.port()));
    // Shortened, so the refused case fails within a second.
    network_.connectTimeout = 1s;
    struct Case {
        const char* name;
        UploadForm form;
        std::string reason; // the start of the line after the described text
    };
    const Case cases[] = {
        {"wrong password",
         {kFtpHost, "bob", "wrong", "/home/www/pages", true},
         "The server refused the login: the server answered \"530 Authentication failed.\""},
        {"server refuses connections",
         {"refused.example.test", "bob", kPassword, "/home/www/pages", true},
         "The server did not accept a connection: "},
        {"name that does not resolve",
         {"no-such-host.invalid", "bob", kPassword, "/home/www/pages", true},
         "No server of that name could be found: "},
    };
    for (const Case& c : cases) {
        recorder_ = {};
        bar_ = ProgressBar{1, 150, 1};
        const UploadReport report = upload(c.form);
        EXPECT_FALSE(report.contacted) << c.name;
        EXPECT_THAT(report.files, IsEmpty()) << c.name;
        ASSERT_EQ(recorder_.notices.size(), 1u) << c.name;
        EXPECT_EQ(recorder_.notices[0].caption, kNotContacted.caption) << c.name;
        EXPECT_EQ(recorder_.notices[0].icon, kNotContacted.icon) << c.name;
        // The congestion text, CR LF, then the specific reason the run gives.
        EXPECT_THAT(recorder_.notices[0].text, testing::StartsWith(kNotContacted.text + "\r\n" + c.reason)) << c.name;
        EXPECT_THAT(recorder_.notices[0].text, Not(HasSubstr(kPassword))) << c.name;
        EXPECT_THAT(recorder_.bars, IsEmpty()) << c.name;
        EXPECT_EQ(bar_, (ProgressBar{1, 150, 1})) << c.name;
    }
    // Across all three cases, nothing was stored.
    EXPECT_THAT(stores(server_.log()), IsEmpty());
}

// Each entry is refused while the form is checked. Empty, a non-FTP scheme, a port above 65535,
// and a CR LF followed by a second command.
TEST_F(UploadTest, AServerAddressTypedWrongIsRefusedWithItsReasonBeforeAnythingConnects)
{
    const char* const typed[] = {"", "http://ftp.example.test", "ftp.example.test:99999",
                                 "ftp.example.test\r\nDELE /home/www/pages/index.html"};
    for (const char* server : typed) {
        recorder_ = {};
        const UploadReport report = upload({server, "bob", kPassword, "/home/www/pages", true});
        EXPECT_FALSE(report.contacted) << server;
        ASSERT_EQ(recorder_.notices.size(), 1u) << server;
        // The box shows exactly report.refusal, with no congestion text added.
        EXPECT_EQ(recorder_.notices[0].text, report.refusal) << server;
        EXPECT_EQ(recorder_.notices[0].caption, "ERROR!") << server;
        EXPECT_THAT(recorder_.bars, IsEmpty()) << server;
    }
    // An empty log means no case ever opened a connection to the server.
    EXPECT_THAT(server_.log(), IsEmpty());
}

// The old mapping is cleared and only port 2121 is mapped to the server, so success proves the
// typed port was used. Spaces, the scheme and a trailing slash are tolerated.
TEST_F(UploadTest, TheSchemeAndPortTypedInTheServerBoxAreWhereTheUploadGoes)
{
    network_.clearConnectTo();
    network_.addConnectTo(std::string(kFtpHost) + ":2121:127.0.0.1:" + std::to_string(server_.port()));
    const std::string typed[] = {" ftp://ftp.example.test:2121/ ", "ftp.example.test:2121"};
    for (const std::string& server : typed) {
        // Removed first, so each iteration's read proves that run wrote it.
        fs::remove(remote("/home/www/pages/index.html"));
        EXPECT_TRUE(upload({server, "bob", kPassword, "/home/www/pages", false}).successful()) << server;
        EXPECT_EQ(testkit::readFile(remote("/home/www/pages/index.html")), contentOf("index.html")) << server;
    }
}

class UploadRefusingTest : public UploadTest {
protected:
    // The server answers features.html's store with a refusal (553, per the expected text).
    UploadRefusingTest() : UploadTest(testkit::FtpQuirks{.refuse = {"features.html"}}) {}
};

TEST_F(UploadRefusingTest, AFileTheServerRefusesIsNamedInTheErrorBoxAndTheRestArrive)
{
    // The run fails, but every file after the refused one still arrives.
    const UploadReport report = upload(form());
    EXPECT_FALSE(report.successful());
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_EQ(recorder_.notices[0], (Notice{"Upload Failed!  These files were not sent:\r\n"
                                            "features.html (to /home/www/pages/features.html): the server answered "
                                            "\"553 Not allowed here.\"",
                                            "ERROR!", NoticeIcon::None}));
    EXPECT_FALSE(fs::exists(remote("/home/www/pages/features.html")));
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/about.html")), contentOf("about.html"));
    // The same positions as a clean run: a refused file still steps the bar.
    EXPECT_THAT(recorder_.positions(), ElementsAreArray(kFirstRunPositions));
}

class UploadDroppingTest : public UploadTest {
protected:
    // The server cuts the data connection while mainpic is being sent.
    UploadDroppingTest() : UploadTest(testkit::FtpQuirks{.drop = {"mainpic"}}) {}
};

TEST_F(UploadDroppingTest, AConnectionCutMidFileIsAFailureAndTheFilesAfterItStillGo)
{
    // 8 MiB, so the cut lands mid-transfer rather than after the whole file is written.
    testkit::writeFile(folder_ / "mainpic", std::string(8 * 1024 * 1024, 'p'));
    const UploadReport report = upload(form());
    EXPECT_FALSE(report.successful());
    EXPECT_THAT(server_.log(), Contains("DROP mainpic"));
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_EQ(recorder_.notices[0].caption, "ERROR!");
    EXPECT_THAT(recorder_.notices[0].text,
                testing::StartsWith("Upload Failed!  These files were not sent:\r\nmainpic (to "
                                    "/home/www/pages/mainpic): the transfer broke off ("));
    // Only mainpic is reported; files after it, such as ordernow.gif, are not named and do arrive.
    EXPECT_THAT(recorder_.notices[0].text, Not(HasSubstr("ordernow"))) << recorder_.notices[0].text;
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/ordernow.gif")), contentOf("ordernow.gif"));
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/shop/saleslip.html")), contentOf("saleslip.html"));
}

// Every live file on the server is either its old version or the new one, whole; no
// temporary file is left behind.
void expectOldOrNewAndNoLeftovers(const fs::path& root, const fs::path& folder)
{
    // For every entry, the live file holds either writeOldSite's "old <name>" or the exact new
    // local content. A mix or a truncated file fails.
    for (const UploadEntry& entry : uploadList) {
        const fs::path live = root / "home/www/pages" / fs::path(entry.remoteSuffix).relative_path();
        const std::string content = testkit::readFile(live);
        EXPECT_TRUE(content == "old " + std::string(entry.local) || content == testkit::readFile(folder / entry.local))
            << live;
    }
    // No temporary ".velmora-part" name is left anywhere under the server root.
    for (const auto& item : fs::recursive_directory_iterator(root))
        EXPECT_THAT(item.path().string(), Not(HasSubstr(".velmora-part")));
}

// Seeds every live file with "old <local name>", so expectOldOrNewAndNoLeftovers can tell old from
// new.
void writeOldSite(const fs::path& root)
{
    fs::create_directories(root / "home/www/pages/shop");
    for (const UploadEntry& entry : uploadList)
        testkit::writeFile(root / "home/www/pages" / fs::path(entry.remoteSuffix).relative_path(),
                           "old " + std::string(entry.local));
}

// One faulty-server setup for the parameterized test: its quirks, the file the box must name, and
// the start of that file's reason.
struct BrokenServerCase {
    const char* name;
    testkit::FtpQuirks quirks;
    const char* failed;  // the file named in the box
    const char* because; // the start of its reason
};

// gtest prints a parameter through this, so failure output shows the case name rather than raw
// bytes.
void PrintTo(const BrokenServerCase& c, std::ostream* out) { *out << c.name; }

class UploadBrokenServerTest : public testing::TestWithParam<BrokenServerCase> {};

// Uses its own server and folder, not UploadTest's, so each case gets fresh quirks and an old site
// already in place.
TEST_P(UploadBrokenServerTest, EveryLiveFileIsOldOrNewAndWholeAndTheBoxNamesWhatWasNotSent)
{
    const BrokenServerCase& c = GetParam();
    testkit::FtpTestServer server("bob", kPassword, c.quirks);
    writeOldSite(server.root());
    testkit::TempDir folder;
    for (const UploadEntry& entry : uploadList) // larger than one network read, so a cut lands mid-file
        testkit::writeFile(folder / entry.local, std::string(256 * 1024, 'n') + std::string(entry.local));
    ProgressBar bar;
    RecordingView recorder;
    UploadSteps steps;
    steps.folder = folder.path();
    steps.network.addConnectTo(server.connectTo(kFtpHost));
    steps.network.stallTimeout = 5s;
    const UploadReport report =
        uploadSite({kFtpHost, "bob", kPassword, "/home/www/pages", true}, bar, recorder.view(), steps);

    // A failure that leaves the site old-or-new, with one box naming the failed file.
    EXPECT_FALSE(report.successful());
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_THAT(recorder.notices[0].text,
                testing::StartsWith(std::string("Upload Failed!  These files were not sent:\r\n") + c.failed +
                                    " (to /home/www/pages/" + c.failed + "): " + c.because));
    expectOldOrNewAndNoLeftovers(server.root(), folder.path());
    // The failed file keeps its old content: no partial upload reached its live name.
    EXPECT_EQ(testkit::readFile(server.root() / "home/www/pages" / c.failed), "old " + std::string(c.failed));
    // ordernow.gif still arrives new, so one failed file does not stop the others.
    EXPECT_EQ(testkit::readFile(server.root() / "home/www/pages/ordernow.gif"),
              testkit::readFile(folder / "ordernow.gif"));
}

// The name generator picks by the first letter of the case name, since gtest names must be
// alphanumeric and these names hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadBrokenServerTest,
    testing::Values(
        BrokenServerCase{"cut in the fifth file", {.drop = {"about.html"}}, "about.html", "the transfer broke off"},
        BrokenServerCase{"disk full",
                         {.full = {"features.html"}},
                         "features.html",
                         "the server answered \"552 Insufficient storage space.\""}),
    [](const auto& testCase) { return std::string(testCase.param.name[0] == 'c' ? "CutInTheFifthFile" : "DiskFull"); });

// Parameterized by how active mode fails. GetParam is usable in the constructor because of
// WithParamInterface.
class UploadPassiveTest : public UploadTest, public testing::WithParamInterface<testkit::FtpQuirks::Active> {
protected:
    UploadPassiveTest() : UploadTest(testkit::FtpQuirks{.active = GetParam()}) {}
};

// Active mode fails on the first file; the run switches to passive for every file and adds a line
// saying so to the success box.
TEST_P(UploadPassiveTest, WhenActiveModeCannotWorkEveryFileArrivesInPassiveModeAndTheBoxSaysSo)
{
    // Bounds the wait for the server's connection back in active mode, so the NeverConnects case
    // falls back quickly.
    network_.activeWait = 300ms;
    const UploadReport report = upload(form());

    EXPECT_TRUE(report.successful());
    EXPECT_TRUE(report.passive);
    EXPECT_THAT(recorder_.notices,
                ElementsAre(Notice{"Upload Successful\r\nThe files went in passive mode: this computer could not be "
                                   "reached for active mode.",
                                   "", NoticeIcon::Warning}));
    for (const UploadEntry& entry : uploadList) {
        const std::string name = "/home/www/pages" + std::string(entry.remoteSuffix);
        EXPECT_EQ(testkit::readFile(remote(name)), contentOf(entry.local)) << name;
    }
    // Active mode is tried for the first file only.
    const auto log = server_.log();
    // A refused active command shows two EPRT/PORT commands, a silent one only one; both happen
    // for the first file only.
    EXPECT_EQ(countStartingWith(log, "CMD EPRT") + countStartingWith(log, "CMD PORT"),
              GetParam() == testkit::FtpQuirks::Active::Refused ? 2u : 1u);
    // One passive command per file, the first file included, so that file was retried in passive
    // mode.
    EXPECT_EQ(countStartingWith(log, "CMD EPSV") + countStartingWith(log, "CMD PASV"), uploadList.size());
}

INSTANTIATE_TEST_SUITE_P(
    Routers, UploadPassiveTest,
    testing::Values(testkit::FtpQuirks::Active::Refused, testkit::FtpQuirks::Active::NeverConnects),
    [](const auto& testCase) {
        // Alphanumeric names for the two cases.
        return std::string(testCase.param == testkit::FtpQuirks::Active::Refused ? "PortRefused" : "NoConnectionComes");
    });

class UploadStallingTest : public UploadTest {
protected:
    // The server stops answering during freq.html.
    UploadStallingTest() : UploadTest(testkit::FtpQuirks{.stall = {"freq.html"}}) {}
};

TEST_F(UploadStallingTest, AFileThatTimesOutStopsTheRunAndTheRestIsReportedNotSent)
{
    // One second, so the stall is detected quickly.
    network_.stallTimeout = 1s;
    const UploadReport report = upload(form());

    EXPECT_FALSE(report.successful());
    const auto log = server_.log();
    EXPECT_EQ(countStartingWith(log, "STALL"), 1u);
    // Nothing after freq.html is stored: a stall ends the run instead of moving to the next file.
    EXPECT_THAT(stores(log), ElementsAre("/home/www/pages/index.html", "/home/www/pages/testimonials.html",
                                         "/home/www/pages/freq.html"));
    // The report still holds every entry: the stalled file with a timeout reason, and every later
    // one marked not sent.
    ASSERT_EQ(report.files.size(), uploadList.size());
    EXPECT_EQ(report.files[1].status, UploadedFile::Status::Sent);
    EXPECT_THAT(report.files[2].reason, HasSubstr("Timeout"));
    for (std::size_t i = 3; i < report.files.size(); ++i)
        EXPECT_EQ(report.files[i].reason, "not sent: the server stopped answering") << i;
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_THAT(recorder_.notices[0].text, HasSubstr("\r\nsaleslip.html (to /home/www/pages/shop/saleslip.html): not "
                                                     "sent: the server stopped answering"));
    EXPECT_EQ(recorder_.bars.back(), (ProgressBar{1, 150, 1}));
}

// Cancel during the third file: it is reported cancelled, the files after it are reported not
// sent, and nothing after it is stored.
TEST_F(UploadTest, CancelEndsTheRunningUploadAndTheFilesSoFarAreReported)
{
    // Written by fileDone and read by cancelRequested.
    std::atomic<bool> cancel = false;
    std::vector<std::string> activity;
    PublishView view = recorder_.view();
    view.cancelRequested = [&cancel] { return cancel.load(); };
    view.showActivity = [&activity](const std::string& what) { activity.push_back(what); };
    UploadSteps steps;
    steps.folder = folder_.path();
    steps.network = network_;
    // Cancel is pressed while the third file is on its way.
    testkit::writeFile(folder_ / "freq.html", std::string(4 * 1024 * 1024, 'f'));
    // Sets the flag once testimonials.html finishes; the `cancel ||` keeps it set for every later
    // file.
    steps.fileDone = [&](const UploadedFile& file) { cancel = cancel || file.entry->local == "testimonials.html"; };
    const UploadReport report = uploadSite(form(), bar_, view, steps);

    EXPECT_FALSE(report.successful());
    ASSERT_EQ(report.files.size(), uploadList.size());
    EXPECT_EQ(report.files[0].status, UploadedFile::Status::Sent);
    EXPECT_EQ(report.files[1].status, UploadedFile::Status::Sent);
    EXPECT_EQ(report.files[2].reason, "the upload was cancelled");
    EXPECT_EQ(report.files[3].reason, "not sent: the upload was cancelled");
    // One activity entry per file started, then an empty string when the run ends.
    EXPECT_THAT(activity, ElementsAre("index.html", "testimonials.html", "freq.html", ""));
    // The cancelled file never reached its live name.
    EXPECT_FALSE(fs::exists(remote("/home/www/pages/freq.html")));
    EXPECT_THAT(stores(server_.log()), Not(Contains(HasSubstr("features"))));
}

TEST_F(UploadTest, AMissingPictureThatAPageShowsIsAFailure)
{
    // index.html now shows mainpic and home.gif, so their absence is a failure, while about.gif,
    // shown by no page, is only skipped.
    testkit::writeFile(folder_ / "index.html", "<img src=mainpic alt=picture>\r\n<img src=\"home.gif\">\r\n");
    fs::remove(folder_ / "mainpic");
    fs::remove(folder_ / "home.gif");
    fs::remove(folder_ / "about.gif"); // no page shows it: skipped
    const UploadReport report = upload(form());

    EXPECT_FALSE(report.successful());
    ASSERT_EQ(recorder_.notices.size(), 1u);
    // Every missing picture a page shows is listed, each on its own CR LF-separated line.
    EXPECT_EQ(
        recorder_.notices[0].text,
        "Upload Failed!  These files were not sent:\r\n"
        "home.gif (to /home/www/pages/home.gif): it is not in the output folder, and a page of the site shows it\r\n"
        "mainpic (to /home/www/pages/mainpic): it is not in the output folder, and a page of the site shows it");
}

// Phone-ready pages name their stylesheet and their sized picture, which go up with them;
// the picture's other formats, the classic "mainpic" and set A's company.gif are not there.
TEST_F(UploadTest, APhoneReadySiteSendsItsStylesheetAndSizedPicture)
{
    // The page links site.css and shows mainpic.png, so both are sent. The other picture formats
    // and company.gif, removed below, are skipped.
    testkit::writeFile(folder_ / "index.html", "<link rel=\"stylesheet\" href=\"site.css\">\r\n"
                                               "<img class=\"product\" src=\"mainpic.png\" alt=\"Box\">\r\n");
    for (const char* absent : {"mainpic", "mainpic.jpg", "mainpic.gif", "mainpic.webp", "company.gif"})
        fs::remove(folder_ / absent);
    UploadReport report = upload(form());
    EXPECT_TRUE(report.successful());
    EXPECT_THAT(stores(server_.log()),
                testing::IsSupersetOf({"/home/www/pages/site.css", "/home/www/pages/mainpic.png"}));
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/mainpic.png")), contentOf("mainpic.png"));
    // Five skipped: the five files removed above.
    EXPECT_EQ(std::count_if(report.files.begin(), report.files.end(),
                            [](const UploadedFile& f) { return f.status == UploadedFile::Status::Skipped; }),
              5);

    // With the linked stylesheet gone, the run fails and names it.
    fs::remove(folder_ / "site.css");
    recorder_ = {};
    report = upload(form());
    ASSERT_EQ(recorder_.notices.size(), 1u);
    EXPECT_EQ(
        recorder_.notices[0].text,
        "Upload Failed!  These files were not sent:\r\n"
        "site.css (to /home/www/pages/site.css): it is not in the output folder, and a page of the site shows it");
}

// "/x/../home/www/pages" is sent unresolved, and the server's resolution puts the file in
// /home/www/pages.
TEST_F(UploadTest, AFolderWithDotSegmentsGoesAsTypedAndTheServerResolvesIt)
{
    fs::create_directories(server_.root() / "x");
    EXPECT_TRUE(upload(form("/x/../home/www/pages", false)).successful());
    EXPECT_THAT(stores(server_.log()), Contains("/x/../home/www/pages/index.html"));
    EXPECT_EQ(testkit::readFile(remote("/home/www/pages/index.html")), contentOf("index.html"));
    // Nothing was created under a path from a wrong resolution of the dot segments.
    EXPECT_FALSE(fs::exists(server_.root() / "home/www/pages/x"));
    EXPECT_FALSE(fs::exists(server_.root() / "www"));
}

// A CR LF plus a second command in the user, password or folder field is refused before any
// connection.
TEST_F(UploadTest, ControlCharactersInTheUserPasswordOrFolderAreRefusedBeforeAnythingConnects)
{
    testkit::writeFile(server_.root() / "home/www/pages/keep.html", "keep");
    const UploadForm forms[] = {
        {kFtpHost, "bob\r\nDELE /home/www/pages/keep.html", kPassword, "/home/www/pages", false},
        {kFtpHost, "bob", std::string(kPassword) + "\r\nDELE /home/www/pages/keep.html", "/home/www/pages", false},
        {kFtpHost, "bob", kPassword, "/home/www/pages\r\nDELE /home/www/pages/keep.html", false},
    };
    for (const UploadForm& f : forms) {
        recorder_ = {};
        const UploadReport report = upload(f);
        EXPECT_FALSE(report.contacted);
        ASSERT_EQ(recorder_.notices.size(), 1u);
        EXPECT_THAT(recorder_.notices[0].text, HasSubstr("holds a control character"));
        EXPECT_THAT(recorder_.notices[0].text, Not(HasSubstr(kPassword)));
    }
    // An empty log means no connection was made; keep.html is untouched.
    EXPECT_THAT(server_.log(), IsEmpty());
    EXPECT_EQ(testkit::readFile(server_.root() / "home/www/pages/keep.html"), "keep");
}

// The form holds the single byte \xE9 while the server knows the two-byte UTF-8 form, so the login
// and folder only match if the run converts them to UTF-8.
TEST(UploadNonAsciiTest, FolderAndUserNamesGoOutAsUtf8)
{
    testkit::FtpTestServer server("jos\xC3\xA9", kPassword); // "josé" as the server knows it
    fs::create_directories(server.root() / "www" / "caf\xC3\xA9");
    testkit::TempDir folder;
    testkit::writeFile(folder / "index.html", "<index.html>");
    ProgressBar bar;
    RecordingView recorder;
    UploadSteps steps;
    steps.folder = folder.path();
    steps.network.addConnectTo(server.connectTo(kFtpHost));
    const UploadReport report =
        uploadSite({kFtpHost, "jos\xE9", kPassword, "/www/caf\xE9", false}, bar, recorder.view(), steps);

    // Streams the first notice's text if the login failed, to show why.
    ASSERT_TRUE(report.contacted) << recorder.notices.at(0).text;
    EXPECT_EQ(report.files.at(0).status, UploadedFile::Status::Sent);
    EXPECT_EQ(testkit::readFile(server.root() / "www" / "caf\xC3\xA9" / "index.html"), "<index.html>");
    // The USER command carries the UTF-8 bytes.
    EXPECT_THAT(server.log(), Contains("CMD USER jos\xC3\xA9"));
}

class UploadHostileReplyTest : public UploadTest {
protected:
    // The refusal reply carries raw control characters, an escape and a bell.
    UploadHostileReplyTest()
        : UploadTest(testkit::FtpQuirks{.refuse = {"index.html"}, .refuseReply = "553 \x1b]0;owned\x07 no"})
    {}
};

TEST_F(UploadHostileReplyTest, ControlCharactersOfAServerReplyAreShownAsHexEscapes)
{
    upload(form());
    ASSERT_EQ(recorder_.notices.size(), 1u);
    // Control bytes appear as \x escapes with uppercase hex; printable text stays as sent.
    EXPECT_THAT(
        recorder_.notices[0].text,
        HasSubstr("index.html (to /home/www/pages/index.html): the server answered \"553 \\x1B]0;owned\\x07 no\""));
}

// VELMORA_CA_FILE while it lives.
class ScopedCaFile {
public:
    // Overwrites any existing value (the third argument is 1).
    explicit ScopedCaFile(const fs::path& file) { ::setenv("VELMORA_CA_FILE", file.c_str(), 1); }
    // Unsets on destruction; a value present before construction is not restored.
    ~ScopedCaFile() { ::unsetenv("VELMORA_CA_FILE"); }
};

// Both FTPS servers in their stock TLS configuration, which requires every data connection to
// reuse the control connection's TLS session.
class UploadFtpsTest : public testing::TestWithParam<testkit::FtpsServerKind> {
protected:
    // Explicit TLS by default. Port 0 means the server's own port. server_ is declared before
    // port_, so it is built first and server_.port() is ready.
    explicit UploadFtpsTest(testkit::FtpsTls tls = testkit::FtpsTls::Explicit, int port = 0)
        : server_(GetParam(), tls), port_(port ? port : server_.port())
    {}
    void SetUp() override
    {
        // Maps "ftps.example.test" at port_ to the server, so the port in the typed URL decides
        // the route.
        network_.addConnectTo(server_.connectTo("ftps.example.test", port_));
        network_.stallTimeout = 5s;
        fs::create_directories(server_.root() / "www" / "shop");
        // Opens both folders to every user, so the server's unprivileged login can write into
        // them.
        fs::permissions(server_.root() / "www", fs::perms::all);
        fs::permissions(server_.root() / "www" / "shop", fs::perms::all);
        for (const UploadEntry& entry : uploadList)
            testkit::writeFile(folder_ / entry.local, contentOf(entry.local));
    }
    UploadReport upload()
    {
        UploadSteps steps;
        steps.folder = folder_.path();
        steps.network = network_;
        // Uses the ftps scheme with the port typed explicitly, as a user would enter it.
        const std::string server = "ftps://ftps.example.test:" + std::to_string(port_);
        // From the login folder: unprivileged, neither server can shut its users into their root.
        return uploadSite({server, server_.user(), server_.password(), "www", true}, bar_, recorder_.view(), steps);
    }

    testkit::FtpsTestServer server_;
    int port_; // the port typed after the server's name
    testkit::TempDir folder_;
    ProgressBar bar_;
    RecordingView recorder_;
    net::Settings network_;
};

// Two full runs over FTPS. TLS is negotiated (AUTH, then PROT P), passive from the start, one
// login per run, and every file's size checked before it is renamed.
TEST_P(UploadFtpsTest, EveryFileGoesOverTlsPassiveFromTheStartOnOneLoginReusingItsSession)
{
    const ScopedCaFile ca(server_.caFile());
    // Twice: the second run replaces every live file, each data connection again reusing the
    // login's TLS session.
    for (int run = 0; run < 2; ++run) {
        recorder_ = {};
        const UploadReport report = upload();
        // On failure, shows the box text and the server's log.
        ASSERT_TRUE(report.successful()) << recorder_.notices.at(0).text << "\n" << server_.log();
        // No word of active mode, which FTPS never tries.
        EXPECT_FALSE(report.passive);
        ASSERT_EQ(recorder_.notices.size(), 1u);
        EXPECT_EQ(recorder_.notices[0].text, "Upload Successful");
    }
    for (const UploadEntry& entry : uploadList) {
        const fs::path live = server_.root() / "www" / fs::path(entry.remoteSuffix).relative_path();
        EXPECT_EQ(testkit::readFile(live), contentOf(entry.local)) << live;
    }
    const std::vector<std::string> commands = server_.commands();
    EXPECT_THAT(commands, Contains(testing::StartsWith("AUTH ")));
    EXPECT_THAT(commands, Contains("PROT P"));
    // Passive from the first file on: no active-mode try, one login per run.
    EXPECT_EQ(countStartingWith(commands, "PORT") + countStartingWith(commands, "EPRT"), 0u);
    // Two USER commands: one per run.
    EXPECT_EQ(countStartingWith(commands, "USER"), 2u);
    // Every file is size-checked before it is renamed into place.
    for (const UploadEntry& entry : uploadList) {
        const std::string temporary = "www" + std::string(entry.remoteSuffix) + ".velmora-part";
        // Two SIZE commands per temporary name: one in each run.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "SIZE " + temporary), 2) << temporary;
        // The temporary name is gone after the rename.
        EXPECT_FALSE(fs::exists(server_.root() / temporary)) << temporary;
    }
}

// A certificate from a CA the client does not trust stops the run before login with the TLS error
// alone, and nothing is stored.
TEST_P(UploadFtpsTest, ACertificateNoTrustedCaSignedIsRefusedAloneWithCurlsDescriptionAndNothingIsSent)
{
    // The system's store (which knows nothing of the test's CA), then another CA.
    const std::optional<fs::path> stores[] = {std::nullopt, server_.otherCaFile()};
    for (const std::optional<fs::path>& store : stores) {
        // Lives only for this iteration, so the variable is unset again before the next one.
        std::optional<ScopedCaFile> ca;
        if (store)
            ca.emplace(*store);
        recorder_ = {};
        const UploadReport report = upload();
        EXPECT_FALSE(report.contacted);
        // The run marks this as a security refusal.
        EXPECT_TRUE(report.securityRefusal);
        // The refusal alone, without the congestion text's invitation to try again.
        ASSERT_EQ(recorder_.notices.size(), 1u);
        EXPECT_THAT(recorder_.notices[0].text,
                    testing::StartsWith("The secure connection (TLS) was refused: SSL certificate problem: "));
        EXPECT_EQ(recorder_.notices[0].caption, "ERROR!");
    }
    // No STOR was issued in either case.
    EXPECT_THAT(server_.commands(), Not(Contains(testing::StartsWith("STOR"))));
    EXPECT_FALSE(fs::exists(server_.root() / "www" / "index.html"));
}

// The test's name suffix: the server's name.
std::string serverName(const testing::TestParamInfo<testkit::FtpsServerKind>& server)
{
    // A readable suffix per server kind for the parameterized test names.
    return std::string(testkit::ftpsServerName(server.param));
}

// A host that offers only implicit TLS, on port 990 (reached here through the connect-to table).
class UploadImplicitFtpsTest : public UploadFtpsTest {
protected:
    // Implicit TLS, with 990 typed after the host name and mapped to the server's real port by
    // SetUp's connect-to entry.
    UploadImplicitFtpsTest() : UploadFtpsTest(testkit::FtpsTls::Implicit, 990) {}
};

TEST_P(UploadImplicitFtpsTest, FtpsOnPort990SpeaksTlsFromTheFirstByte)
{
    // Trusts the server's CA for this test.
    const ScopedCaFile ca(server_.caFile());
    const UploadReport report = upload();
    ASSERT_TRUE(report.successful()) << recorder_.notices.at(0).text << "\n" << server_.log();
    for (const UploadEntry& entry : uploadList) {
        const fs::path live = server_.root() / "www" / fs::path(entry.remoteSuffix).relative_path();
        EXPECT_EQ(testkit::readFile(live), contentOf(entry.local)) << live;
    }
    const std::vector<std::string> commands = server_.commands();
    // No AUTH: TLS starts at connect, so there is nothing to upgrade, yet PROT P still protects
    // the data connections.
    EXPECT_THAT(commands, Not(Contains(testing::StartsWith("AUTH "))));
    EXPECT_THAT(commands, Contains("PROT P"));
}

// Both server kinds for the implicit-TLS test.
INSTANTIATE_TEST_SUITE_P(StockServers, UploadImplicitFtpsTest,
                         testing::Values(testkit::FtpsServerKind::Vsftpd, testkit::FtpsServerKind::Proftpd),
                         serverName);

// Both server kinds for the explicit-TLS tests.
INSTANTIATE_TEST_SUITE_P(StockServers, UploadFtpsTest,
                         testing::Values(testkit::FtpsServerKind::Vsftpd, testkit::FtpsServerKind::Proftpd),
                         serverName);

} // namespace
} // namespace velmora
