#include "generator/CreateSite.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TmpfsMount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One program run: a private output folder, the built pictures and a page style that several
// CREATEs share.
class CreateSiteRuns : public ::testing::Test {
protected:
    CreateSiteRuns()
    {
        fs::create_directory(site());
        folders_.outputFolder = site();
        folders_.pictureFolder = test::builtPictureFolder();
    }

    fs::path site() const { return work_ / "site"; }
    std::string page(const char* name) const { return test::readFile(site() / name); }
    CreateReport create() { return CreateSite(profile_, secureHost_, folders_, pageStyle_); }

    // Every whole page and picture of the folder, by name.
    std::map<std::string, std::string> folderContents() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : test::listFolder(site()))
            files[name] = test::readFile(site() / name);
        return files;
    }

    test::TempDir work_;
    SiteProfile profile_;
    std::string secureHost_ = "secure42.hostingpartner.example";
    SiteFolders folders_;
    PageStyle pageStyle_;
};

// Characters beyond Windows-1252 are held as references and reach the pages whole: the banner
// enlarges a reference as one character, and a quoted face name keeps it unescaped.
TEST_F(CreateSiteRuns, CharactersBeyondTheCodePageReachThePagesAsWholeReferences)
{
    profile_.companyName = "&#1055;&#1088; &#128512;x &amp;";
    profile_.homeBody = "&#1055;&#1088;\r\n\xE9";
    profile_.faqStyle.faceName = "&#23435; Song & Co";
    ASSERT_TRUE(create().ok());
    const std::string index = page("index.html");
    EXPECT_THAT(index,
                HasSubstr("<font face=Arial color=\"\"><big>&#1055;</big></font><font face=Arial color=\"\">&#1088;"
                          "<font color=\"\" face=Arial><big>&#128512;</big></font>x"
                          "<font color=\"\" face=Arial><big>&</big></font>amp;</font></big></big></strong></td>"));
    EXPECT_THAT(index, HasSubstr("&#1055;&#1088;<br></p>\r\n\r\n\xE9"));
    EXPECT_THAT(page("freq.html"), HasSubstr("<font face=\"&#23435; Song &amp; Co\" color=#"));
}

// A page, bar, accent or link colour never chosen is written as an empty quoted value: a bare
// "bgcolor= marginheight=0" makes a browser read "marginheight=0" as the colour (dark red).
TEST_F(CreateSiteRuns, AColourNeverChosenIsAnEmptyQuotedValue)
{
    const std::regex bare(R"((bgcolor|bordercolor|color) ?=[ >])");
    const auto check = [&](const char* what) {
        for (const char* name :
             {"index.html", "testimonials.html", "freq.html", "features.html", "about.html", "order.html"}) {
            const std::string html = page(name);
            std::smatch found;
            EXPECT_FALSE(std::regex_search(html, found, bare)) << what << ", " << name << ": " << found.str();
            EXPECT_THAT(html, HasSubstr("bgcolor=\"\"")) << what << ", " << name;
        }
    };
    ASSERT_TRUE(create().ok());
    check("nothing chosen");
    // A chosen bar colour is written as before, beside the page colour still unchosen.
    profile_.navBarColor = ColorText::fromValue(0x00AA7755);
    ASSERT_TRUE(create().ok());
    check("bar colour chosen");
    EXPECT_THAT(page("index.html"), HasSubstr("<td width=129 bgcolor=5577AA valign=top>"));
    EXPECT_THAT(page("index.html"), HasSubstr("<a href = index.html><font face = Arial color =\"\">Home</a><br>"));
}

TEST_F(CreateSiteRuns, MembersNoStyleChoiceSetsKeepTheirValueFromAnEarlierRun)
{
    profile_.buttonSet = {'A', '\0'};
    ASSERT_TRUE(create().ok());
    EXPECT_THAT(page("index.html"), HasSubstr("color=#4E9B8C"));

    // The lists never go back to none, so a run without a template needs a fresh record here.
    profile_ = SiteProfile();
    profile_.navLinkColor = ColorText::fromValue(0x0000FF00);
    ASSERT_TRUE(create().ok());
    EXPECT_EQ(pageStyle_.accentColor, "#4E9B8C");
    EXPECT_EQ(pageStyle_.aboutImage, "company.gif");
    const std::string index = page("index.html");
    EXPECT_THAT(index, HasSubstr("<font face=Arial color=#4E9B8C>"));
    EXPECT_THAT(index, HasSubstr("<a href = about.html><font face = Arial color =00FF00>About</a><br>"));
}

TEST_F(CreateSiteRuns, FilesOfAnEarlierRunStayUnlessRewrittenAndTheSalesSlipIsEmptied)
{
    profile_.buttonSet = {'A', '\0'};
    profile_.hostingCustomer = true;
    profile_.siteUrl = "www.acme.test";
    ASSERT_TRUE(create().ok());
    EXPECT_THAT(page("saleslip.html"), HasSubstr("<TITLE>Sales Slip</TITLE>"));

    profile_.buttonSet = {'B', '\0'};
    profile_.hostingCustomer = false;
    ASSERT_TRUE(create().ok());
    EXPECT_EQ(page("saleslip.html"), "");
    EXPECT_TRUE(fs::exists(site() / "company.gif")) << "left from the set A run";
    EXPECT_EQ(test::readFile(site() / "about.gif"), test::readFile(folders_.pictureFolder / "about2.gif"));
    EXPECT_EQ(test::readFile(site() / "home.gif"), test::readFile(folders_.pictureFolder / "home2.gif"));
    // Nothing is written beside the output folder, for a hosting customer neither.
    EXPECT_EQ(test::listFolder(work_.path()), std::vector<std::string>{"site"});
}

TEST_F(CreateSiteRuns, CopiesTheProductPictureAndLeavesAnOldOneWhenNoneIsChosen)
{
    test::writeFile(work_ / "my picture.png", "PNG bytes");
    profile_.picturePath = (work_ / "my picture.png").string();
    ASSERT_TRUE(create().ok());
    EXPECT_EQ(test::readFile(site() / "mainpic"), "PNG bytes");

    profile_.picturePath.clear();
    ASSERT_TRUE(create().ok());
    EXPECT_TRUE(fs::exists(site() / "mainpic"));
    EXPECT_THAT(page("index.html"), ::testing::Not(HasSubstr("<img src=mainpic")));
}

TEST_F(CreateSiteRuns, ReportsEveryFileItCouldNotWrite)
{
    profile_.buttonSet = {'C', '\0'};
    profile_.picturePath = (work_ / "no such picture.jpg").string();
    folders_.pictureFolder = work_ / "no pictures here";
    fs::create_directory(site() / "about.html"); // a page that cannot be created

    const CreateReport report = create();

    EXPECT_FALSE(report.ok());
    std::vector<std::string> files;
    for (const FileFailure& failure : report.failures)
        files.push_back(failure.file.filename().string());
    EXPECT_THAT(files, ::testing::UnorderedElementsAre("faq.gif", "home.gif", "features.gif", "about.gif", "order.gif",
                                                       "ordernow.gif", "testimonials.gif", "about.html", "mainpic"));
    for (const FileFailure& failure : report.failures) {
        if (failure.file.filename() == "about.html")
            EXPECT_EQ(failure.reason, "could not write the page: Is a directory");
        else
            EXPECT_THAT(failure.reason, HasSubstr("No such file or directory"));
    }
    EXPECT_THAT(report.failures.front().reason, HasSubstr("faq3.gif")) << "names the missing source";
    // Everything else was still written.
    EXPECT_THAT(page("index.html"), ::testing::EndsWith("</html>\r\n"));
    EXPECT_THAT(page("order.html"), ::testing::EndsWith("</html>\r\n"));
}

TEST_F(CreateSiteRuns, AMissingOutputFolderFailsEveryPage)
{
    folders_.outputFolder = work_ / "gone";
    const CreateReport report = create();
    ASSERT_EQ(report.failures.size(), OutputDir::kPageFiles.size());
    EXPECT_EQ(report.failures[0].file, work_ / "gone" / "index.html");
    EXPECT_FALSE(fs::exists(work_ / "gone"));
}

// A hosting customer's order links, form and sales slip address the secure server as it is
// given, under the site's stem; other customers' pages never name it.
TEST_F(CreateSiteRuns, AHostingCustomersPagesAddressTheSecureServerGiven)
{
    profile_.siteUrl = "www.acme.test";
    profile_.hostingCustomer = true;
    ASSERT_TRUE(create().ok());
    const std::string server = "https://secure42.hostingpartner.example";
    EXPECT_THAT(page("index.html"), HasSubstr("<a href = " + server + "/acme/order.html>"));
    EXPECT_THAT(page("order.html"), HasSubstr("<form method=post action=" + server + "/cgi-acme/shop/boutique.cgi>"));
    EXPECT_THAT(page("saleslip.html"), HasSubstr(" action=" + server + "/cgi-acme/shop/boutique.cgi>"));

    profile_.hostingCustomer = false;
    ASSERT_TRUE(create().ok());
    for (const char* name : OutputDir::kPageFiles)
        EXPECT_THAT(page(name), ::testing::Not(HasSubstr("secure42"))) << name;
}

TEST_F(CreateSiteRuns, TemplateBWithButtonsACopiesTheAboutPictureThePagesName)
{
    profile_.buttonSet = {'B', 'A'};
    ASSERT_TRUE(create().ok());
    EXPECT_THAT(page("index.html"), HasSubstr("src=about.gif"));
    EXPECT_EQ(test::readFile(site() / "about.gif"), test::readFile(folders_.pictureFolder / "company.gif"));
    EXPECT_EQ(test::readFile(site() / "company.gif"), test::readFile(folders_.pictureFolder / "company.gif"));
    EXPECT_EQ(test::readFile(site() / "home.gif"), test::readFile(folders_.pictureFolder / "home.gif")) << "set A";
}

// A disk that fills up half-way through a CREATE over a complete site: each file is the old
// one or the new one, never empty or cut, and every file that kept its old version is listed.
TEST_F(CreateSiteRuns, AFullDiskLeavesEveryFileWholeOldOrNew)
{
    test::TmpfsMount disk(site(), "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    profile_.buttonSet = {'C', '\0'};
    profile_.companyName = "Old Company";
    ASSERT_TRUE(create().ok());
    const auto oldFiles = folderContents();

    // The new site is much larger, and the disk has room for only part of it.
    profile_.companyName = "New Company";
    profile_.homeBody = std::string(30 * 1024, 'n');
    for (std::string& feature : profile_.features)
        feature = std::string(30 * 1024, 'f');
    const std::uintmax_t room = fs::space(site()).available;
    test::writeFile(site() / "filler", std::string(room > 100 * 1024 ? room - 100 * 1024 : 0, 'x'));
    const CreateReport report = create();

    ASSERT_FALSE(report.failures.empty()) << "the disk did not fill up";
    std::set<std::string> failed;
    for (const FileFailure& failure : report.failures) {
        failed.insert(failure.file.filename().string());
        EXPECT_THAT(failure.reason, HasSubstr("No space left on device")) << failure.file;
    }
    std::size_t renewed = 0;
    for (const auto& [name, old] : oldFiles) {
        const std::string now = page(name.c_str());
        if (failed.count(name)) {
            EXPECT_TRUE(now == old) << name << " failed and must keep its old version";
        } else if (name.ends_with(".html") && name != "saleslip.html") {
            EXPECT_TRUE(now.ends_with("</html>\r\n")) << name << " is cut";
            EXPECT_NE(now.find("<big>N</big>"), std::string::npos) << name << " is not the new page";
            ++renewed;
        }
    }
    EXPECT_GT(renewed, 0u) << "some pages still fitted";
    fs::remove(site() / "filler");
    for (const std::string& name : test::listFolder(site()))
        EXPECT_NE(name[0], '.') << "temporary left: " << name;
}

} // namespace
} // namespace velmora
