/*
 * Runs velmora-build either in process through runBuildCommand, capturing both streams, or as a
 * separate program through std::system. Each case works inside a fresh temporary folder that the
 * fixture makes current. The cases check the exit codes: 0 for success, 1 for a failure while
 * working, and 2 for a usage or input error reported as one line on standard error. They also
 * check that bad input leaves nothing behind, how a state file and a saved profile combine, where
 * picture paths are read from, and that the manual page covers every option --help names.
 */
#include "cli/BuildCommand.h"
#include "model/StateJson.h"
#include "testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The exit status and the full text written to each stream by one run, so a case can compare whole
// messages.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs in this process, so relative names resolve against the fixture's current directory; both
// streams are string streams and nothing reaches the terminal.
Outcome run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runBuildCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Each case gets an empty folder as its current directory. work_ is declared before inWork_, so it
// is built first and its path exists when inWork_ switches to it.
class BuildCommand : public ::testing::Test {
protected:
    BuildCommand() : inWork_(work_.path()) {}
    test::TempDir work_;
    test::CurrentDirectory inWork_;
};

TEST_F(BuildCommand, BadUsageExitsTwoWithAOneLineReason)
{
    // Each pair holds the arguments and the exact expected line. /dev/zero reads without end, so
    // it hits the size limit before any parsing; "." exists but is a folder.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frobnicate"}, "velmora-build: unknown argument --frobnicate (see --help)"},
        {{"--state"}, "velmora-build: --state needs a value"},
        {{"--out"}, "velmora-build: --out needs a value"},
        {{"--state", "missing.json"}, "velmora-build: cannot read state file missing.json: No such file or directory"},
        {{"--state", "/dev/zero"}, "velmora-build: state file /dev/zero is larger than 64 MiB"},
        {{"--state", "."}, "velmora-build: state file . is a folder, not a file"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, std::string(message) + "\n") << "one line, without the whole usage";
        EXPECT_EQ(r.out, "");
    }
    // No usage error may leave anything behind, not even an empty output folder.
    EXPECT_TRUE(fs::is_empty(work_.path()));
}

TEST_F(BuildCommand, OutputThatCannotBeWrittenIsAFailure)
{
    test::writeFile(work_ / "state.json", R"({"companyName": "Acme"})");
    // The real program runs through the shell so that standard output can be /dev/full, where
    // every write fails with ENOSPC. Both the usage text and the printed state must turn that into
    // exit 1 and this one message, even though --help alone exits 0.
    for (const std::string args : {"--help", "--state state.json --print-state"}) {
        const std::string command =
            "cd '" + work_.path().string() + "' && '" + VELMORA_BUILD_PROGRAM + "' " + args + " > /dev/full 2> err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
        EXPECT_EQ(test::readFile(work_ / "err.txt"),
                  "velmora-build: cannot write the output: No space left on device\n")
            << args;
    }
}

TEST_F(BuildCommand, ABadStateFileExitsTwoAndWritesNothing)
{
    // An unknown key, a wrong type, an array of 5 where 6 strings are needed, and cut-off JSON are
    // each caught before anything is written, although --out is given.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"colour": "red"})", "\"colour\": unknown key"},
        {R"({"hostingCustomer": 1})", "\"hostingCustomer\": must be true or false"},
        {R"({"features": ["1", "2", "3", "4", "5"]})", "\"features\": must be an array of 6 strings"},
        {"{\"price\": ", "not valid JSON"},
    };
    for (const auto& [json, message] : cases) {
        test::writeFile(work_ / "state.json", json);
        const Outcome r = run({"--state", "state.json", "--out", "site", "--print-state"});
        EXPECT_EQ(r.status, 2) << json;
        EXPECT_THAT(r.err, HasSubstr(std::string("velmora-build: state.json: ") + message));
        // Exactly one newline: the reason alone, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(work_ / "site"));
    }
}

TEST_F(BuildCommand, PrintsTheStateWithoutWritingASite)
{
    // The JSON escape for é must end up as the single byte E9 in the profile's companyName.
    test::writeFile(work_ / "state.json", R"({"companyName": "Caf\u00e9", "navBarColor": "#5577AA"})");
    const Outcome r = run({"--state", "state.json", "--print-state"});
    EXPECT_EQ(r.status, 0) << r.err;
    SiteProfile printed;
    applyStateJson(printed, r.out);
    EXPECT_EQ(printed.companyName, "Caf\xE9");
    // The colour's three bytes come back reversed behind a zero byte: 55 77 AA is printed as
    // 0X00AA7755, both in the parsed profile and in the printed JSON text.
    EXPECT_EQ(printed.navBarColor.text(), "0X00AA7755");
    EXPECT_THAT(r.out, HasSubstr("\"navBarColor\": \"0X00AA7755\""));
    EXPECT_TRUE(fs::exists(work_ / "state.json"));
    // Only state.json is in the folder, so --print-state wrote neither a site nor any other file.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_.path()), fs::directory_iterator()), 1);
}

TEST_F(BuildCommand, WritesTheSiteIntoTheFolderItCreates)
{
    // With company Acme and button set B, the index page carries <big>A</big>. deep/site does not
    // exist yet and is created together with its parent.
    test::writeFile(work_ / "state.json", R"({"companyName": "Acme", "buttonSet": {"buttonChoice": "B"}})");
    const Outcome r = run({"--state", "state.json", "--out", "deep/site"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_THAT(test::readFile(work_ / "deep/site/index.html"), HasSubstr("<big>A</big>"));
}

TEST_F(BuildCommand, ListsTheFilesItCouldNotWriteAndExitsOne)
{
    // A folder named order.html makes that page unwritable, and the picture names a missing file.
    // The run goes on, lists both failures under one heading and exits 1.
    fs::create_directories(work_ / "site" / "order.html");
    test::writeFile(work_ / "state.json", R"({"picturePath": "absent.jpg"})");
    const Outcome r = run({"--state", "state.json", "--out", "site"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("velmora-build: the site in site is incomplete:\n"));
    EXPECT_THAT(r.err, HasSubstr("  site/order.html: could not write the page: Is a directory\n"));
    EXPECT_THAT(r.err, HasSubstr("  site/mainpic: could not copy absent.jpg: No such file or directory\n"));
    // The pages that could be written are complete, ending with </html> and CR LF.
    EXPECT_THAT(test::readFile(work_ / "site/index.html"), ::testing::EndsWith("</html>\r\n"));
}

TEST_F(BuildCommand, SavesAndLoadsProfilesInTheFixedOrderOfActions)
{
    test::writeFile(work_ / "state.json", R"({"companyName": "Acme", "siteUrl": "www.acme.test",
                                             "navBarColor": "#5577AA", "hostingCustomer": true})");
    // Saving a profile alone writes no site.
    const Outcome saved = run({"--state", "state.json", "--save-profile", "acme.dat"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_FALSE(fs::exists(work_ / "index.html")) << "saving alone writes no site";

    // The profile is loaded over the state: its texts win, everything else stays.
    test::writeFile(work_ / "other.json", R"({"companyName": "Other", "navBarColor": "#112233"})");
    // Loaded over other.json, the profile brings back companyName and siteUrl. navBarColor stays
    // as other.json gives it, and hostingCustomer, true when the profile was saved, is false as
    // other.json leaves it.
    const Outcome loaded = run({"--state", "other.json", "--profile", "acme.dat", "--print-state"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    SiteProfile printed;
    applyStateJson(printed, loaded.out);
    EXPECT_EQ(printed.companyName, "Acme");
    EXPECT_EQ(printed.siteUrl, "www.acme.test");
    // #112233 reversed behind a zero byte gives 0X00332211.
    EXPECT_EQ(printed.navBarColor.text(), "0X00332211");
    EXPECT_FALSE(printed.hostingCustomer);
}

// A relative picture path is read beside the state file, but the record keeps it as written:
// state -> profile -> state gives back the same text, wherever the command runs.
TEST_F(BuildCommand, APicturePathKeepsItsTextThroughAProfile)
{
    // The second name is an ordinary file name on this system, backslashes and colon included.
    // Each round starts from an empty "in" folder.
    for (const std::string picture : {"box.jpg", "C:\\Pictures\\box.jpg"}) {
        SCOPED_TRACE(picture);
        fs::remove_all(work_ / "in");
        fs::create_directories(work_ / "in");
        test::writeFile(work_ / "in" / picture, "JPEG " + picture);
        // Each backslash is doubled so the name is a valid JSON string.
        std::string quoted;
        for (const char c : picture)
            quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        test::writeFile(work_ / "in/state.json", R"({"companyName": "Acme", "picturePath": ")" + quoted + "\"}");

        // The relative picture is read from in/, beside the state file, not from the current
        // folder.
        const Outcome saved = run({"--state", "in/state.json", "--save-profile", "acme.dat", "--out", "site"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(test::readFile(work_ / "site/mainpic"), "JPEG " + picture) << "read beside the state file";

        // Printing from the state file and from the saved profile must both give back the picture
        // text exactly as written.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--state", "in/state.json", "--print-state"},
              std::vector<std::string>{"--profile", "acme.dat", "--print-state"}}) {
            const Outcome printed = run(args);
            ASSERT_EQ(printed.status, 0) << printed.err;
            SiteProfile back;
            applyStateJson(back, printed.out);
            EXPECT_EQ(back.picturePath, picture) << args[0];
            EXPECT_EQ(back.companyName, "Acme");
        }
    }
    // A picture that a profile brings over the state's is taken from the current directory.
    test::writeFile(work_ / "box.jpg", "from the current folder");
    test::writeFile(work_ / "here.json", R"({"picturePath": "box.jpg"})");
    ASSERT_EQ(run({"--state", "here.json", "--save-profile", "here.dat"}).status, 0);
    const Outcome mixed = run({"--state", "in/state.json", "--profile", "here.dat", "--out", "mixed"});
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_EQ(test::readFile(work_ / "mixed/mainpic"), "from the current folder");
}

TEST_F(BuildCommand, AProfileThatEndsEarlyFailsWithThePastEndMessage)
{
    // Five bytes that end before the profile reader has what it needs. The length is passed
    // explicitly, so the bytes are taken exactly as listed.
    test::writeFile(work_ / "short.dat", std::string("\x03"
                                                     "abc"
                                                     "\x02",
                                                     5));
    const Outcome r = run({"--profile", "short.dat", "--out", "site"});
    EXPECT_EQ(r.status, 1);
    // A cut-off profile exits 1 with this message, and no output folder is created.
    EXPECT_EQ(r.err, "velmora-build: An attempt was made to access an unnamed file past its end.\n");
    EXPECT_FALSE(fs::exists(work_ / "site"));

    // A missing profile also exits 1 and names the file with the system's reason, unlike a missing
    // state file, which is usage code 2.
    const Outcome missing = run({"--profile", "absent.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("absent.dat: No such file or directory"));
}

TEST_F(BuildCommand, HelpPrintsTheUsage)
{
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, ::testing::StartsWith("usage: velmora-build [--state FILE.json]"));
    // The usage text must warn that a file named test.txt in the current directory is replaced.
    EXPECT_THAT(r.out, HasSubstr("test.txt in the\ncurrent directory, replacing a file of that name"));
}

// The manual page keeps up with the program: every option that --help names is described.
TEST_F(BuildCommand, TheManualPageNamesEveryOptionOfTheUsage)
{
    const std::string usage = run({"--help"}).out;
    const std::string page = test::readFile(fs::path(VELMORA_SOURCE_DIR) / "packaging/velmora-build.1");
    // Collects each distinct long option named anywhere in the usage text.
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    // At least 13 options are required, so a usage text that lost most of its options cannot pass
    // by naming only a few.
    EXPECT_GE(options.size(), 13u) << "the options of today at least: " << usage;
    for (const std::string& name : options) {
        // roff writes each '-' of an option as "\-"; an option is described under a .TP tag.
        const std::string tag = std::regex_replace(name, std::regex("-"), "\\-");
        // An option counts as described only as the tag of a .TP entry, in any of the three forms
        // bold-italic, bold-roman or bold alone.
        const bool described = page.find(".TP\n.BI " + tag + " ") != std::string::npos ||
                               page.find(".TP\n.BR " + tag + " ") != std::string::npos ||
                               page.find(".TP\n.B " + tag + "\n") != std::string::npos;
        EXPECT_TRUE(described) << name << " is not described";
    }
    // The environment variables it names, too.
    const std::size_t section = page.find(".SH ENVIRONMENT\n");
    ASSERT_NE(section, std::string::npos);
    const std::string environment = page.substr(section);
    EXPECT_THAT(usage, HasSubstr("VELMORA_FTP_PASSWORD"));
    EXPECT_THAT(environment.substr(0, environment.find(".SH ", 1)), HasSubstr(".TP\n.B VELMORA_FTP_PASSWORD\n"));
}

// The installed program finds its pictures from its own location, whatever the current folder.
TEST_F(BuildCommand, TheProgramBuildsTheExampleFromAnyFolder)
{
    // The program runs from an unrelated folder, given the example's state file by its absolute
    // path; stderr is merged into stdout.
    const fs::path source = VELMORA_SOURCE_DIR;
    // The example names its picture relative to its own folder.
    const std::string command = "cd '" + work_.path().string() + "' && '" + VELMORA_BUILD_PROGRAM + "' --state '" +
                                (source / "examples/harbor-lane/state.json").string() + "' --out site 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* name : {"index.html", "saleslip.html", "home.gif", "about.gif", "ordernow.gif", "mainpic"})
        EXPECT_TRUE(fs::exists(work_ / "site" / name)) << name;
    // The site's home.gif must be a copy of home2.gif from the data images, and mainpic a copy of
    // the example's own picture.
    EXPECT_EQ(test::readFile(work_ / "site/home.gif"), test::readFile(source / "data/images/home2.gif"));
    EXPECT_EQ(test::readFile(work_ / "site/mainpic"), test::readFile(source / "examples/harbor-lane/soap-box.jpg"));
}

} // namespace
} // namespace velmora
