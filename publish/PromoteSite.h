#pragma once

// The Promotion Links dialog's OK command: the site's data posted to eight search engines and
// link services and two sign-ups, and result.html reporting how each went.

#include "net/NetSettings.h"
#include "publish/IndexNow.h"
#include "publish/PromotionEndpoints.h"
#include "publish/PublishView.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The dialog's eight inputs as typed (Windows-1252), before any encoding.
struct PromotionForm {
    std::string formName;
    std::string formEmail;
    std::string formUrl;
    std::string formTitle;
    std::string formDescription;
    std::string formKeyword1;
    std::string formKeyword2;
    std::string formKeyword3;
};

// The inputs as the dialog's edit boxes hold them when it opens: the five shown addresses,
// "http://" as the site address, the first two keywords empty.
PromotionForm initialPromotionForm();

// One input as it goes into a form body: '%', '&', '=', '+', '#', ';', control characters and
// bytes from 0x80 up as %XX (upper-case hex), every space as '+', everything else unchanged.
std::string formEncode(std::string_view input);

// The submission panel's ten check boxes: which targets run.
struct PromotionChoices {
    bool lycos = false;
    bool magellan = false;
    bool searchHound = false;
    bool altaVista = false;
    bool excite = false;
    bool webCrawler = false;
    bool ffaLinkPages = false;
    bool awards = false;
    bool marketingCourse = false;
    bool newsletter = false;

    // Every box ticked, as the dialog opens.
    static constexpr PromotionChoices all() { return {true, true, true, true, true, true, true, true, true, true}; }
};

struct PromotionTarget {
    bool PromotionChoices::*choice; // the check box that turns it on
    std::string_view labelCell;     // its report row's first cell
    std::string_view host;
    std::string_view verb;
    std::span<const std::string_view> paths; // one post each, in order, sent as they stand
    // The body of post `post` (0-based) from the encoded inputs.
    std::string (*body)(const PromotionForm& encoded, std::size_t post);
    std::string_view successText;
    std::string_view failureText;
    int progressAfter; // the bar's move after it, whether it ran or not
};

// The targets, in the order they run.
extern const std::array<PromotionTarget, 10> promotionTargets;

// A target's name as its report row shows it ("Award Sites").
std::string_view targetName(const PromotionTarget& target);

inline constexpr std::string_view kPromotionContentType = "Content-Type: application/x-www-form-urlencoded";
inline constexpr int kPromotionStepBeforeReport = 5;
inline constexpr ProgressBar kPromotionBarAtEnd{1, 30, 1};
inline constexpr std::string_view kPromotionReportName = "result.html";

// Whether a reply's status text counts as a success: "200", "201", "203" or "204" exactly.
bool isPromotionSuccess(std::string_view status);

// The row of a service that was not asked: its hosts are stand-ins under reserved example
// names, and nothing in the connect-to table says where the real one is.
inline constexpr std::string_view kPromotionStandIn = "Not sent: this service is a stand-in.";

struct TargetOutcome {
    const PromotionTarget* target = nullptr;
    std::string status; // the first post's status text, empty when there was none
    bool success = false;
    bool standIn = false; // not asked: nothing was sent (see kPromotionStandIn)
    // The text of its report row.
    std::string_view rowText() const;
};

// How a run went, for a caller that must tell the user (the headless command).
struct PromotionReport {
    std::vector<TargetOutcome> outcomes; // the targets that ran, in order
    bool reportWritten = true;           // result.html was created and every piece written
    std::string reportProblem;           // why not, when it was not
    // IndexNow's outcome, when it was asked for.
    std::optional<IndexNowOutcome> indexNow;
    // How to give Google the sitemap, when the site folder has one; empty otherwise.
    std::string searchConsole;
};

struct PromoteSteps {
    // The folder the report (kPromotionReportName) is written into: the wizard and the headless
    // command pass their current directory.
    std::filesystem::path workFolder;
    // The settings of every target's internet session.
    net::Settings network;
    // Which targets run; the dialog ticks them all.
    PromotionChoices checked = PromotionChoices::all();
    // The output folder: a sitemap.xml there adds the report's row on Google Search Console, and
    // IndexNow takes the pages and the key from there. Empty: neither.
    std::filesystem::path siteFolder;
    // After the targets, the site's pages go to IndexNow (one HTTPS request); off unless the user
    // asks for it. Its row follows the targets' rows.
    bool indexNow = false;
    // Told about each target that ran, once its row is written, within the network work.
    std::function<void(const TargetOutcome&)> targetDone;
    // Opens the finished report, given its path (the dialog: the shell's "open"); called outside
    // the network work, only when the run went through.
    std::function<void(const std::string&)> openReport;
};

// Runs one submission. An internet failure ends it with CInternetException: no further post
// and no further row, the report keeps what it holds and is not opened, the bar stays.
// No promotion host is looked up unless the connect-to table redirects it (net::isRedirected):
// the names are stand-ins, and a resolver that answers every name would otherwise receive the
// user's name and e-mail address. Such a target's row says so and nothing is sent.
PromotionReport promoteSite(const PromotionForm& form, ProgressBar& bar, const PublishView& view,
                            const PromoteSteps& steps);

} // namespace velmora
