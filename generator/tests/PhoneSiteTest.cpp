/*
 * Checks the phone-ready site generator from end to end: the text escaping helpers, colour
 * contrast shading, the seven pages and stylesheet that CreateSite writes, the search lines in
 * each head, the secure order form and sales slip, and the sizing and keeping of the product
 * picture copy. The PhoneSite fixture fills a SiteProfile with text full of non-ASCII bytes,
 * markup and CRLF breaks. Each test changes fields, calls create(), then reads the written pages
 * back from a temporary folder. KeptPicture builds on it and runs CREATE repeatedly, telling a
 * kept copy from one written anew by its inode number. libvips writes the source pictures and
 * measures the copies.
 */
#include "generator/Contrast.h"
#include "generator/CreateSite.h"
#include "generator/KeptPicture.h"
#include "generator/PhoneSite.h"
#include "generator/PhoneText.h"
#include "generator/ProductPicture.h"
#include "testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <regex>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each case gives raw text, what bodyText must return and what plainText must return. bodyText
// keeps markup, turns CRLF into LF and escapes a lone '&'. plainText drops tags but keeps their
// content ("<script>x</script>y" gives "xy"), turns a break into a space, trims, and escapes
// quotes, '<' and '>'. An unfinished tag at the end ("cut <b") is dropped along with the space
// before it. A reference without its semicolon ("&copy") stays in the body but is escaped in plain
// text.
TEST(PhoneText, EveryCharacterBeyondAsciiBecomesAReferenceAndMarkupStaysInBodies)
{
    // text is the input, body and plain the two expected outputs.
    struct Case {
        const char* text;
        const char* body;
        const char* plain;
    };
    const Case cases[] = {
        {"Caf\xE9 \x80 &#1055;&#128512;", "Caf&#233; &#8364; &#1055;&#128512;", "Caf&#233; &#8364; &#1055;&#128512;"},
        {"a <b>bold</b> word", "a <b>bold</b> word", "a bold word"},
        {"one\r\ntwo", "one\ntwo", "one two"},
        {"  Tom & Jerry &amp; \"Co\"  ", "  Tom &amp; Jerry &amp; \"Co\"  ", "Tom &amp; Jerry &amp; &quot;Co&quot;"},
        {"&copy 2026 &", "&copy 2026 &amp;", "&amp;copy 2026 &amp;"},
        {"3 < 4 > 2", "3 < 4 > 2", "3 &lt; 4 &gt; 2"},
        {"<script>x</script>y", "<script>x</script>y", "xy"},
        {"cut <b", "cut <b", "cut"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Streaming the input names the failing case in the report.
        EXPECT_EQ(phone::bodyText(c.text), c.body) << c.text;
        EXPECT_EQ(phone::plainText(c.text), c.plain) << c.text;
    }
    // The second argument goes in front of each line break, so "one\r\ntwo" gives "one<br>\ntwo".
    EXPECT_EQ(phone::bodyText("one\r\ntwo", "<br>"), "one<br>\ntwo");
    // An attribute value escapes '&' and '"', leaves an existing "&amp;" alone, turns CRLF into
    // one space and a byte above ASCII into a decimal reference.
    EXPECT_EQ(phone::attributeValue("https://x.test/?a=1&b=\"2\"&amp;\r\n\xE9"),
              "https://x.test/?a=1&amp;b=&quot;2&quot;&amp; &#233;");
    // The font name is put in double quotes. '"', '\\' and \xE9 become CSS hex escapes, each
    // followed by a space: \22, \5C and \E9.
    EXPECT_EQ(phone::cssFontName("DejaVu \"Sans\"\\\xE9"), "\"DejaVu \\22 Sans\\22 \\5C \\E9 \"");
    // An empty name gives an empty string, not an empty quoted pair.
    EXPECT_EQ(phone::cssFontName(""), "");
}

TEST(Contrast, TheDesignsColoursAreShadedUntilTheyReadWell)
{
    // The two ends of the scale: black on white gives 21:1 and a colour on itself gives 1:1.
    EXPECT_NEAR(contrast::ratio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrast::ratio(0x777777, 0x777777), 1.0, 1e-9);
    // parse accepts six hex digits with or without '#', in either case.
    EXPECT_EQ(contrast::parse("#5577aa"), 0x5577AAu);
    EXPECT_EQ(contrast::parse("5577AA"), 0x5577AAu);
    // Refused: empty, five digits, a non-hex digit, and an eight-digit "0X" form. The result
    // converts to false.
    for (const char* bad : {"", "#5577A", "#5577AG", "0X00AA7755"})
        EXPECT_FALSE(contrast::parse(bad)) << bad;

    // The designs' accent and bar colours on their white page.
    for (const std::uint32_t color : {0x4E9B8Cu, 0x5577AAu, 0xEAC725u, 0x017F9Eu, 0x70853Du, 0x290839u}) {
        // readableShade moves the colour until it reads well against the given background.
        const std::uint32_t shade = contrast::readableShade(color, 0xFFFFFF);
        EXPECT_GE(contrast::ratio(shade, 0xFFFFFF), contrast::kMinimum) << contrast::format(color);
        // A colour that already meets kMinimum is returned as it is. Any other colour is shaded
        // only as far as needed, staying under 5:1.
        if (contrast::ratio(color, 0xFFFFFF) >= contrast::kMinimum)
            EXPECT_EQ(shade, color) << "a colour that reads well stays as it is";
        else
            EXPECT_LT(contrast::ratio(shade, 0xFFFFFF), 5.0) << "no darker than it must be";
    }
    // On a dark page a dark colour is lightened instead.
    EXPECT_GT(contrast::readableShade(0x202060, 0x000000) & 0xFF, 0x60u);
}

TEST(Contrast, TheStylesPageNamesTheTextsThatWouldBeHardToRead)
{
    // A default profile has nothing hard to read, so the report is empty.
    SiteProfile profile;
    EXPECT_EQ(contrast::hardToReadLine(profile), "") << "black on white, default blue links on white";

    // Colours are held as BGR values, so 0x00CCEE is the yellow bar the comment names.
    profile.backgroundColor = ColorText::fromValue(0xFFFFFF);
    profile.navBarColor = ColorText::fromValue(0x00CCEE); // BGR: a yellow bar
    profile.navLinkColor = ColorText::fromValue(0xFFFFFF);
    profile.faqStyle.textColor = ColorText::fromValue(0xBBBBBB);
    // Each failing text is named with its ratio in parentheses. For example, 0xBBBBBB text on
    // white gives "FAQ text (1.9:1)".
    const std::string line = contrast::hardToReadLine(profile);
    // The company name sits on the same bar as the links, so white on yellow fails for both.
    EXPECT_THAT(line, HasSubstr("navigation links (1."));
    EXPECT_THAT(line, HasSubstr("company name (1."));
    EXPECT_THAT(line, HasSubstr("FAQ text (1.9:1)"));
    // Home text keeps its default colour on white and so is not named.
    EXPECT_THAT(line, Not(HasSubstr("Home text")));
    // The whole report is a single line.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 0);

    // With picture buttons there is no link text on the bar to judge.
    profile.buttonSet.buttonChoice = 'A'; // picture buttons: no link text on the bar
    EXPECT_THAT(contrast::hardToReadLine(profile), Not(HasSubstr("navigation links")));
    // With a design chosen, its colours are shaded by readableShade, so nothing is left to report.
    profile.buttonSet.templateChoice = 'B'; // a design decides and is shaded
    EXPECT_EQ(contrast::hardToReadLine(profile), "");
}

// Writes a picture with libvips: a gradient of width x height, in the format of `file`'s
// extension, with an orientation tag when one is given.
void writePicture(const fs::path& file, int width, int height, int orientation = 0, bool alpha = false)
{
    // Initialising again on each call is harmless. ASSERT_* in a void function returns early on
    // failure.
    ASSERT_EQ(VIPS_INIT("generator_tests"), 0);
    VipsImage* noise = nullptr;
    // One band of noise, joined three times below into a grey three-band picture.
    ASSERT_EQ(vips_gaussnoise(&noise, width, height, "mean", 128.0, "sigma", 40.0, nullptr), 0);
    // The same image three times, so all three bands are equal.
    VipsImage* bands[3] = {noise, noise, noise};
    VipsImage* rgb = nullptr;
    ASSERT_EQ(vips_bandjoin(bands, &rgb, 3, nullptr), 0);
    VipsImage* image = rgb;
    if (alpha) {
        VipsImage* withAlpha = nullptr;
        // An alpha band at the constant value 200.
        ASSERT_EQ(vips_bandjoin_const1(rgb, &withAlpha, 200.0, nullptr), 0);
        // The three-band image is released here, and image now refers to the four-band one.
        g_object_unref(rgb);
        image = withAlpha;
    }
    VipsImage* cast = nullptr;
    // Cast to 8 bits per band so every format written below accepts it.
    ASSERT_EQ(vips_cast_uchar(image, &cast, nullptr), 0);
    // The orientation tag is set only when nonzero, so 0 writes a picture with no tag.
    if (orientation)
        vips_image_set_int(cast, "orientation", orientation);
    // libvips picks the format from the extension. On failure its error buffer says why.
    EXPECT_EQ(vips_image_write_to_file(cast, file.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(cast);
    g_object_unref(image);
    g_object_unref(noise);
}

struct PictureSize {
    int width, height;
};
// Width and height of a picture file, or 0 x 0 when it cannot be opened. A missing copy then fails
// the size checks instead of stopping the test.
PictureSize sizeOf(const fs::path& file)
{
    VipsImage* image = vips_image_new_from_file(file.c_str(), nullptr);
    if (!image)
        return {0, 0};
    PictureSize size{vips_image_get_width(image), vips_image_get_height(image)};
    g_object_unref(image);
    return size;
}

// The fixture fills the profile with tricky text so that every page write goes through the
// escaping. Tests change fields before calling create().
class PhoneSite : public ::testing::Test {
protected:
    PhoneSite()
    {
        // The output folder lives inside the temporary work folder.
        fs::create_directory(site());
        folders_.outputFolder = site();
        // The built button and picture files that the pages name.
        folders_.pictureFolder = test::builtPictureFolder();
        // Selects the phone-ready pages rather than the classic ones.
        profile_.modernPages = true;
        // The \xE9 byte must reach the page as &#233;.
        profile_.companyName = "Harbor Lane Caf\xE9";
        // The markup, the '&' and \x80 go through plainText in the title, giving "Harbor Lane
        // &amp; Sons &#8364;".
        profile_.pageTitle = "Harbor <b>Lane</b> & Sons \x80";
        profile_.homeHeading = "Soap &#1055;";
        // Markup, a CRLF break and a reference, for the home body.
        profile_.homeBody = "first <b>bold</b>\r\nsecond &#128512;";
        profile_.productName = "Gift Box";
        // The CRLF becomes a space in the meta description: "Four bars in a box".
        profile_.productDescription = "Four bars\r\nin a box";
        profile_.price = "$29.95";
        profile_.siteUrl = "www.harborlane.com";
        profile_.paymentLink = "https://pay.test/?a=1&b=2";
        // Only some slots of these arrays are filled, to see that each filled one is used.
        profile_.testimonials[2] = "lead";
        profile_.faqQuestions[0] = "Why?";
        profile_.features[5] = "sixth";
        // Design B: its pictures on the bar and its colours, shaded where needed.
        profile_.buttonSet.templateChoice = 'B';
    }

    fs::path site() const { return work_ / "site"; }
    std::string page(const char* name) const { return test::readFile(site() / name); }
    // Passes the members as they stand, so each test's changes take effect.
    CreateReport create() { return CreateSite(profile_, secureHost_, folders_, pageStyle_); }

    test::TempDir work_;
    SiteProfile profile_;
    SiteFolders folders_;
    PageStyle pageStyle_;
    // Empty unless a test sets it for a hosting customer.
    std::string secureHost_;
};

TEST_F(PhoneSite, SevenPagesOfPureAsciiHtml5SharingOneStylesheet)
{
    const CreateReport report = create();
    ASSERT_TRUE(report.ok()) << ::testing::PrintToString(report.problemLines());
    // Every page listed in kPageFiles, including the sales slip.
    for (const char* name : OutputDir::kPageFiles) {
        const std::string html = page(name);
        // Every byte must be below 0x80: all non-ASCII text leaves as references.
        EXPECT_TRUE(std::all_of(html.begin(), html.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << name;
        // hostingCustomer is false by default, and then the slip is written empty.
        if (std::string_view(name) == "saleslip.html") {
            EXPECT_EQ(html, "") << "empty for a customer of another host, as the classic slip";
            continue;
        }
        // The head starts with the doctype, the language and the charset, with CRLF line ends.
        EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">"))
            << name;
        EXPECT_THAT(html, HasSubstr("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
        EXPECT_THAT(html, HasSubstr("<link rel=\"stylesheet\" href=\"site.css\">"));
        EXPECT_THAT(html, HasSubstr("<meta name=\"description\" content=\"Four bars in a box\">"));
        // The first letter of each word of the company name is wrapped in a cap span. \xE9 is
        // written as &#233;.
        EXPECT_THAT(html, HasSubstr("<span class=\"cap\">H</span>arbor <span class=\"cap\">L</span>ane "
                                    "<span class=\"cap\">C</span>af&#233;"));
        // The navigation, in the classic order, with set B's pictures.
        const std::regex link(R"re(<li><a href="([a-z]+\.html)"[^>]*><img src="([a-z]+\.gif)")re");
        std::string order;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
            order += (*it)[1].str() + ":" + (*it)[2].str() + " ";
        EXPECT_EQ(order, "index.html:home.gif testimonials.html:testimonials.gif features.html:features.gif "
                         "freq.html:faq.gif about.html:about.gif order.html:order.gif ")
            << name;
    }
    const std::string index = page("index.html");
    // The title goes through plainText: tags dropped, '&' escaped, \x80 as &#8364;.
    EXPECT_THAT(index, HasSubstr("<title>Harbor Lane &amp; Sons &#8364;</title>"));
    EXPECT_THAT(index, HasSubstr("<h1>Soap &#1055;</h1>"));
    // The body keeps its markup. The break becomes "<br>" followed by the page's CRLF line end.
    EXPECT_THAT(index, HasSubstr("<p>first <b>bold</b><br>\r\nsecond &#128512;</p>"));
    EXPECT_THAT(page("about.html"), HasSubstr("<title>About the Company</title>"));
    // The payment link is escaped as an attribute value, and the design's order button carries its
    // pixel size.
    EXPECT_THAT(
        page("order.html"),
        HasSubstr(R"(<a class="buy" href="https://pay.test/?a=1&amp;b=2"><img src="ordernow.gif" alt="Order Now" )"
                  R"(width="101" height="30"></a>)"));
    // features[5] alone is filled and is listed.
    EXPECT_THAT(page("features.html"), HasSubstr("<li>sixth</li>"));

    // Design B's yellow accent is darkened on its white page; the stylesheet holds every colour.
    const std::string css = page(kPhoneStylesheet);
    // Design B's bar colour already reads well, so it is written unchanged.
    EXPECT_THAT(css, HasSubstr(".nav{background:#017F9E;}"));
    // The accent EAC725 falls short on white, so it must not appear unshaded anywhere.
    EXPECT_THAT(css, Not(HasSubstr("#EAC725")));
    // The match refers into css, which outlives it.
    const std::smatch accent = [&css] {
        std::smatch m;
        std::regex_search(css, m, std::regex(R"(\.banner p,h1\{color:(#[0-9A-F]{6});\})"));
        return m;
    }();
    ASSERT_FALSE(accent.empty()) << css;
    // The shaded accent found in the stylesheet meets the minimum ratio on the white page.
    EXPECT_GE(contrast::ratio(*contrast::parse(accent[1].str()), 0xFFFFFF), contrast::kMinimum);
}

// With the search files, every visitor page's head names its own address and the record's
// title and description (markup left out); only the home and order pages carry the product
// data, and the sales slip none of it. Without them no head carries any.
TEST_F(PhoneSite, TheSearchLinesGoIntoEachHeadOnlyWithTheSearchFiles)
{
    // Hosting customer with a secure host, so the slip is written too. That lets the next loop
    // check that it carries no search lines either.
    profile_.hostingCustomer = true;
    secureHost_ = VELMORA_SECURE_DOMAIN;
    create();
    for (const char* name : OutputDir::kPageFiles)
        EXPECT_THAT(page(name), Not(HasSubstr("og:"))) << name;

    // Only this flag adds the search lines and files.
    folders_.searchFiles = true;
    ASSERT_TRUE(create().failures.empty());
    const std::string home = page("index.html");
    EXPECT_THAT(home, HasSubstr("<link rel=\"canonical\" href=\"https://www.harborlane.com/\">"));
    EXPECT_THAT(home, HasSubstr("<meta property=\"og:title\" content=\"Harbor Lane &amp; Sons &#8364;\">"));
    EXPECT_THAT(home, HasSubstr("<meta property=\"og:description\" content=\"Four bars"));
    EXPECT_THAT(home, HasSubstr("\"@type\":\"Product\""));
    // The Open Graph lines sit inside the head.
    EXPECT_LT(home.find("og:url"), home.find("</head>"));
    EXPECT_THAT(page("order.html"), HasSubstr("\"@type\":\"Product\""));
    const std::string faq = page("freq.html");
    EXPECT_THAT(faq, HasSubstr("<link rel=\"canonical\" href=\"https://www.harborlane.com/freq.html\">"));
    // A page other than home or order carries no JSON-LD.
    EXPECT_THAT(faq, Not(HasSubstr("ld+json")));
    EXPECT_THAT(page("saleslip.html"), Not(HasSubstr("og:")));
    EXPECT_TRUE(std::filesystem::exists(site() / "sitemap.xml"));
}

TEST_F(PhoneSite, WithoutADesignThePaymentLinkIsATextLinkAndTheColoursAreAsChosen)
{
    // No button choice and template D. With these, the payment link is plain text and the chosen
    // colours reach the stylesheet unshaded.
    profile_.buttonSet = {'\0', 'D'};
    // BGR 0x00FFFF is written in the stylesheet as #FFFF00.
    profile_.navLinkColor = ColorText::fromValue(0x00FFFF); // BGR yellow
    profile_.navBarColor = ColorText::fromValue(0x00CCEE);
    // The page language goes straight into the html tag's lang.
    profile_.pageLanguage = "de-CH";
    ASSERT_TRUE(create().ok());
    const std::string order = page("order.html");
    EXPECT_THAT(order, HasSubstr("<html lang=\"de-CH\">"));
    EXPECT_THAT(order, HasSubstr(R"(<a class="buy" href="https://pay.test/?a=1&amp;b=2">Order Now</a>)"));
    // The page being shown is marked with aria-current in the navigation.
    EXPECT_THAT(order, HasSubstr(R"(<li><a href="order.html" aria-current="page">Order</a></li>)"));
    EXPECT_THAT(page(kPhoneStylesheet), HasSubstr(".nav a{color:#FFFF00;}"));
}

TEST_F(PhoneSite, TheSecureOrderFormPostsTheClassicFieldsAndTheSlipKeepsEveryPlaceholder)
{
    profile_.hostingCustomer = true;
    // Its CRLF break is written as "<br>" plus a CRLF line end.
    profile_.mailingAddress = "14 Wharf St\r\nRockland";
    secureHost_ = VELMORA_SECURE_DOMAIN; // as when the lookup found no server of its own
    create();
    const std::string order = page("order.html");
    // The form posts to a script on the secure host, in a folder named after the site.
    const std::string action = "https://" + secureHost_ + "/cgi-harborlane/shop/boutique.cgi";
    EXPECT_THAT(order, HasSubstr(R"(<form id="order-form" method="post" action=")" + action + "\""));
    // For a hosting customer the buy button jumps to the form on the same page instead of the
    // payment link.
    EXPECT_THAT(order, HasSubstr(R"(<a class="buy" href="#order-form"><img src="ordernow.gif")"));
    // Each field name and fixed value the form must post, including the payment choices and the
    // final confirm operation.
    for (const char* named : {R"(name="Qty")",
                              R"(name="Department" value="Sales")",
                              R"(name="Prodno" value="A101")",
                              R"(name="Price" value="$29.95")",
                              R"(name="Item" value="Gift Box")",
                              R"(name="Describe" value="Four bars in a box")",
                              R"(name="Info" value="")",
                              R"(name="Size" value="")",
                              R"(name="Weight" value="")",
                              R"(name="Name")",
                              R"(name="Addr")",
                              R"(name="City")",
                              R"(name="State")",
                              R"(name="Zip")",
                              R"(name="Country")",
                              R"(name="Phone")",
                              R"(name="Address2")",
                              R"(value="check")",
                              R"(value="visa")",
                              R"(value="mc")",
                              R"(value="amex")",
                              R"(name="cardno")",
                              R"(name="expdate")",
                              R"(name="cardname")",
                              R"(name="Operation" value="final_confirm")"})
        EXPECT_THAT(order, HasSubstr(named));
    EXPECT_THAT(order, HasSubstr("14 Wharf St<br>\r\nRockland"));
    // The home page links to the order page on the secure host rather than to the local file.
    EXPECT_THAT(page("index.html"), HasSubstr("<a href=\"https://" + secureHost_ + "/harborlane/order.html\">"));
    EXPECT_THAT(order, HasSubstr(R"(<a href="order.html" aria-current="page">)"));

    // The slip posts to the same script and holds a ${...} placeholder for each posted field.
    const std::string slip = page("saleslip.html");
    EXPECT_THAT(slip, HasSubstr(R"(<form method="post" action=")" + action + "\""));
    // The slip is served from the script's folder, so it names no stylesheet.
    EXPECT_THAT(slip, Not(HasSubstr("site.css"))) << "the slip is served from the script's folder";
    // "$${SubTotal}" is a literal dollar sign followed by the placeholder.
    for (const char* token : {"${Name}",
                              "${Phone}",
                              "${Addr}",
                              "${City}",
                              "${State}",
                              "${Zip}",
                              "${Country}",
                              "${Address2}",
                              "${Payment}",
                              "${cardname}",
                              "${cardno}",
                              "${expdate}",
                              "${Qty}",
                              "${Prodno}",
                              "${Item}",
                              "${Info}",
                              "${Describe}",
                              "${Department}",
                              "${Size}",
                              "${Weight}",
                              "${Price}",
                              "$${SubTotal}",
                              R"(name="Operation" value="saleslip")"})
        EXPECT_THAT(slip, HasSubstr(token));
}

TEST_F(PhoneSite, APhonePhotoIsSizedTurnedUprightAndNamedWithItsSize)
{
    // 4000 x 3000 with orientation 6 is turned upright to 3000 x 4000, then sized to a 360 x 480
    // copy shown at 180 x 240.
    writePicture(work_ / "photo.jpg", 4000, 3000, 6); // a portrait photo the camera stored lying down
    profile_.picturePath = (work_ / "photo.jpg").string();
    ASSERT_TRUE(create().ok());
    // No copy without an extension is written next to the sized one.
    EXPECT_FALSE(fs::exists(site() / "mainpic")) << "the phone-ready pages show only the sized copy";
    const PictureSize sized = sizeOf(site() / "mainpic.jpg");
    EXPECT_EQ(sized.width, 360);
    EXPECT_EQ(sized.height, 480);
    // The copy must stay within 150 KiB.
    EXPECT_LE(fs::file_size(site() / "mainpic.jpg"), 150u * 1024);
    EXPECT_THAT(page("index.html"),
                HasSubstr(R"(<img class="product" src="mainpic.jpg" alt="Gift Box" width="180" height="240">)"));
}

// Which file a path is: a copy written anew is a new file (written beside the old one and
// renamed over it), a kept copy is the same file.
ino_t fileIdOf(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A photo of 800 x 600 pixels: its copy is 480 x 360, shown at 240 x 180.
class KeptPicture : public PhoneSite {
protected:
    KeptPicture()
    {
        writePicture(photo(), 800, 600);
        profile_.picturePath = photo().string();
    }
    fs::path photo() const { return work_ / "photo.jpg"; }
    fs::path copy() const { return folders_.outputFolder / "mainpic.jpg"; }
    // CREATE, which must succeed and show the copy in the size `shown`.
    void createShowing(const char* shown)
    {
        const CreateReport report = create();
        ASSERT_TRUE(report.ok()) << report.problemLines().front();
        EXPECT_THAT(test::readFile(folders_.outputFolder / "index.html"),
                    HasSubstr(std::string(R"(<img class="product" src="mainpic.jpg" alt="Gift Box" )") + shown + ">"));
    }
};

TEST_F(KeptPicture, ARepeatedCreateKeepsTheCopyWhileThePhotoIsUnchanged)
{
    createShowing(R"(width="240" height="180")");
    // The inode of the first copy. A kept copy keeps it, and a copy renamed over it gets a new
    // one.
    const ino_t first = fileIdOf(copy());
    // The record that lets a later CREATE decide whether the copy can be kept.
    ASSERT_TRUE(fs::exists(site() / kPictureRecord));
    createShowing(R"(width="240" height="180")");
    createShowing(R"(width="240" height="180")");
    // Two more CREATEs with nothing changed keep the very same file.
    EXPECT_EQ(fileIdOf(copy()), first) << "sized again although nothing changed";
}

TEST_F(KeptPicture, AChangedPhotoIsSizedAnew)
{
    // Same bytes, same file and the old time put back. The copy is still expected to be written
    // anew.
    const auto rewriteKeepingTime = [&] {
        const auto time = fs::last_write_time(photo());
        const std::string bytes = test::readFile(photo());
        test::writeFile(photo(), bytes); // in place: the same file, size and (put back) time
        fs::last_write_time(photo(), time);
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* shown;
    };
    const Case cases[] = {
        {"a new photo under the same name", [&] { writePicture(photo(), 600, 300); }, R"(width="240" height="120")"},
        {"the same bytes with a new time",
         [&] {
             // Content unchanged, but the time moves 5 seconds on.
             test::writeFile(photo(), test::readFile(photo()));
             fs::last_write_time(photo(), fs::last_write_time(photo()) + std::chrono::seconds(5));
         },
         R"(width="240" height="120")"},
        {"written again with its old time put back", rewriteKeepingTime, R"(width="240" height="120")"},
        {"another photo of the same byte size and time renamed over it",
         [&] {
             // A 250 x 600 photo, shown at 100 x 240.
             writePicture(work_ / "other.jpg", 250, 600);
             std::string other = test::readFile(work_ / "other.jpg");
             const std::uintmax_t size = fs::file_size(photo());
             // The padding below only works if the other photo is not larger.
             ASSERT_LE(other.size(), size);
             // Padded with zero bytes to the old byte size.
             other.resize(size, '\0'); // bytes after the end of a JPEG are ignored
             test::writeFile(work_ / "other.jpg", other);
             // Given the old photo's time, then renamed over it, so only the file itself differs.
             fs::last_write_time(work_ / "other.jpg", fs::last_write_time(photo()));
             fs::rename(work_ / "other.jpg", photo());
         },
         R"(width="100" height="240")"},
    };
    // A first copy for the first case to compare against. Each case then starts from the copy the
    // case before wrote.
    createShowing(R"(width="240" height="180")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const ino_t before = fileIdOf(copy());
        c.apply();
        createShowing(c.shown);
        // Every change must give a new file for the copy.
        EXPECT_NE(fileIdOf(copy()), before);
    }
}

TEST_F(KeptPicture, ACopyThatWasDeletedOrAlteredIsWrittenAgain)
{
    const struct {
        const char* change;
        std::function<void(const fs::path&)> apply;
    } cases[] = {
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"cut short", [](const fs::path& file) { fs::resize_file(file, 100); }},
        {"overwritten in place with its old size and time",
         [](const fs::path& file) {
             const auto time = fs::last_write_time(file);
             // Same size with its time put back, but every byte replaced.
             test::writeFile(file, std::string(fs::file_size(file), 'x'));
             fs::last_write_time(file, time);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case begins from a good copy and record.
        createShowing(R"(width="240" height="180")");
        c.apply(copy());
        createShowing(R"(width="240" height="180")");
        // The restored copy has the full 480 x 360 size again.
        const PictureSize sized = sizeOf(copy());
        EXPECT_EQ(sized.width, 480);
        EXPECT_EQ(sized.height, 360);
    }
}

TEST_F(KeptPicture, ACreateIntoAnotherFolderSizesItsOwnCopy)
{
    createShowing(R"(width="240" height="180")");
    const ino_t first = fileIdOf(copy());
    // A second output folder with no copy or record of its own yet.
    folders_.outputFolder = work_ / "second";
    fs::create_directory(folders_.outputFolder);
    createShowing(R"(width="240" height="180")");
    EXPECT_EQ(sizeOf(copy()).width, 480) << "the second folder has its own copy";
    EXPECT_TRUE(fs::exists(folders_.outputFolder / kPictureRecord));
    // The first folder's copy is not touched by the second CREATE.
    EXPECT_EQ(fileIdOf(site() / "mainpic.jpg"), first) << "the first folder's copy is left alone";
}

TEST_F(KeptPicture, AMissingOrBrokenRecordOnlyMeansThePictureIsSizedAgain)
{
    createShowing(R"(width="240" height="180")");
    const std::string good = test::readFile(site() / kPictureRecord);
    // The first line with its newline. If there were no newline, npos + 1 wraps to 0 and this
    // would be empty.
    const std::string firstLine = good.substr(0, good.find('\n') + 1);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> apply;
    } cases[] = {
        {"missing", [](const fs::path& record) { fs::remove(record); }},
        {"empty", [](const fs::path& record) { test::writeFile(record, ""); }},
        {"cut short", [&](const fs::path& record) { test::writeFile(record, firstLine); }},
        {"garbage", [](const fs::path& record) { test::writeFile(record, std::string(5000, '\n') + "\x01\xFF"); }},
        {"naming another file",
         [&](const fs::path& record) {
             std::string other = good;
             // Replaces the 16 characters of "copy mainpic.jpg" with a name that points out of the
             // copy.
             other.replace(other.rfind("copy mainpic.jpg"), 16, "copy mainpic.jpg/../index.html");
             test::writeFile(record, other);
         }},
        {"from an older kind of copy",
         [&](const fs::path& record) {
             // The good record under a header with version 0 in place of its own first line.
             test::writeFile(record, "velmora sized picture 0\n" + good.substr(firstLine.size()));
         }},
        {"a folder",
         [](const fs::path& record) {
             fs::remove(record);
             // A folder where the record file belongs.
             fs::create_directory(record);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ino_t before = fileIdOf(copy());
        c.apply(site() / kPictureRecord);
        createShowing(R"(width="240" height="180")");
        // A record that is not understood keeps nothing, so the copy is a new file.
        EXPECT_NE(fileIdOf(copy()), before) << "a record not understood keeps nothing";
        EXPECT_EQ(sizeOf(copy()).width, 480);
        // The folder may still be in the way, so it is removed here. Otherwise the record is
        // written again, naming the copy with its shown size.
        if (fs::is_directory(site() / kPictureRecord))
            fs::remove(site() / kPictureRecord);
        else
            EXPECT_THAT(test::readFile(site() / kPictureRecord), HasSubstr("copy mainpic.jpg 240 180 "));
        // Leaves a good record and copy for the next case to damage.
        createShowing(R"(width="240" height="180")"); // and a good record again
    }
}

TEST(ProductPicture, EachFormatKeepsItsOwnWhereBrowsersShowIt)
{
    test::TempDir work;
    struct Case {
        const char* source;
        bool alpha;
        int width, height;
        const char* copy;
        int copyWidth, copyHeight, shownWidth, shownHeight;
    };
    const Case cases[] = {
        {"a.png", true, 1000, 500, "mainpic.png", 480, 240, 240, 120},
        {"b.webp", false, 300, 300, "mainpic.webp", 300, 300, 200, 200},
        {"c.gif", false, 120, 104, "mainpic.gif", 120, 104, 80, 69},
        {"d.tif", false, 640, 480, "mainpic.jpg", 480, 360, 240, 180},
        {"e.tif", true, 640, 480, "mainpic.png", 480, 360, 240, 180},
    };
    for (const Case& c : cases) {
        // The source picture file. Its copy goes into a sibling folder named with ".out".
        const fs::path folder = work / c.source;
        fs::create_directory(folder.string() + ".out");
        writePicture(folder, c.width, c.height, 0, c.alpha);
        const PictureResult result = sizeProductPicture(folder, folder.string() + ".out");
        ASSERT_TRUE(result.ok()) << c.source << ": " << result.problem;
        EXPECT_EQ(result.picture.fileName, c.copy) << c.source;
        const PictureSize copy = sizeOf(fs::path(folder.string() + ".out") / c.copy);
        EXPECT_EQ(copy.width, c.copyWidth) << c.source;
        EXPECT_EQ(copy.height, c.copyHeight) << c.source;
        EXPECT_EQ(result.picture.width, c.shownWidth) << c.source;
        EXPECT_EQ(result.picture.height, c.shownHeight) << c.source;
    }
}

TEST_F(PhoneSite, APictureThatCannotBeReadIsReportedAndNoPageNamesIt)
{
    test::writeFile(work_ / "notes.txt", "not a picture");
    // A file that is no picture and a file that does not exist are reported the same way.
    for (const fs::path& source : {work_ / "notes.txt", work_ / "missing.jpg"}) {
        profile_.picturePath = source.string();
        const CreateReport report = create();
        // Exactly one failure, naming the source file.
        ASSERT_EQ(report.failures.size(), 1u) << source;
        EXPECT_EQ(report.failures[0].file, source);
        EXPECT_THAT(report.failures[0].reason, HasSubstr("the product picture"));
        // No page names a picture that was not copied.
        EXPECT_THAT(page("index.html"), Not(HasSubstr("<img class=\"product\"")));
        // The failure does not stop the rest of the site from being written.
        EXPECT_THAT(page("about.html"), HasSubstr("About the Company")) << "the rest of the site is written";
    }
}

TEST_F(PhoneSite, AStylesheetThatCannotBeWrittenIsReported)
{
    // A folder in the stylesheet's place makes writing it fail.
    fs::create_directory(site() / kPhoneStylesheet); // a folder where the stylesheet should be
    const CreateReport report = create();
    // Only the stylesheet is reported.
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].file, site() / kPhoneStylesheet);
    EXPECT_THAT(report.failures[0].reason, HasSubstr("stylesheet"));
}

} // namespace
} // namespace velmora
