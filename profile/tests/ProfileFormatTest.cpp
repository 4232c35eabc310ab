// The byte form of profile files, in memory: the field table, the layouts saveProfile
// writes, and what the reader makes of every prefix form, including broken and early-ending input.

#include "ProfileTestSupport.h"

#include <functional>
#include <set>

namespace velmora::test {
namespace {

using namespace std::string_literals;

// Each empty text is written as the single length byte 0, so n zero bytes stand for n empty fields
// in a row.
std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// UTF-16LE bytes of the given code units.
std::string units(std::initializer_list<unsigned> codeUnits)
{
    std::string bytes;
    for (const unsigned u : codeUnits) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string repeatedUnit(unsigned unit, std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += units({unit});
    return bytes;
}

// ---- the table ----------------------------------------------------------------------------

TEST(ProfileFields, FollowTheFileOrder)
{
    // A fresh record serves only as an address base; the test compares pointers and reads no
    // values.
    SiteProfile p;
    // Position and field: the file order written out against the record's members.
    const std::vector<std::pair<std::string_view, std::string*>> expected = {
        {"pageTitle", &p.pageTitle},
        {"homeHeading", &p.homeHeading},
        {"homeSubheading", &p.homeSubheading},
        {"companyName", &p.companyName},
        {"homeBody", &p.homeBody},
        {"picturePath", &p.picturePath},
        {"testimonialsHeading", &p.testimonialsHeading},
        {"testimonials[0]", &p.testimonials[0]},
        {"testimonials[1]", &p.testimonials[1]},
        {"testimonials[2]", &p.testimonials[2]},
        {"testimonials[3]", &p.testimonials[3]},
        {"testimonials[4]", &p.testimonials[4]},
        {"testimonials[5]", &p.testimonials[5]},
        {"faqHeading", &p.faqHeading},
        {"faqQuestions[0]", &p.faqQuestions[0]},
        {"faqAnswers[0]", &p.faqAnswers[0]},
        {"faqQuestions[1]", &p.faqQuestions[1]},
        {"faqAnswers[1]", &p.faqAnswers[1]},
        {"faqQuestions[2]", &p.faqQuestions[2]},
        {"faqAnswers[2]", &p.faqAnswers[2]},
        {"faqQuestions[3]", &p.faqQuestions[3]},
        {"faqAnswers[3]", &p.faqAnswers[3]},
        {"faqQuestions[4]", &p.faqQuestions[4]},
        {"faqAnswers[4]", &p.faqAnswers[4]},
        {"featuresHeading", &p.featuresHeading},
        {"featuresDescription", &p.featuresDescription},
        {"features[0]", &p.features[0]},
        {"features[1]", &p.features[1]},
        {"features[2]", &p.features[2]},
        {"features[3]", &p.features[3]},
        {"features[4]", &p.features[4]},
        {"features[5]", &p.features[5]},
        {"specialOffer", &p.specialOffer},
        {"companyDescription", &p.companyDescription},
        {"paymentLink", &p.paymentLink},
        {"aboutHeading1", &p.aboutHeading1},
        {"aboutHeading2", &p.aboutHeading2},
        {"aboutBody1", &p.aboutBody1},
        {"aboutBody2", &p.aboutBody2},
        {"productName", &p.productName},
        {"productDescription", &p.productDescription},
        {"price", &p.price},
        {"mailingAddress", &p.mailingAddress},
        {"siteUrl", &p.siteUrl},
    };
    // The sizes are checked first so that the indexed loop below never reads past either table.
    ASSERT_EQ(profileFields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, member] = expected[i];
        const ProfileField& field = profileFields[i];
        SCOPED_TRACE("position " + std::to_string(i + 1));
        EXPECT_EQ(field.name, name);
        // The mutable and const overloads of of() must both resolve to the same member, which is
        // what readers and writers go through.
        EXPECT_EQ(&field.of(p), member);
        EXPECT_EQ(&field.of(static_cast<const SiteProfile&>(p)), member);
    }
}

TEST(ProfileFields, NamesAndTextsAreDistinct)
{
    SiteProfile p;
    std::set<std::string_view> names;
    std::set<const std::string*> texts;
    for (const ProfileField& field : profileFields) {
        names.insert(field.name);
        texts.insert(&field.of(p));
    }
    // 44 distinct names and 44 distinct member addresses mean that no two entries alias one text,
    // so a round trip cannot mix fields up.
    EXPECT_EQ(names.size(), 44u);
    EXPECT_EQ(texts.size(), 44u);
}

// ---- writing: byte layouts ----------------------------------------------------------------

struct LayoutCase {
    const char* name;
    std::function<void(SiteProfile&)> fill;
    std::string bytes;
};

// The pageTitle is the first field, so its prefix and text come first and 43 zero bytes follow for
// the empty fields after it.
std::string titleOf(std::size_t length, const std::string& prefix)
{
    return prefix + std::string(length, 'x') + zeros(43);
}

// Each case fills a default record and gives the exact file. For example, picturePath is the sixth
// field: 5 empty prefixes, the length 0x16 (22 characters), the path, then 38 empty prefixes for
// the rest of the 44.
const LayoutCase kLayouts[] = {
    {"EmptyRecordIs44ZeroBytes", [](SiteProfile&) {}, zeros(44)},
    {"PicturePathAlone", [](SiteProfile& p) { p.picturePath = "C:\\Pictures\\widget.gif"; },
     zeros(5) + "\x16"s + "C:\\Pictures\\widget.gif" + zeros(38)},
    {"OneCharacter", [](SiteProfile& p) { p.pageTitle = "x"; }, titleOf(1, "\x01"s)},
    {"Length254OneBytePrefix", [](SiteProfile& p) { p.pageTitle.assign(254, 'x'); }, titleOf(254, "\xFE"s)},
    {"Length255SixteenBit", [](SiteProfile& p) { p.pageTitle.assign(255, 'x'); }, titleOf(255, "\xFF\xFF\x00"s)},
    {"Length256SixteenBit", [](SiteProfile& p) { p.pageTitle.assign(256, 'x'); }, titleOf(256, "\xFF\x00\x01"s)},
    {"Length65533SixteenBit", [](SiteProfile& p) { p.pageTitle.assign(65533, 'x'); }, titleOf(65533, "\xFF\xFD\xFF"s)},
    {"Length65534ThirtyTwoBit", [](SiteProfile& p) { p.pageTitle.assign(65534, 'x'); },
     titleOf(65534, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s)},
    {"Length65535ThirtyTwoBit", [](SiteProfile& p) { p.pageTitle.assign(65535, 'x'); },
     titleOf(65535, "\xFF\xFF\xFF\xFF\xFF\x00\x00"s)},
    {"Length70000ThirtyTwoBit", [](SiteProfile& p) { p.pageTitle.assign(70000, 'x'); },
     titleOf(70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s)},
    {"CrLfKept", [](SiteProfile& p) { p.homeBody = "one\r\ntwo\r\n"; },
     zeros(4) + "\x0A"s + "one\r\ntwo\r\n" + zeros(39)},
    {"HighBytesAndZeroKept", [](SiteProfile& p) { p.companyName = "Caf\xE9 \x80\0!"s; },
     zeros(3) + "\x08"s + "Caf\xE9 \x80\0!"s + zeros(40)},
    {"AboutHeadingsBeforeBodies",
     [](SiteProfile& p) {
         p.aboutHeading1 = "H1";
         p.aboutBody1 = "B1";
         p.aboutHeading2 = "H2";
         p.aboutBody2 = "B2";
     },
     zeros(35) + "\x02"s + "H1" + "\x02"s + "H2" + "\x02"s + "B1" + "\x02"s + "B2" + zeros(5)},
    {"PriceBeforeMailingAddressThenSiteUrl",
     [](SiteProfile& p) {
         p.mailingAddress = "M";
         p.price = "9";
         p.siteUrl = "www.x";
     },
     zeros(41) + "\x01"s + "9" + "\x01"s + "M" + "\x05"s + "www.x"},
    // A text beyond the code page takes the 2-byte form, each reference one character again (an
    // emoji a surrogate pair); the other texts keep the 8-bit form.
    {"TextBeyondTheCodePageInTheTwoByteForm",
     [](SiteProfile& p) {
         // 1055 is unit 0x041F, and 128512 (0x1F600) becomes the pair D83D DE00, so the title has
         // 7 units. The prefix FF FE FF marks the two-byte form; its count 7 follows in the usual
         // length form.
         p.pageTitle = "A&#1055;\xE9&#128512;\r\n";
         p.homeHeading = "plain";
     },
     "\xFF\xFE\xFF\x07"s + units({'A', 0x041F, 0xE9, 0xD83D, 0xDE00, '\r', '\n'}) + "\x05plain"s + zeros(42)},
    {"TwoByteFormWithASixteenBitCount",
     [](SiteProfile& p) {
         // 300 units exceed 254, so the count after the FF FE FF marker takes the 16-bit form FF
         // 2C 01 (0x012C).
         for (int i = 0; i < 300; ++i)
             p.companyName += "&#1055;";
     },
     zeros(3) + "\xFF\xFE\xFF\xFF\x2C\x01"s + repeatedUnit(0x041F, 300) + zeros(40)},
    {"ReferenceToACodePageCharacterStaysText", [](SiteProfile& p) { p.pageTitle = "&#233;&#x41F;"; },
     "\x0D&#233;&#x41F;"s + zeros(43)},
    {"OnlyTextsAreWritten",
     [](SiteProfile& p) {
         // Flags, styles, colours and buttonSet are set to non-default values, yet the file is
         // still 44 empty prefixes.
         p.homeHeadingBold = true;
         p.hostingCustomer = true;
         p.homeBodyStyle = {"Arial", ColorText::fromValue(0x123456)};
         p.backgroundColor = ColorText::fromValue(0xFFFFFF);
         p.buttonSet = {'A', 'D'};
     },
     zeros(44)},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProfileLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ProfileLayout, EncodesToTheseBytes)
{
    SiteProfile p;
    GetParam().fill(p);
    const std::string bytes = encodeProfile(p);
    // The size is asserted first so that a mismatch stops before the bytes are compared;
    // EXPECT_TRUE on == avoids printing strings of up to 70 KB.
    ASSERT_EQ(bytes.size(), GetParam().bytes.size());
    EXPECT_TRUE(bytes == GetParam().bytes);
}

TEST_P(ProfileLayout, DecodesBackToTheTexts)
{
    SiteProfile written;
    GetParam().fill(written);
    // Reading into oldProfile rather than a default record shows that every text is overwritten
    // and that the non-text members are left as they were.
    SiteProfile read = oldProfile();
    decodeProfile(read, GetParam().bytes);
    expectTexts(read, written);
    EXPECT_TRUE(sameNonTexts(read, oldProfile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLayout, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(ProfileLengthPrefix, ThreeForms)
{
    // The largest one-byte length is 254; 255 is the first value to need FF and 16 bits.
    EXPECT_EQ(encodeLengthPrefix(0), "\x00"s);
    EXPECT_EQ(encodeLengthPrefix(254), "\xFE"s);
    EXPECT_EQ(encodeLengthPrefix(255), "\xFF\xFF\x00"s);
    EXPECT_EQ(encodeLengthPrefix(65533), "\xFF\xFD\xFF"s);
    EXPECT_EQ(encodeLengthPrefix(65534), "\xFF\xFF\xFF\xFE\xFF\x00\x00"s);
    // 0xFFFFFFFF is the largest length the 32-bit form holds, and the next value up is refused
    // below.
    EXPECT_EQ(encodeLengthPrefix(0xFFFFFFFF), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s);
}

TEST(ProfileLengthPrefix, BeyondThirtyTwoBitsIsRefused)
{
    try {
        encodeLengthPrefix(0x100000000ULL);
        FAIL() << "no error";
    } catch (const ProfileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "A text of 4294967296 characters is longer than a profile file can hold (4294967295)");
    }
}

// ---- reading ------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string bytes;
    // Changes the "old" record into the one expected after the load.
    std::function<void(SiteProfile&)> expect;
    // When true, the load must throw the past-end ProfileError after filling in the strings that
    // were complete.
    bool pastEnd = false;
};

void allEmpty(SiteProfile& p)
{
    for (const ProfileField& field : profileFields)
        field.of(p).clear();
}

// The first `count` fields empty, the rest keeping their old texts.
std::function<void(SiteProfile&)> firstEmpty(std::size_t count)
{
    // count is captured by value because the lambda outlives the call to firstEmpty, being stored
    // in kReads.
    return [count](SiteProfile& p) {
        for (std::size_t i = 0; i < count; ++i)
            profileFields[i].of(p).clear();
    };
}

const ReadCase kReads[] = {
    {"FortyFourZeroBytes", zeros(44), allEmpty},
    {"ExtraBytesAfterTheLastStringIgnored", zeros(43) + "\x02"s + "ok" + "\xFF\xFF\xFF\xFF\x05trailing"s,
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl = "ok";
     }},
    {"SixteenBitFormForAShortText", "\xFF\x03\x00"s + "abc" + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "abc";
     }},
    {"ThirtyTwoBitFormForAShortText", "\xFF\xFF\xFF\x03\x00\x00\x00"s + "abc" + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "abc";
     }},
    {"WideTextConvertedToWindows1252", "\xFF\xFE\xFF\x04"s + units({'A', 0xE9, 0x20AC, 0x0081}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "A\xE9\x80\x81";
     }},
    {"WideCrLfKept", "\xFF\xFE\xFF\x04"s + units({'a', '\r', '\n', 'b'}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "a\r\nb";
     }},
    {"WideZeroUnitKept", "\xFF\xFE\xFF\x02"s + units({0, 'z'}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "\0z"s;
     }},
    {"WideCharacterOutsideCodePageIsItsReference",
     "\xFF\xFE\xFF\x05"s + units({0x0100, 'x', 0x0080, 0x4E2D, 0xFFFF}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "&#256;x&#128;&#20013;&#65535;";
     }},
    {"WideSurrogatePairIsOneReference", "\xFF\xFE\xFF\x04"s + units({'a', 0xD83D, 0xDE00, 'b'}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "a&#128512;b";
     }},
    {"WideLoneSurrogatesAreQuestionMarks",
     "\xFF\xFE\xFF\x06"s + units({0xDC00, 'a', 0xD800, 'b', 0xD800, 0xD800}) + zeros(43),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "?a?b??";
     }},
    // The reader converts 2048 units at a time: a pair split across two of them is still one
    // reference.
    {"WideSurrogatePairAcrossTheReadersChunks",
     zeros(43) + "\xFF\xFE\xFF\xFF\x02\x08"s + repeatedUnit('a', 2047) + units({0xD83D, 0xDE00, 'b'}),
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl = std::string(2047, 'a') + "&#128512;b";
     }},
    {"WideLoneHighSurrogateEndingAChunk",
     zeros(43) + "\xFF\xFE\xFF\xFF\x01\x08"s + repeatedUnit('a', 2047) + units({0xD83D, 'b'}),
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl = std::string(2047, 'a') + "?b";
     }},
    {"WideEmpty", "\xFF\xFE\xFF\x00"s + zeros(43), [](SiteProfile& p) { allEmpty(p); }},
    {"WideSixteenBitCount", zeros(43) + "\xFF\xFE\xFF\xFF\x2C\x01"s + repeatedUnit('w', 300),
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl.assign(300, 'w');
     }},
    {"WideThirtyTwoBitCount", zeros(43) + "\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x01\x00"s + repeatedUnit(0xE9, 65536),
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl.assign(65536, '\xE9');
     }},
    // In the second prefix 0xFFFE is a plain 16-bit length, not a second marker.
    {"WideCountFFFEIsALength", zeros(43) + "\xFF\xFE\xFF\xFF\xFE\xFF"s + repeatedUnit('v', 65534),
     [](SiteProfile& p) {
         allEmpty(p);
         p.siteUrl.assign(65534, 'v');
     }},
    {"WideAndNarrowMixed",
     "\xFF\xFE\xFF\x01"s + units({'W'}) + "\x01N"s + "\xFF\xFE\xFF\x01"s + units({'w'}) + zeros(41),
     [](SiteProfile& p) {
         allEmpty(p);
         p.pageTitle = "W";
         p.homeHeading = "N";
         p.homeSubheading = "w";
     }},

    // Files that end early: the complete strings are in, the rest keep their old texts.
    {"EmptyFile", "", [](SiteProfile&) {}, true},
    {"OneStringShort", zeros(43), firstEmpty(43), true},
    {"PrefixCutInTheSixteenBitNumber", zeros(43) + "\xFF\x01"s, firstEmpty(43), true},
    {"PrefixCutInTheThirtyTwoBitNumber", zeros(10) + "\xFF\xFF\xFF\x01\x00"s, firstEmpty(10), true},
    {"LengthPastTheEnd", "\x01T"s + "\x05" + "abc", [](SiteProfile& p) { p.pageTitle = "T"; }, true},
    {"FourGigabyteLengthInFiftyBytes", ("\x01T"s + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + std::string(41, 'x')),
     [](SiteProfile& p) { p.pageTitle = "T"; }, true},
    {"SixteenBitLengthPastTheEnd", zeros(20) + "\xFF\x00\x10"s + std::string(4095, 'x'), firstEmpty(20), true},
    {"WideMarkerCut", zeros(5) + "\xFF\xFE"s, firstEmpty(5), true},
    {"WideMarkerThenNothing", zeros(5) + "\xFF\xFE\xFF"s, firstEmpty(5), true},
    {"WideOddByteCount", zeros(5) + "\xFF\xFE\xFF\x01"s + "A", firstEmpty(5), true},
    {"WideCountPastTheEnd", zeros(5) + "\xFF\xFE\xFF\x05"s + units({'a', 'b', 'c', 'd'}), firstEmpty(5), true},
    {"WideFourGigabyteCount", zeros(5) + "\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + std::string(30, 'x'),
     firstEmpty(5), true},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, LoadsWhatTheBytesHold)
{
    const ReadCase& c = GetParam();
    SiteProfile expected = oldProfile();
    // The expected record starts from the same old texts as the loaded one, so a case only
    // describes which fields change.
    c.expect(expected);
    SiteProfile p = oldProfile();
    if (c.pastEnd) {
        try {
            decodeProfile(p, c.bytes);
            // ADD_FAILURE rather than FAIL lets the text checks below still run when no error is
            // thrown.
            ADD_FAILURE() << "no error";
        } catch (const ProfileError& error) {
            EXPECT_EQ(std::string(error.what()), kPastEnd);
        }
    } else {
        EXPECT_NO_THROW(decodeProfile(p, c.bytes));
    }
    expectTexts(p, expected);
    // Every case, broken or not, must leave the non-text members exactly as oldProfile set them.
    EXPECT_TRUE(sameNonTexts(p, oldProfile())) << "styles, colours, buttonSet or flags changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// ---- round trips --------------------------------------------------------------------------

TEST(ProfileRoundTrip, AllFortyFourDistinctTexts)
{
    const SiteProfile written = distinctProfile();
    SiteProfile read = oldProfile();
    decodeProfile(read, encodeProfile(written));
    expectTexts(read, written);
    EXPECT_TRUE(sameNonTexts(read, oldProfile()));
}

TEST(ProfileRoundTrip, EveryPrefixBoundary)
{
    SiteProfile written;
    const std::size_t lengths[] = {0, 1, 254, 255, 256, 65533, 65534, 65535, 65536, 100000};
    std::size_t i = 0;
    for (const ProfileField& field : profileFields) {
        // The 44 fields cycle through the 10 lengths, so each prefix boundary is hit 4 or 5 times,
        // and the letter 'a' + i % 26 tells neighbouring fields apart.
        const std::size_t length = lengths[i % std::size(lengths)];
        field.of(written).assign(length, static_cast<char>('a' + i % 26));
        ++i;
    }
    SiteProfile read = oldProfile();
    decodeProfile(read, encodeProfile(written));
    expectTexts(read, written);
}

// Any prefix of a valid file loads the complete strings it holds and then stops at the end.
TEST(ProfileRoundTrip, EveryTruncationStopsWithThePastEndError)
{
    SiteProfile written;
    int i = 0;
    for (const ProfileField& field : profileFields)
        field.of(written) = std::string(static_cast<std::size_t>(i++ % 3), 'a');
    // 300 characters give homeBody a 3-byte prefix, so some cuts fall inside a 16-bit length.
    written.homeBody.assign(300, 'b');
    const std::string bytes = encodeProfile(written);
    const SiteProfile old = oldProfile();
    // cut stops one byte short of the full size, so every prefix tried is missing at least the end
    // of siteUrl and must throw.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SiteProfile read = old;
        try {
            decodeProfile(read, std::string_view(bytes).substr(0, cut));
            ADD_FAILURE() << "cut at " << cut << ": no error";
        } catch (const ProfileError& error) {
            ASSERT_EQ(std::string(error.what()), kPastEnd) << "cut at " << cut;
        }
        // Fields whose strings end within the cut hold the written text, the others their old one.
        std::size_t offset = 0;
        for (const ProfileField& field : profileFields) {
            const std::string& text = field.of(written);
            // offset is the end of this field's string in the file. For example, with cut 0,
            // pageTitle is empty but its prefix ends at byte 1, which is more than 0, so it keeps
            // its old text.
            offset += encodeLengthPrefix(text.size()).size() + text.size();
            const std::string& expected = offset <= cut ? text : field.of(old);
            ASSERT_EQ(field.of(read), expected) << "cut at " << cut << ", " << field.name;
        }
    }
}

} // namespace
} // namespace velmora::test
