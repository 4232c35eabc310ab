/*
 * Tests the record layer through its public calls: ColorText's ten-character stored form and its
 * RGB reading, a fresh SiteProfile's empty defaults, the Cp1252 conversions to and from UTF-8, and
 * the state JSON's printing and applying. Characters outside the code page are expected to be held
 * in the record as decimal references such as "&#1055;" and printed back as characters. The
 * StateJson tests rely on applyStateJson either applying a whole object or throwing StateError
 * with the record untouched. They also rely on stateToJson printing keys in a fixed order. No test
 * shares state with another.
 */
#include "model/Cp1252.h"
#include "model/SiteProfile.h"
#include "model/StateJson.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ColorText, StoresTheTenCharacterTextAndReadsItBackAsRgb)
{
    struct Case {
        std::uint32_t bgr;
        const char* stored;
        const char* html;
    };
    // The stored text is the BGR value as written, while the HTML form reverses the bytes:
    // 0x00AA7755 has red 0x55, green 0x77 and blue 0xAA, so it reads "5577AA".
    const Case cases[] = {
        {0x00AA7755, "0X00AA7755", "5577AA"}, {0x000000FF, "0X000000FF", "FF0000"},
        {0x00FFFFFF, "0X00FFFFFF", "FFFFFF"}, {0x00000000, "0X00000000", "000000"},
        {0x00010203, "0X00010203", "030201"},
    };
    for (const Case& c : cases) {
        const ColorText color = ColorText::fromValue(c.bgr);
        EXPECT_EQ(color.text(), c.stored);
        EXPECT_EQ(color.htmlHex(), c.html) << c.stored;
    }
    // A default ColorText holds no colour, and its HTML form is then empty, not "000000".
    EXPECT_EQ(ColorText().htmlHex(), "");
}

TEST(ColorText, RecognisesOnlyTheStoredForm)
{
    // The empty text counts as stored, and so does a value whose top byte is set.
    for (const char* good : {"", "0X00AA7755", "0XFFFFFFFF"})
        EXPECT_TRUE(ColorText::isStoredForm(good)) << good;
    // Refused: a lowercase x, lowercase digits, nine digits, a '#' form, a trailing space and a
    // non-hex digit.
    for (const char* bad : {"0x00AA7755", "0X00aa7755", "0X00AA775", "#5577AA", "0X00AA7755 ", "0X00GG7755"})
        EXPECT_FALSE(ColorText::isStoredForm(bad)) << bad;
}

TEST(SiteProfile, StartsEmpty)
{
    const SiteProfile fresh;
    EXPECT_TRUE(fresh.companyName.empty());
    EXPECT_TRUE(fresh.testimonials[5].empty());
    EXPECT_FALSE(fresh.hostingCustomer);
    EXPECT_TRUE(fresh.orderStyle.faceName.empty());
    EXPECT_TRUE(fresh.orderStyle.textColor.empty());
    EXPECT_TRUE(fresh.navLinkColor.empty());
    // Button choices start as the NUL character, not as any letter.
    EXPECT_EQ(fresh.buttonSet.templateChoice, '\0');
    EXPECT_EQ(fresh.buttonSet.buttonChoice, '\0');
}

TEST(Cp1252, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string all;
    // All 256 byte values must come back unchanged, so toUtf8 has to give each byte its own
    // distinct character.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const auto back = cp1252::fromUtf8(cp1252::toUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, MapsTheHighCharactersAndRefusesWhatItCannotHold)
{
    // Worked mapping: U+20AC goes to byte 0x80, U+00E9 to 0xE9 and U+2122 to 0x99; toUtf8 reverses
    // it.
    EXPECT_EQ(cp1252::fromUtf8("\u20AC \u00E9 \u2122"), std::string("\x80 \xE9 \x99"));
    EXPECT_EQ(cp1252::toUtf8("\x80\x96"), "\u20AC\u2013");

    cp1252::DecodeError error{};
    EXPECT_FALSE(cp1252::fromUtf8("ab\u03A9", &error));
    // The offset counts bytes before the refused character ("ab" is two), and codePoint names that
    // character.
    EXPECT_EQ(error.offset, 2u);
    EXPECT_EQ(error.codePoint, U'\u03A9');
    // Each of these is malformed UTF-8 and must be refused even when no error record is passed.
    for (const char* illFormed : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF"})
        EXPECT_FALSE(cp1252::fromUtf8(illFormed)) << illFormed;
}

// Characters beyond the code page are held as references and read back as characters; only a
// reference in exactly the form the record writes, to such a character, reads as one.
TEST(Cp1252, CharactersBeyondTheCodePageAreHeldAsReferences)
{
    struct Case {
        const char* utf8;
        std::string text;
    };
    // Each character is written as its decimal code point: U+041F is 1055, giving "&#1055;".
    const Case cases[] = {
        {"\u041F\u0440\u0438", "&#1055;&#1088;&#1080;"},
        {"\u03A9 \u4E2D", "&#937; &#20013;"},
        {"a\U0001F600b", "a&#128512;b"},                     // one reference, not two surrogates
        {"caf\u00E9 \u20AC \u041F", "caf\xE9 \x80 &#1055;"}, // code-page bytes as before
        {"&#233; &#129; &amp;", "&#233; &#129; &amp;"},      // references the record never makes stay text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::textFromUtf8(c.utf8), c.text) << c.utf8;
        EXPECT_EQ(cp1252::toUtf8(c.text), c.utf8) << c.text;
    }
    // Strict decoding (passwords, host names) still refuses them.
    EXPECT_FALSE(cp1252::fromUtf8("\u041F"));
    // The lenient text decoding still refuses malformed UTF-8.
    EXPECT_FALSE(cp1252::textFromUtf8("\xC3"));
}

TEST(Cp1252, OnlyWellFormedReferencesToCharactersBeyondReadAsCharacters)
{
    // None of these counts: a leading zero, no semicolon, a hex form, no digits, a surrogate
    // value, a value past U+10FFFF, too many digits, characters the code page already holds (65,
    // 8364), and a missing '#'.
    for (const char* literal : {"&#01055;", "&#1055", "&#x41F;", "&#;", "&#55296;", "&#1114112;", "&#12345678;",
                                "&#65;", "&#8364;", "&1055;", "&#"}) {
        EXPECT_FALSE(cp1252::holdsCharactersBeyond(literal)) << literal;
        EXPECT_EQ(cp1252::toUtf8(literal), literal);
    }
    // One counting reference is enough, even beside "&#8;", which does not count.
    EXPECT_TRUE(cp1252::holdsCharactersBeyond("x &#8; &#1055;"));
    // The first '&' stays plain text, and the reference starts at the second one.
    EXPECT_EQ(cp1252::toUtf8("&&#1055;;"), "&\u041F;");
    // The highest code point, U+10FFFF, is still read as a character.
    EXPECT_EQ(cp1252::toUtf8("&#1114111;"), "\U0010FFFF");
}

TEST(StateJson, PrintsEveryFieldAndReadsItBack)
{
    SiteProfile profile;
    // Bytes 0xE9 and 0x80 must print in the JSON as é and €.
    profile.companyName = "Caf\xE9 \x80 & Co";
    profile.homeBody = "one\r\ntwo";
    profile.testimonials[3] = "fourth";
    profile.faqAnswers[4] = "last answer";
    profile.homeHeadingItalic = true;
    profile.faqStyle = {"Verdana", ColorText::fromValue(0x00AA7755)};
    profile.navBarColor = ColorText::fromValue(0);
    profile.buttonSet = {'B', 'D'};
    profile.modernPages = true;
    profile.pageLanguage = "de-CH";

    const std::string json = stateToJson(profile);
    EXPECT_NE(json.find("\"companyName\": \"Caf\u00E9 \u20AC & Co\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"textColor\": \"0X00AA7755\""), std::string::npos);
    // The JSON prints the single texts through picturePath before the lists, and the colours
    // before buttonSet.
    EXPECT_LT(json.find("\"price\""), json.find("\"picturePath\""));
    EXPECT_LT(json.find("\"picturePath\""), json.find("\"testimonials\""));
    EXPECT_LT(json.find("\"navLinkColor\""), json.find("\"buttonSet\""));

    SiteProfile back;
    applyStateJson(back, json);
    // A full round trip: every field read back must compare equal.
    EXPECT_EQ(back, profile);
}

TEST(StateJson, PhoneReadyPagesAreOffAndEnglishUntilTheStateSaysOtherwise)
{
    SiteProfile profile;
    EXPECT_FALSE(profile.modernPages);
    EXPECT_EQ(profile.pageLanguage, "en");
    // A language tag with script and region subtags is accepted as given.
    applyStateJson(profile, R"({"modernPages": true, "pageLanguage": "zh-Hant-TW"})");
    EXPECT_TRUE(profile.modernPages);
    EXPECT_EQ(profile.pageLanguage, "zh-Hant-TW");
}

TEST(StateJson, MissingKeysKeepTheRecordAndColoursMayBeGivenAsRgb)
{
    SiteProfile profile;
    profile.price = "9.95";
    // Lowercase "#rrggbb" is accepted and stored reversed, so "#5577aa" becomes "0X00AA7755".
    applyStateJson(profile, R"({"companyName": "Acme", "backgroundColor": "#5577aa",
                                "orderStyle": {"textColor": "#FF0000"}})");
    EXPECT_EQ(profile.price, "9.95");
    EXPECT_EQ(profile.companyName, "Acme");
    EXPECT_EQ(profile.backgroundColor.text(), "0X00AA7755");
    EXPECT_EQ(profile.orderStyle.textColor.text(), "0X000000FF");
    // A key missing inside a nested style leaves that member as it was.
    EXPECT_EQ(profile.orderStyle.faceName, "");
}

TEST(StateJson, RejectsBadStatesNamingTheProblemAndChangingNothing)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The language tag rejects an empty text, quotes, a trailing hyphen, a leading digit, a single
    // letter and a ten-letter tag.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "the state must be one JSON object"},
        {R"({"companyname": "x"})", "\"companyname\": unknown key"},
        {R"({"price": 9.95})", "\"price\": must be a string"},
        {R"({"testimonials": ["a", "b"]})", "\"testimonials\": must be an array of 6 strings"},
        {R"({"faqQuestions": ["a", "b", "c", "d", 5]})", "\"faqQuestions[4]\": must be a string"},
        {R"({"hostingCustomer": "yes"})", "\"hostingCustomer\": must be true or false"},
        {R"({"navBarColor": "0x00AA7755"})", "\"navBarColor\": must be"},
        {R"({"faqStyle": {"faceName": "Arial", "size": 10}})", "\"faqStyle.size\": unknown key"},
        {R"({"buttonSet": {"templateChoice": "D"}})", "\"buttonSet.templateChoice\": must be"},
        {R"({"buttonSet": {"buttonChoice": "AB"}})", "\"buttonSet.buttonChoice\": must be"},
        {R"({"modernPages": 1})", "\"modernPages\": must be true or false"},
        {R"({"pageLanguage": ""})", "\"pageLanguage\": must be a language tag"},
        {R"({"pageLanguage": "en\" onload=\"x"})", "\"pageLanguage\": must be a language tag"},
        {R"({"pageLanguage": "de-"})", "\"pageLanguage\": must be a language tag"},
        {R"({"pageLanguage": "1de"})", "\"pageLanguage\": must be a language tag"},
        {R"({"pageLanguage": "C"})", "\"pageLanguage\": must be a language tag"},
        {R"({"pageLanguage": "toolongtag"})", "\"pageLanguage\": must be a language tag"},
    };
    for (const Case& c : cases) {
        SiteProfile profile;
        // A marker value that any applied key would have to leave alone.
        profile.companyName = "kept";
        try {
            applyStateJson(profile, c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const StateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(profile.companyName, "kept") << c.json;
    }
}

TEST(StateJson, TextsBeyondTheCodePageAreReadAsReferencesAndPrintedAsCharacters)
{
    SiteProfile profile;
    // A JSON surrogate pair must become one reference, "&#128512;", not two.
    applyStateJson(profile, R"({"companyName": "\u041F\u0440 \ud83d\ude00", "faqStyle": {"faceName": "\u5B8B"}})");
    EXPECT_EQ(profile.companyName, "&#1055;&#1088; &#128512;");
    EXPECT_EQ(profile.faqStyle.faceName, "&#23435;");
    const std::string json = stateToJson(profile);
    EXPECT_NE(json.find("\u041F\u0440 \U0001F600"), std::string::npos) << json;
    SiteProfile back;
    applyStateJson(back, json);
    EXPECT_TRUE(back == profile);
}

TEST(StateJson, AnErrorLateInTheObjectLeavesEarlierKeysUnapplied)
{
    SiteProfile profile;
    // The error comes after companyName, yet companyName stays empty: the whole object is checked
    // before any key is applied.
    EXPECT_THROW(applyStateJson(profile, R"({"companyName": "new", "price": 1})"), StateError);
    EXPECT_EQ(profile.companyName, "");
}

} // namespace
} // namespace velmora
