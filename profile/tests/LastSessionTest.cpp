// The kept session: what an ending writes over the earlier one, and what it never destroys.

#include "profile/LastSession.h"

#include "ProfileTestSupport.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A session with something typed: the starting address plus a company name, so it differs from
// untouched() in that one text only.
SiteProfile typed(const std::string& company)
{
    SiteProfile p;
    p.siteUrl = std::string(kStartingSiteUrl);
    p.companyName = company;
    return p;
}

// The record a session that was started and closed without typing leaves: only siteUrl set, to the
// starting address.
SiteProfile untouched()
{
    SiteProfile p;
    p.siteUrl = std::string(kStartingSiteUrl);
    return p;
}

// The starting address alone, like an empty record, counts as nothing typed; another address or a
// picture path counts as typed.
TEST(LastSession, TypedTextsAreAnyTextButTheStartingAddress)
{
    EXPECT_FALSE(holdsTypedTexts(SiteProfile{}));
    EXPECT_FALSE(holdsTypedTexts(untouched()));
    EXPECT_TRUE(holdsTypedTexts(typed("Harbor Lane")));
    SiteProfile address;
    address.siteUrl = "www.harbor.test";
    EXPECT_TRUE(holdsTypedTexts(address));
    SiteProfile picture;
    picture.picturePath = "/pictures/soap.jpg";
    EXPECT_TRUE(holdsTypedTexts(picture));
}

// One ending, traced: the file before it, the session's record, and what the file and the backup
// must hold afterwards.
struct Case {
    const char* name;
    std::optional<std::string> earlier; // the file before the ending; nullopt: none
    SiteProfile session;
    std::string kept;                  // the file after it
    std::optional<std::string> backup; // last-session.bak after it; nullopt: none
};

TEST(LastSession, AnEndingKeepsTheEarlierSessionWhereItMatters)
{
    const std::string harbor = encodeProfile(typed("Harbor Lane"));
    const std::string soap = encodeProfile(typed("Soap Works"));
    const std::string blank = encodeProfile(untouched());
    // Seven 0xFF bytes state a length longer than the file, so reading it fails: the file is no
    // profile.
    const std::string notAProfile = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
    // Where texts were typed and differ from the earlier file, that file becomes the .bak; the
    // same texts write no backup, and a session with nothing typed leaves an earlier typed file or
    // a non-profile alone.
    const Case cases[] = {
        {"first ending", std::nullopt, typed("Harbor Lane"), harbor, std::nullopt},
        {"same texts again: no backup", harbor, typed("Harbor Lane"), harbor, std::nullopt},
        {"new texts: the earlier kept as .bak", harbor, typed("Soap Works"), soap, harbor},
        {"start and exit: texts are not replaced by none", harbor, untouched(), harbor, std::nullopt},
        {"start and exit over an untouched session", blank, SiteProfile{}, encodeProfile(SiteProfile{}), blank},
        {"nothing typed over a file that is no profile", notAProfile, untouched(), notAProfile, std::nullopt},
        {"texts over a file that is no profile", notAProfile, typed("Harbor Lane"), harbor, notAProfile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so a backup one case leaves cannot satisfy the next.
        TempDir folder;
        const fs::path file = folder / "last-session.dat";
        if (c.earlier)
            writeFile(file, *c.earlier);
        keepLastSession(c.session, file);
        EXPECT_EQ(readFile(file), c.kept);
        const fs::path backup = folder / "last-session.bak";
        EXPECT_EQ(fs::exists(backup), c.backup.has_value());
        if (c.backup && fs::exists(backup)) {
            EXPECT_EQ(readFile(backup), *c.backup);
        }
    }
}

TEST(LastSession, AFileThatCannotBeWrittenThrowsAndKeepsTheEarlier)
{
    TempDir folder;
    const fs::path file = folder / "last-session.dat";
    // A folder under the backup's name makes keeping the earlier session fail, so the ending must
    // throw and leave the earlier file as it was.
    fs::create_directory(folder / "last-session.bak");
    writeFile(file, encodeProfile(typed("Harbor Lane")));
    EXPECT_THROW(keepLastSession(typed("Soap Works"), file), ProfileError);
    EXPECT_EQ(readFile(file), encodeProfile(typed("Harbor Lane")));
}

} // namespace
} // namespace velmora::test
