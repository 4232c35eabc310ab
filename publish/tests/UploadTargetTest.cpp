/*
 * Checks parseUploadTarget on two tables of typed server text. Each accepted entry must yield the
 * expected scheme, host and port. Each refused entry must return no target and leave a reason in
 * the out string that contains a given fragment. Because the reason is checked by substring, a
 * reworded message still passes as long as it keeps the fragment.
 */
#include "publish/UploadTarget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using Scheme = UploadScheme;

TEST(UploadTargetTest, WhatTheServerBoxAcceptsAndWhereItGoes)
{
    struct Case {
        std::string typed;
        UploadTarget expected;
    };
    // A bare host or one with no port gets 21 for ftp and ftps and 22 for sftp. The scheme is
    // matched without regard to case. A trailing slash is accepted. IPv6 hosts keep their brackets
    // in the host field.
    const Case cases[] = {
        {"ftp.example.test", {Scheme::Ftp, "ftp.example.test", 21}},
        {"  ftp.example.test\t ", {Scheme::Ftp, "ftp.example.test", 21}}, // pasted with blanks
        {"ftp.example.test:2121", {Scheme::Ftp, "ftp.example.test", 2121}},
        {"ftp://ftp.example.test", {Scheme::Ftp, "ftp.example.test", 21}},
        {"FTP://ftp.example.test:21/", {Scheme::Ftp, "ftp.example.test", 21}},
        {"ftps://secure.example.test", {Scheme::Ftps, "secure.example.test", 21}},
        {"ftps://secure.example.test:990", {Scheme::Ftps, "secure.example.test", 990}},
        {"sftp://ssh.example.test", {Scheme::Sftp, "ssh.example.test", 22}},
        {"sftp://ssh.example.test:2222", {Scheme::Sftp, "ssh.example.test", 2222}},
        {"127.0.0.1:65535", {Scheme::Ftp, "127.0.0.1", 65535}},
        {"[::1]", {Scheme::Ftp, "[::1]", 21}},
        {"ftps://[2001:db8::7]:2121", {Scheme::Ftps, "[2001:db8::7]", 2121}},
        {"sftp://[::1]/", {Scheme::Sftp, "[::1]", 22}},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<UploadTarget> target = parseUploadTarget(c.typed, why);
        // ASSERT stops the test at the first unparsed entry and prints the parser's reason next to
        // the input.
        ASSERT_TRUE(target) << c.typed << ": " << why;
        EXPECT_EQ(*target, c.expected) << c.typed;
    }
}

TEST(UploadTargetTest, WhatItRefusesBeforeAnythingConnectsWithAReason)
{
    struct Case {
        std::string typed;
        std::string reasonHolds;
    };
    const Case cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"http://www.example.test", "\"http://\""},
        {"scp://ssh.example.test", "\"scp://\""},
        {"://ftp.example.test", "\"://\""},
        {"ftp.example.test\r\nDELE index.html", "control character"},
        {"ftp.exa\x1bmple.test", "control character"},
        {std::string("ftp.example.test\0x", 18), "control character"},
        {"ftp://bob@ftp.example.test", "user name"},
        {"ftp://ftp.example.test/www", "Destination Directory"},
        {"ftp.example.test:", "not a port"},
        {"ftp.example.test:0", "not a port"},
        {"ftp.example.test:65536", "not a port"},
        {"ftp.example.test:21x", "not a port"},
        {"ftps://:21", "no server name"},
        {"2001:db8::7", "brackets"},
        {"[2001:db8::7", "\"[\""},
        {"[2001:db8::7]2121", "\":port\""},
        {"[not-v6]", "IPv6"},
        {"caf\xE9.example.test", "not a server name"},
        {"ftp example.test", "not a server name"},
        {std::string(300, 'a'), "longer"},
    };
    for (const Case& c : cases) {
        std::string why;
        // EXPECT rather than ASSERT, so every refused entry is reported even after one fails.
        EXPECT_FALSE(parseUploadTarget(c.typed, why)) << c.typed;
        EXPECT_THAT(why, testing::HasSubstr(c.reasonHolds)) << c.typed;
    }
}

} // namespace
} // namespace velmora
