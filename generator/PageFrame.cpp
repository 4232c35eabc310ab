/*
 * Writes the classic table-based frame that the five framed pages share. writePageTop emits the
 * head, the banner with the company name and the navigation column, and leaves the content cell
 * open. The page's own writer then adds its content, and writePageBottom adds spacer paragraphs
 * and closes the cell, the table and the document. What differs from page to page comes from one
 * FrameVariant row chosen by the FramedPage value, and every colour passes through colorAttribute
 * so an unset one still gives a quoted value. Helpers escape user text for attributes and break
 * user text at carriage returns.
 */
#include "generator/PageFrame.h"

#include "base/CharClass.h"
#include "model/Cp1252.h"

#include <algorithm>

namespace velmora {
namespace {

// How the top of the frame differs from page to page; lines are numbered as in the home page.
struct FrameVariant {
    const char* headOpen;       // lines 1-2
    const char* title;          // line 3; nullptr takes the user's page title
    bool bodyAndDivJoined;      // lines 7 and 8 on one line
    const char* rowIndent;      // before lines 10, 11 and 23
    bool fixedBannerBorder;     // line 12 borders the banner in #5577AA
    const char* bannerClose;    // lines 16-17
    bool closeNavCell;          // line 25
    const char* contentOpenEnd; // end of line 27
    int spacers;                // spacer paragraphs of the bottom
};

const FrameVariant& variant(FramedPage page)
{
    // Rows are picked by the enum's numeric value, so they must stay in the order Home,
    // Testimonials, Freq, Features, About.
    static const FrameVariant kVariants[] = {
        // Home
        {"<html><head>", nullptr, false, "", true, "</table>\n</center></div></td>", true, "<br>", 9},
        // Testimonials
        {"<html>\n<head>", "<title>Testimonials</title>", false, " ", false, "</table>\n </center></div></td>", true,
         "<br>", 8},
        // Freq
        {"<html>\n<head>", "<title>Frequently Asked Questions</title>", false, "", false,
         "</table></center></div></td>", true, "<br></font>", 7},
        // Features
        {"<html>\n<head>", "<title>Features</title>", true, "", false, "</table></center></div></td>", true, "<br>", 9},
        // About
        {"<html>\n<head>", "<title>About the Company</title>", false, "", false, "</table>\n</center></div></td>",
         false, "<br></font>", 9},
    };
    return kVariants[static_cast<int>(page)];
}

constexpr const char* kMetaType = "<meta http-equiv=Content-Type content=text/html; charset=iso-8859-1>";
constexpr const char* kMetaGenerator = "<meta name=GENERATOR content=Microsoft FrontPage 3.0>\n"
                                       "<meta name=Microsoft Border content=none>\n"
                                       "</head>";
constexpr const char* kSpacerParagraph = "<p align=left><font face=Arial><small>&nbsp;</small></font></p>";
constexpr const char* kBottomLines = "<p align=left>&nbsp;</td>\n"
                                     "</tr>\n"
                                     "</table>\n"
                                     "</div>\n"
                                     "</body>\n"
                                     "</html>";

// Only 'A' and 'B' have sizes of their own; 'C' and any other value take the smallest pictures.
const char* pictureSize(char navKind)
{
    switch (navKind) {
    case 'A':
        return "WIDTH=95 HEIGHT=27";
    case 'B':
        return "WIDTH=101 HEIGHT=30";
    default:
        return "WIDTH=82 HEIGHT=23";
    }
}

} // namespace

void writeBreakingAtCR(PageWriter& w, std::string_view text, std::string_view breakTag)
{
    // Example: "a\r\nb" with "<br>" gives a<br>, a line end for the CR, then a second line end for
    // the LF, because put sends the LF through write, which turns it into CRLF.
    for (const char c : text) {
        if (c == '\r') {
            w.write(breakTag);
            w.endLine();
        } else {
            w.put(c);
        }
    }
}

void writeFaceName(PageWriter& w, std::string_view face)
{
    const auto plain = [](char c) { return chars::isLetterOrDigit(c) || c == '-'; };
    // An empty face passes too, since all_of is true over no characters, and is written as
    // nothing.
    if (std::all_of(face.begin(), face.end(), plain)) {
        w.write(face);
        return;
    }
    // A face of several words ("DejaVu Sans") would otherwise end at its first blank.
    writeQuotedAttribute(w, face);
}

void writeQuotedAttribute(PageWriter& w, std::string_view text)
{
    w.put('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // referenceAt is asked only at a '&'. When it reports a reference, that reference's bytes
        // are copied unescaped and i moves to its last byte, so the loop's ++i resumes after it; a
        // lone '&' falls through to the next branch.
        if (const auto reference = c == '&' ? cp1252::referenceAt(text, i) : std::nullopt) {
            // A character beyond the code page, as the record holds it: kept whole.
            w.write(text.substr(i, reference->length));
            i += reference->length - 1;
        } else if (c == '&')
            w.write("&amp;");
        else if (c == '"')
            w.write("&quot;");
        else
            w.put(c);
    }
    w.put('"');
}

void writeStyleOpen(PageWriter& w, const TextStyle& style)
{
    w.write("<font face=");
    writeFaceName(w, style.faceName);
    w.write(" color=#").write(style.textColor.htmlHex());
}

void writeBannerHeading(PageWriter& w, const PageContext& context)
{
    const std::string& name = context.profile.companyName;
    const std::string_view bar = colorAttribute(context.style.barColor);
    // One character of the name: a byte, or a whole reference to a character beyond the code
    // page, which must not be split by the enlarging tags.
    const auto character = [&name](std::size_t at) {
        return std::string_view(name).substr(at, cp1252::characterAt(name, at).length);
    };
    w.write("<td><p align=center><strong><big><big><font face=Arial color=").write(bar).write("><big>");
    std::size_t i = 0;
    if (!name.empty()) {
        w.write(character(0));
        i = character(0).size();
    }
    w.write("</big></font>");
    w.write("<font face=Arial color=").write(colorAttribute(context.style.accentColor)).write(">");
    // Trace for "Ab Cd": A was already written enlarged above and b is written plain. At the
    // blank, a bar-coloured enlarged font wraps C and i advances by 1 + 1 to d, which is written
    // plain; the blank itself is not written.
    while (i < name.size()) {
        if (name[i] == ' ') {
            w.write("<font color=").write(bar).write(" face=Arial><big>");
            std::size_t next = 1;
            if (i + 1 < name.size()) {
                w.write(character(i + 1));
                next += character(i + 1).size();
            } else {
                // A trailing blank has no next character, so advancing by two moves i past the
                // end, which also ends the loop.
                next += 1;
            }
            w.write("</big></font>");
            i += next;
        } else {
            w.write(character(i));
            i += character(i).size();
        }
    }
}

void writeNavigation(PageWriter& w, const PageContext& context, OrderLink orderLink)
{
    for (const NavEntry& entry : kNavEntries) {
        w.write("<a href = ");
        const bool isOrder = entry.image == &PageStyle::orderImage;
        // With OrderLink::Local, or for a customer who is not hosted, the order entry keeps its
        // bare file name like the other entries.
        if (isOrder && orderLink == OrderLink::ByHosting && context.profile.hostingCustomer)
            w.write("https://").write(context.secureHost).write("/").write(context.siteStem).write("/");
        w.write(entry.page);
        // A nonzero navKind means a picture set, so each entry becomes a picture link sized for
        // its set; '\0' gives coloured text links, each ending in <br>.
        if (context.navKind) {
            w.write("><img src=").write(context.style.*entry.image).write(" alt=").write(entry.alt);
            w.write(" border=0 ").write(pictureSize(context.navKind)).write("></a>");
        } else {
            w.write("><font face = Arial color =").write(colorAttribute(context.style.linkColor)).write(">");
            w.write(entry.caption).write("</a><br>");
        }
        w.endLine();
    }
}

void writePageTop(PageWriter& w, FramedPage page, const PageContext& context)
{
    const FrameVariant& v = variant(page);
    const PageStyle& style = context.style;

    w.writeLine(v.headOpen);
    w.writeLine(kMetaType);
    if (v.title)
        w.writeLine(v.title);
    else
        w.write("<title>").write(context.profile.pageTitle).write("</title>").endLine();
    w.writeLine(kMetaGenerator);
    w.write("<body topmargin=0 leftmargin=0 bgcolor=")
        .write(colorAttribute(style.pageColor))
        .write(" marginheight=0 marginwidth=0>");
    // Features writes the body tag and the following div on the same line; the other pages end the
    // body line first.
    if (!v.bodyAndDivJoined)
        w.endLine();
    w.writeLine("<div align=left>\n"
                "<table border=0 cellpadding=0 cellspacing=0 width=550 marginheight=0 marginwidth=0>");
    w.write(v.rowIndent).write("<tr>").endLine();
    w.write(v.rowIndent)
        .write("<td width=129 bgcolor=")
        .write(colorAttribute(style.barColor))
        .write(">&nbsp; <p>&nbsp;</td>")
        .endLine();
    w.write("<td width=421 bgcolor=").write(colorAttribute(style.pageColor));
    w.write(">&nbsp;<div align=center><center><table border=2 cellpadding=2 bordercolor=");
    // The home page borders the banner table in a fixed colour; the trailing blank is part of that
    // literal.
    w.write(v.fixedBannerBorder ? "#5577AA " : colorAttribute(style.barColor)).write(">").endLine();
    w.writeLine("<tr>");
    // The banner heading leaves its accent font and enlarging tags open, and the next line closes
    // them.
    writeBannerHeading(w, context);
    w.writeLine("</font></big></big></strong></td>\n"
                "</tr>");
    w.writeLine(v.bannerClose);
    w.writeLine("</tr>\n"
                "</table>\n"
                "</div><div align=left>\n"
                "<table border=0 cellpadding=0 cellspacing=0 width=550>\n"
                "<tr>");
    w.write(v.rowIndent).write("<td width=129 bgcolor=").write(colorAttribute(style.barColor));
    w.write(" valign=top><p align=center><br>").endLine();
    // The frame's navigation always passes ByHosting, so on these pages a hosting customer's order
    // entry points at the secure server.
    writeNavigation(w, context, OrderLink::ByHosting);
    // The About page does not close the navigation cell here.
    if (v.closeNavCell)
        w.writeLine("</td>");
    w.write("<td width=20 bgcolor=").write(colorAttribute(style.pageColor)).write(" valign=top></td>").endLine();
    w.write("<td width=400 bgcolor=").write(colorAttribute(style.pageColor));
    // The content cell is left open with its bold and font tags still open; the page's content
    // follows, and writePageBottom closes the cell.
    w.write(" valign=top><p align=left><strong><font face=Arial color=#2E527A>").write(v.contentOpenEnd).endLine();
}

void writePageBottom(PageWriter& w, FramedPage page)
{
    // The spacer paragraphs are written back to back with no line ends between them, then the
    // closing lines follow on the same line.
    for (int i = 0; i < variant(page).spacers; ++i)
        w.write(kSpacerParagraph);
    w.writeLine(kBottomLines);
}

} // namespace velmora
