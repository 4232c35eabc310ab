/*
 * Submits the user's site to a fixed list of promotion targets and writes an HTML report with one
 * row for each submission. promoteSite form-encodes the form once and then, inside
 * view.runNetwork, works through promotionTargets in table order. For each checked target it runs
 * that target's posts and writes a row, and it advances the progress bar after every target that
 * carries a step. It then adds an IndexNow row and a Google row when the site folder supports
 * them, closes the report, and finally hands the report's path to openReport.
 */
#include "publish/PromoteSite.h"

#include "base/FileUtil.h"
#include "model/SearchEngines.h"
#include "net/HttpConnection.h"
#include "net/PercentEncode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora {

PromotionForm initialPromotionForm()
{
    const auto& shown = promotionEndpoints.shownAddresses;
    PromotionForm form;
    form.formName = shown[0];
    form.formEmail = shown[1];
    form.formKeyword3 = shown[2];
    form.formTitle = shown[3];
    form.formDescription = shown[4];
    form.formUrl = "http://";
    return form;
}

namespace {

// What a form body carries unencoded: printable ASCII but the bytes that would change the
// body's meaning.
bool isFormByte(char c)
{
    // Space, control bytes, bytes of 0x7F and above, and the six separators all fail this test, so
    // they are encoded. A value such as "R&D" therefore cannot split into a second field.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '%' && c != '&' && c != '=' && c != '+' && c != '#' && c != ';';
}

} // namespace

// Spaces become '+' rather than being percent-encoded, as form bodies expect.
std::string formEncode(std::string_view input) { return net::percentEncode(input, isFormByte, net::SpaceAs::Plus); }

// Only these four codes count. 202, any other code, and the empty status of a target that was
// never asked all count as failure.
bool isPromotionSuccess(std::string_view status)
{
    return status == "200" || status == "201" || status == "203" || status == "204";
}

namespace {

const PromotionEndpoints& endpoints = promotionEndpoints;

// Joins the pieces with no separator, so each body spells out its own '&' and '=' between fields.
std::string join(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// Parallel to kAwardPaths: post n sends award code n, so all five posts go to the same script and
// differ only in their title value.
constexpr std::string_view kAwardCodes[] = {"awdhot", "awdbst", "awddes", "awdorig", "awdprod"};
constexpr std::string_view kAwardPaths[] = {"/cgi-bin/awardsub.cgi", "/cgi-bin/awardsub.cgi", "/cgi-bin/awardsub.cgi",
                                            "/cgi-bin/awardsub.cgi", "/cgi-bin/awardsub.cgi"};
// The number of paths in each array is the number of posts runTarget makes for that target, one
// request per path.
constexpr std::string_view kCoursePaths[] = {"/cgi-bin/partnersub2.cgi"};
constexpr std::string_view kAltaVistaPaths[] = {"/cgi-bin/newurl"};
constexpr std::string_view kFfaPaths[] = {"/ffablaster/links.cgi", "/ffasubmit/links.cgi", "/ffasend/links.cgi",
                                          "/ffalinksrx/newffa2.cgi"};
constexpr std::string_view kMagellanPaths[] = {"/cgi/add_url_new.cgi"};
constexpr std::string_view kSearchHoundPaths[] = {"/cgi-bin/submit.cgi"};
constexpr std::string_view kLycosPaths[] = {"cgi-bin/spider_now.pl"};
constexpr std::string_view kWebCrawlerPaths[] = {"cgi-bin/add_url_new.cgi"};
constexpr std::string_view kExcitePaths[] = {"/cgi/add_url_new.cgi"};
constexpr std::string_view kNewsletterPaths[] = {"/cgi-sys/formmail.pl"};

constexpr std::string_view kSuccess = "Attempt successful.";
constexpr std::string_view kFailure = "Attempt Failed.  Please try again!";
constexpr std::string_view kExciteTail = "&language=English&country=USA&channel=Money/Investing&look=excite";

// Field values come from the already encoded form. The constants and endpoint values are inserted
// as they stand. post is below 5 because kAwardPaths has five entries.
std::string awardBody(const PromotionForm& f, std::size_t post)
{
    return join({"title=", kAwardCodes[post], "&redir=", endpoints.awardThanksUrl, "&name=", f.formName,
                 "&email=", f.formEmail, "&url=", f.formUrl});
}

std::string courseBody(const PromotionForm& f, std::size_t)
{
    return join({"title=markc&partner=VLMR&name=", f.formName, "&email=", f.formEmail});
}

std::string altaVistaBody(const PromotionForm& f, std::size_t) { return join({"ad=1&q=", f.formUrl}); }

// Posts 0 to 2 use one field layout, with section=; post 3, the last FFA path, uses action=add and
// category= instead.
std::string ffaBody(const PromotionForm& f, std::size_t post)
{
    if (post < 3)
        return join({"title=", f.formTitle, "&email=", f.formEmail, "&url=", f.formUrl, "&section=Business"});
    return join({"action=add&title=", f.formTitle, "&url=", f.formUrl, "&email=", f.formEmail, "&category=Business"});
}

std::string magellanBody(const PromotionForm& f, std::size_t)
{
    return join({"Service=magellan&", "url=", f.formUrl, "&email=", f.formEmail, kExciteTail});
}

std::string searchHoundBody(const PromotionForm& f, std::size_t)
{
    // The three keywords are joined by '+', which the server decodes as spaces, so they arrive as
    // a single Keyword1 value.
    return join({"User_name=", f.formName, "&User_email=", f.formEmail, "&Site_URL=", f.formUrl,
                 "&Site_Title=", f.formTitle, "&Keyword1=", f.formKeyword1, "+", f.formKeyword2, "+", f.formKeyword3,
                 "&Description=", f.formDescription, "&B1=Realease+The+Hounds!"});
}

std::string lycosBody(const PromotionForm& f, std::size_t)
{
    return join({"query=", f.formUrl, "&email=", f.formEmail});
}

std::string webCrawlerBody(const PromotionForm& f, std::size_t)
{
    return join({"Service=webcrawler&", "url=", f.formUrl, "&email=", f.formEmail, kExciteTail});
}

std::string exciteBody(const PromotionForm& f, std::size_t)
{
    return join({"Service=excite&", "url=", f.formUrl, "&email=", f.formEmail, kExciteTail});
}

std::string newsletterBody(const PromotionForm& f, std::size_t)
{
    return join({"recipient=", endpoints.newsletterRecipient, "&subject=sub-traffic&email=", f.formEmail,
                 "&B1=FREE Newsletter!"});
}

// Everything up to the Site/Status heading row. The target rows follow it, and kReportFooter
// closes the file after them.
constexpr std::string_view kReportHeader[] = {
    "<html>",
    "<head>",
    "<meta http-equiv=Content-Type content=text/html; charset=iso-8859-1>",
    "<title>SITE PROMOTION ANALYSIS</title>",
    "<meta name=GENERATOR content=Microsoft FrontPage 3.0>",
    "<meta name=Microsoft Border content=none>",
    "</head>",
    "<body>",
    "<div align=left>",
    "<table border=0 cellpadding=0 cellspacing=0 width=550>",
    "<tr>",
    "<td align=center><strong><big><big><font face=Arial>SITE PROMOTION ANALYSIS</font></big></big></strong></td>",
    "</tr>",
    "<tr>",
    "<td>&nbsp;<br>",
    "<div align=center><center><table border=1 cellpadding=2 cellspacing=0 width=500>",
    "<tr>",
    "<td align=left width=50% bgcolor=#C0C0C0><strong><font face=Arial>Site</font></strong></td>",
    "<td width=50% bgcolor=#C0C0C0><strong><font face = Arial>Status</font></strong></td>",
    "</tr>",
};
constexpr std::string_view kReportFooter[] = {"</table>", "</div>", "</body>", "</html>"};

// The report, written a piece at a time so that what a failed run leaves on disk is exactly
// what was written before it; silent when the file could not be created.
class ReportFile {
public:
    // "wb" truncates any earlier report. When opening fails, file_ stays null, so every write is
    // skipped and finish returns the strerror text kept here.
    explicit ReportFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            problem_ = std::strerror(errno);
    }
    void write(std::string_view piece)
    {
        if (file_ && !piece.empty()) {
            // The flush after each piece puts it on disk straight away. A short write or failed
            // flush records the error and later pieces are still attempted.
            if (std::fwrite(piece.data(), 1, piece.size(), file_.get()) != piece.size() ||
                std::fflush(file_.get()) != 0)
                keepProblem();
        }
    }
    // Closes the file; the first problem of the whole report, empty when none.
    const std::string& finish()
    {
        // release hands the pointer to fclose, so UniqueFile does not close it a second time. A
        // second call to finish closes nothing and returns the same problem.
        if (file_ && std::fclose(file_.release()) != 0)
            keepProblem();
        return problem_;
    }

private:
    void keepProblem()
    {
        // Only the first error's text is kept, so the report names what went wrong first.
        if (problem_.empty())
            problem_ = std::strerror(errno);
    }

    UniqueFile file_;
    std::string problem_;
};

// Every target is asked on the default HTTP port.
constexpr int kHttpPort = 80;

// When net::isRedirected reports false for the host on port 80, no request is made. The outcome is
// marked standIn, with an empty status and success false.
TargetOutcome runTarget(const PromotionTarget& target, const PromotionForm& encoded, const net::Settings& network)
{
    TargetOutcome outcome;
    outcome.target = &target;
    if (!net::isRedirected(network, target.host, kHttpPort)) {
        outcome.standIn = true;
        return outcome;
    }
    InternetLink link(network);
    link.OpenSession();
    // Each post opens its own connection and request, and closes both before the next post. For
    // example, the FFA target makes four connections.
    for (std::size_t post = 0; post < target.paths.size(); ++post) {
        HttpConnection connection = link.ConnectHttp(target.host);
        HttpRequest request = connection.OpenRequest(target.verb, target.paths[post]);
        request.SendRequest(kPromotionContentType, target.body(encoded, post));
        // Only the first post's reply decides the row.
        if (post == 0)
            outcome.status = request.QueryStatusCode();
        request.CloseRequest();
        connection.CloseConnection();
    }
    // A target whose first post received no status text gets an empty status, which
    // isPromotionSuccess rejects.
    outcome.success = isPromotionSuccess(outcome.status);
    return outcome;
}

// A text for the report, where '&', '<' and '>' would be read as markup.
std::string htmlText(std::string_view text)
{
    // Only '&', '<' and '>' are escaped, since the text goes into cell content and never into an
    // attribute.
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// IndexNow's submission of the site in `folder`, or why there is none to send.
IndexNowOutcome runIndexNow(const SiteSearchFiles& site, const std::filesystem::path& folder,
                            const net::Settings& network)
{
    // A missing folder is checked first. Otherwise the site's problem text is used. Example: no
    // folder gives "Not sent: no site folder was given."
    if (folder.empty() || !site.problem.empty()) {
        IndexNowOutcome outcome;
        outcome.text = "Not sent: " + (folder.empty() ? std::string("no site folder was given") : site.problem) + ".";
        return outcome;
    }
    return submitIndexNow(indexNowSubmission(site), network);
}

} // namespace

// Table order is both the report's row order and the order of progress steps. The last number of
// each entry is added to the bar after that target whether or not it is checked, for a total of 35
// across the table.
constinit const std::array<PromotionTarget, 10> promotionTargets = {{
    {&PromotionChoices::awards, "<td width=50%>Award Sites</td>", endpoints.partnerFormHost, "POST", kAwardPaths,
     awardBody, kSuccess, kFailure, 0},
    {&PromotionChoices::marketingCourse, "<td width=50%>Internet Marketing Course</td>", endpoints.partnerFormHost,
     "POST", kCoursePaths, courseBody, kSuccess, kFailure, 0},
    {&PromotionChoices::altaVista, "<td width=50%>AltaVista</td>", endpoints.altaVistaHost, "GET", kAltaVistaPaths,
     altaVistaBody, kSuccess, kFailure, 5},
    {&PromotionChoices::ffaLinkPages, "<td width=50%>Free For All Link Pages</td>", endpoints.ffaHost, "POST",
     kFfaPaths, ffaBody, kSuccess, kFailure, 0},
    {&PromotionChoices::magellan, "<td width=50%>Magellan</td>", endpoints.magellanHost, "POST", kMagellanPaths,
     magellanBody, kSuccess, kFailure, 5},
    {&PromotionChoices::searchHound, "<td width=50%>SearchHound</td>", endpoints.searchHoundHost, "POST",
     kSearchHoundPaths, searchHoundBody, kSuccess, kFailure, 5},
    {&PromotionChoices::lycos, "<td width=50%>Lycos</td>", endpoints.lycosHost, "GET", kLycosPaths, lycosBody,
     "Attempt Successful.", kFailure, 5},
    {&PromotionChoices::webCrawler, "<td width=50%>Webcrawler</td>", endpoints.webCrawlerHost, "POST", kWebCrawlerPaths,
     webCrawlerBody, kSuccess, kFailure, 5},
    {&PromotionChoices::excite, "<td width=50%>Excite</td>", endpoints.exciteHost, "POST", kExcitePaths, exciteBody,
     kSuccess, "Your attempt to submit your site failed. Please try again!", 0},
    {&PromotionChoices::newsletter, "<td width=50%>Newsletter</td>", endpoints.partnerMailHost, "POST",
     kNewsletterPaths, newsletterBody, kSuccess, "Your attempt to subscribe failed. Please try again!", 10},
}};

// A standIn row shows kPromotionStandIn. Otherwise it shows the target's own success or failure
// text.
std::string_view TargetOutcome::rowText() const
{
    if (standIn)
        return kPromotionStandIn;
    return success ? target->successText : target->failureText;
}

// Removes the label cell's opening and closing tags when present, so "<td width=50%>Award
// Sites</td>" gives "Award Sites".
std::string_view targetName(const PromotionTarget& target)
{
    std::string_view name = target.labelCell;
    const std::string_view open = "<td width=50%>", close = "</td>";
    if (name.starts_with(open))
        name.remove_prefix(open.size());
    if (name.ends_with(close))
        name.remove_suffix(close.size());
    return name;
}

PromotionReport promoteSite(const PromotionForm& form, ProgressBar& bar, const PublishView& view,
                            const PromoteSteps& steps)
{
    PromotionReport result;
    // Brace initialisation is positional, so this order must follow PromotionForm's member order:
    // name, email, url, title, description, then the three keywords.
    const PromotionForm encoded{formEncode(form.formName),        formEncode(form.formEmail),
                                formEncode(form.formUrl),         formEncode(form.formTitle),
                                formEncode(form.formDescription), formEncode(form.formKeyword1),
                                formEncode(form.formKeyword2),    formEncode(form.formKeyword3)};
    const std::filesystem::path reportPath = steps.workFolder / kPromotionReportName;
    view.runNetwork([&] {
        bar.advance(kPromotionStepBeforeReport);
        view.progress(bar);
        ReportFile report(reportPath);
        for (const std::string_view piece : kReportHeader)
            report.write(piece);
        for (const PromotionTarget& target : promotionTargets) {
            // choice is a pointer to a member of PromotionChoices, so each entry reads its own
            // checkbox. An unchecked target gets no row and no outcome.
            if (steps.checked.*target.choice) {
                // The reference points into result.outcomes and is used only before the next
                // emplace_back, which could move the stored outcomes.
                const TargetOutcome& outcome = result.outcomes.emplace_back(runTarget(target, encoded, steps.network));
                for (const std::string_view piece :
                     {std::string_view("<tr>"), target.labelCell, std::string_view("<td width=50%>"), outcome.rowText(),
                      std::string_view("</td></tr>")})
                    report.write(piece);
                // targetDone is optional and runs after the row is on disk.
                if (steps.targetDone)
                    steps.targetDone(outcome);
            }
            if (target.progressAfter > 0) {
                bar.advance(target.progressAfter);
                view.progress(bar);
            }
        }
        // The site files are read once and serve both the IndexNow row and the Google row. With no
        // folder, the default value has an empty root and an empty problem.
        const SiteSearchFiles site =
            steps.siteFolder.empty() ? SiteSearchFiles{} : readSiteSearchFiles(steps.siteFolder);
        // The IndexNow and Google texts are escaped, unlike the target rows, whose texts come from
        // the fixed table.
        const auto writeRow = [&report](std::string_view labelCell, const std::string& text) {
            const std::string cell = htmlText(text);
            for (const std::string_view piece :
                 {std::string_view("<tr>"), labelCell, std::string_view("<td width=50%>"), std::string_view(cell),
                  std::string_view("</td></tr>")})
                report.write(piece);
        };
        if (steps.indexNow) {
            result.indexNow = runIndexNow(site, steps.siteFolder, steps.network);
            writeRow(kIndexNowLabelCell, result.indexNow->text);
        }
        // A Google row appears only when the sitemap gave a root, with the sitemap's address built
        // from that root.
        if (!site.root.empty()) {
            result.searchConsole = search::searchConsoleAdvice(site.root + std::string(search::kSitemapFile));
            writeRow("<td width=50%>Google</td>", result.searchConsole);
        }
        // The bar is set to its final value rather than advanced, so it ends in the same place
        // however many targets ran.
        bar = kPromotionBarAtEnd;
        view.progress(bar);
        for (const std::string_view piece : kReportFooter)
            report.write(piece);
        // An empty problem means every piece was written, flushed and closed.
        result.reportProblem = report.finish();
        result.reportWritten = result.reportProblem.empty();
    });
    // The report is offered whether or not writing succeeded. reportWritten tells the caller which
    // case happened.
    if (steps.openReport)
        steps.openReport(reportPath.string());
    return result;
}

} // namespace velmora
