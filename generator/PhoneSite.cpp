/*
 * Builds the responsive form of the site: a stylesheet from the resolved colours and each
 * section's text style, six pages that share a banner, a navigation list and a content area, and,
 * for a hosting customer, a stand-alone sales slip. writePhoneSite first prepares the product
 * picture and writes the stylesheet through its own PageWriter. For each page it then fills a Page
 * with the head, banner, navigation, the page's content and the closing tags, and hands the text
 * to that page's writer. Pages are matched to files by position, and problems with the picture or
 * the stylesheet are added to the caller's failure list.
 */
#include "generator/PhoneSite.h"

#include "generator/Contrast.h"
#include "generator/KeptPicture.h"
#include "generator/OutputDir.h"
#include "generator/PhoneText.h"
#include "generator/ProductPicture.h"
#include "generator/SearchHead.h"
#include "model/Cp1252.h"

#include <optional>

namespace velmora {
namespace {

using phone::attributeValue;
using phone::bodyText;
using phone::plainText;

// Width and height of a navigation picture of each set, and of the "Order Now" picture of each
// design.
const char* navPictureSize(char set)
{
    // Only sets 'A' and 'B' have sizes of their own; every other value, 'C' included, takes the
    // smallest.
    switch (set) {
    case 'A':
        return R"(width="95" height="27")";
    case 'B':
        return R"(width="101" height="30")";
    default:
        return R"(width="82" height="23")";
    }
}
const char* orderNowSize(char templateChoice)
{
    // Only the three designs have an Order Now picture; nullptr tells the order page to use a text
    // link or no link.
    switch (templateChoice) {
    case 'A':
        return R"(width="85" height="24")";
    case 'B':
        return R"(width="101" height="30")";
    case 'C':
        return R"(width="86" height="20")";
    default:
        return nullptr;
    }
}

// The text styles of the pages' sections, as stylesheet classes.
struct Section {
    const char* cssClass;
    TextStyle SiteProfile::*style;
};
// Each class matches the wrapper div written by that section's page, so a section's colour and
// face reach only its own content.
constexpr Section kSections[] = {
    {"t-home", &SiteProfile::homeBodyStyle},     {"t-testimonials", &SiteProfile::testimonialsStyle},
    {"t-features", &SiteProfile::featuresStyle}, {"t-faq", &SiteProfile::faqStyle},
    {"t-about", &SiteProfile::aboutStyle},       {"t-order", &SiteProfile::orderStyle},
};

// The page colour assumed for contrast when the page colour does not parse.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The colours of a site. A ready-made design's colours are made readable on its page colour
// with shades of their own; the user's own colours are used as chosen.
struct Colors {
    std::optional<std::uint32_t> page, bar, accent, link, nameCapitals;
    bool design = false;

    explicit Colors(const PageContext& context)
    {
        const PageStyle& style = context.style;
        page = contrast::parse(style.pageColor);
        bar = contrast::parse(style.barColor);
        accent = contrast::parse(style.accentColor);
        link = contrast::parse(style.linkColor);
        // The name's capitals start in the bar colour; a design shades them, and the accent,
        // against the page.
        nameCapitals = bar;
        // Any nonzero templateChoice counts as a design; the bar and link colours are never
        // shaded.
        design = context.profile.buttonSet.templateChoice != '\0';
        if (design) {
            accent = readable(accent);
            nameCapitals = readable(bar);
        }
    }
    std::optional<std::uint32_t> readable(std::optional<std::uint32_t> text) const
    {
        // An empty optional passes through unchanged, so an unparsed colour stays unset rather
        // than being shaded.
        if (!text)
            return text;
        // The shade is taken against the page colour, or against white when the page colour is
        // unset.
        return contrast::readableShade(*text, page.value_or(kWhite));
    }
    std::optional<std::uint32_t> text(const TextStyle& style) const
    {
        const auto color = contrast::parse(style.textColor.htmlHex());
        // Section text colours follow the same rule: shaded in a design, used as chosen otherwise.
        return design ? readable(color) : color;
    }
};

std::string declaration(const char* property, std::optional<std::uint32_t> color)
{
    // An unset colour gives no declaration, so a rule can be left with nothing but fixed text, as
    // in "body{color:#000}" with no background.
    return color ? std::string(property) + ":" + contrast::format(*color) + ";" : std::string();
}

// Fixed rules: one column of banner, navigation and content on narrow screens, navigation beside
// the content from 48em, and tap targets of at least 48px; phoneStylesheet appends the colour
// rules after these.
constexpr const char* kBaseStyles = R"(*,::before,::after{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;font:1rem/1.5 Arial,Helvetica,sans-serif;overflow-wrap:break-word;display:flex;flex-direction:column;min-height:100vh}
img{max-width:100%;height:auto}
.banner{padding:.75rem 1rem;text-align:center;border-bottom:.375rem solid transparent}
.banner p{margin:0;font-size:1.5rem;line-height:1.3;font-weight:bold}
.cap{font-size:1.25em}
.frame{display:flex;flex-direction:column;flex:1}
.nav{padding:.5rem}
.nav ul{display:flex;flex-wrap:wrap;justify-content:center;gap:.25rem;margin:0;padding:0;list-style:none}
.nav img,.buy img{image-rendering:pixelated}
.nav a{display:flex;align-items:center;justify-content:center;min-width:48px;min-height:48px;padding:.25rem .5rem;font-weight:bold}
.content{flex:1;min-width:0;max-width:46rem;padding:.5rem 1rem 2rem}
h1{margin:.5rem 0 1rem;font-size:1.75rem;line-height:1.25}
h1.italic{font-style:italic}
h1.underline{text-decoration:underline}
h2{margin:1.5rem 0 .5rem;font-size:1.25rem;line-height:1.3}
.lead{font-size:1.125rem}
.quote{margin:0 0 1.5rem}
.quote p{margin:0 0 .25rem}
.product{float:right;margin:0 0 1rem 1rem}
.clear{clear:both}
.offer{font-weight:bold}
.buy{display:inline-flex;align-items:center;justify-content:center;min-width:48px;min-height:48px;padding:.5rem 1rem;font-weight:bold}
.price{font-size:1.25rem;font-weight:bold}
fieldset{margin:1rem 0;padding:.5rem 1rem;border:1px solid #767676}
legend{font-weight:bold}
.field{margin:0 0 .75rem}
.field label{display:block;font-weight:bold}
.field input{width:100%;max-width:24rem;min-height:48px;padding:.5rem;font:inherit;border:1px solid #767676}
.choice{display:flex;align-items:center;gap:.75rem;min-height:48px}
.choice input{width:1.5rem;height:1.5rem;margin:0}
.send{display:flex;flex-wrap:wrap;gap:1rem;margin:1.5rem 0}
button{min-width:48px;min-height:48px;padding:.5rem 1.5rem;font:inherit;font-weight:bold}
@media (max-width:30em){.product{float:none;display:block;margin:0 auto 1rem}}
@media (min-width:48em){.frame{flex-direction:row}.nav{flex:0 0 12rem;padding:1rem .5rem}.nav ul{flex-direction:column;align-items:center}.content{padding:1rem 2rem 2rem}}
)";

// One page under construction: its text, written to the page's writer at the end.
class Page {
public:
    // The context and files are held by reference and must outlive the Page; file is the output
    // file name, used to mark the current navigation entry.
    Page(const PageContext& context, const PhoneSiteFiles& files, std::string_view file)
        : context_(context), files_(files), file_(file)
    {}

    // Everything up to the opening of the content.
    void top(std::string_view title, std::string_view description)
    {
        // head appends the extra lines set so far, so setExtraHead has to be called before top.
        head(title, description, R"(<link rel="stylesheet" href="site.css">)");
        out_ += "<body>\n";
        banner();
        out_ += "<div class=\"frame\">\n";
        navigation();
        out_ += "<main class=\"content\">\n";
    }
    // Closes the main element, the frame div, body and html that top opened.
    void bottom() { out_ += "</main>\n</div>\n</body>\n</html>\n"; }
    // Lines (each ending in a line feed) written into the head just before </head>.
    void setExtraHead(std::string lines) { extraHead_ = std::move(lines); }

    // The head of every page; `styles` is the stylesheet's link (or the sales slip's own styles).
    void head(std::string_view title, std::string_view description, std::string_view styles)
    {
        const std::string& language = context_.profile.pageLanguage;
        out_ += "<!DOCTYPE html>\n<html lang=\"";
        // isLanguageTag decides whether the record's language is used; otherwise the page is
        // marked "en".
        out_ += isLanguageTag(language) ? language : std::string("en");
        out_ += "\">\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
        // Title and description are inserted as given; callers pass fixed strings or text already
        // run through plainText.
        out_ += "<title>" + std::string(title) + "</title>\n";
        if (!description.empty())
            out_ += "<meta name=\"description\" content=\"" + std::string(description) + "\">\n";
        out_ += styles;
        // No icon: without this line every browser asks the server for /favicon.ico.
        out_ += "\n<link rel=\"icon\" href=\"data:,\">\n";
        out_ += extraHead_;
        out_ += "</head>\n";
    }

    // The page's heading; nothing when its text is empty.
    void heading(std::string_view text, std::string_view classes = {})
    {
        if (text.empty())
            return;
        // classes may hold several space-separated names, as homePage passes "italic underline".
        out_ += classes.empty() ? "<h1>" : "<h1 class=\"" + std::string(classes) + "\">";
        out_ += bodyText(text) + "</h1>\n";
        // Recorded so that a later section heading can be an h2 under the existing h1.
        hasHeading_ = true;
    }
    bool hasHeading() const { return hasHeading_; }

    // A paragraph of the user's text; nothing when it is empty.
    void paragraph(std::string_view text, std::string_view classes = {}, std::string_view lineBreak = {})
    {
        if (text.empty())
            return;
        out_ += classes.empty() ? "<p>" : "<p class=\"" + std::string(classes) + "\">";
        // lineBreak is passed on to bodyText; the home body and the mailing addresses pass "<br>".
        out_ += bodyText(text, lineBreak) + "</p>\n";
    }
    void strongParagraph(std::string_view text, std::string_view classes = {})
    {
        if (text.empty())
            return;
        out_ += classes.empty() ? "<p>" : "<p class=\"" + std::string(classes) + "\">";
        out_ += "<strong>" + bodyText(text) + "</strong></p>\n";
    }

    // Lets the page functions append markup between helper calls; the order of the appends is the
    // order on the page.
    std::string& text() { return out_; }
    void writeTo(PageWriter& w) const { w.write(out_); }

private:
    void banner()
    {
        const std::string& name = context_.profile.companyName;
        if (name.empty())
            return;
        out_ += "<header class=\"banner\"><p>";
        if (name.find('<') != std::string::npos) {
            out_ += bodyText(name); // the user's own markup: no capitals put in among it
        } else {
            // The first letter of each word enlarged, as in the classic banner.
            bool wordStart = true;
            for (std::size_t i = 0; i < name.size();) {
                // characterAt gives the length of one character, so a reference from beyond the
                // code page is wrapped whole rather than split.
                const std::size_t length = cp1252::characterAt(name, i).length;
                const std::string character = bodyText(std::string_view(name).substr(i, length));
                if (name[i] == ' ')
                    out_ += ' ';
                else if (wordStart)
                    out_ += "<span class=\"cap\">" + character + "</span>";
                else
                    out_ += character;
                // Each blank starts a new word: "Acme  Tools" writes A in a cap span, then cme,
                // two blanks, and T in a cap span followed by ools.
                wordStart = name[i] == ' ';
                i += length;
            }
        }
        out_ += "</p></header>\n";
    }

    void navigation()
    {
        out_ += "<nav class=\"nav\" aria-label=\"Pages\">\n<ul>\n";
        // Compared with the file name, so only order.html keeps its own order link local.
        const bool onOrderPage = file_ == "order.html";
        for (const NavEntry& entry : kNavEntries) {
            const bool isOrder = entry.image == &PageStyle::orderImage;
            std::string address = entry.page;
            // As in the classic pages: a hosting customer's order link leads to the secure
            // server's copy of the order page, except on the order page itself.
            if (isOrder && context_.profile.hostingCustomer && !onOrderPage)
                address = "https://" + context_.secureHost + "/" + context_.siteStem + "/order.html";
            out_ += "<li><a href=\"" + attributeValue(address) + "\"";
            // The entry matching this page's file is marked as the current page for assistive
            // technology.
            if (file_ == entry.page)
                out_ += " aria-current=\"page\"";
            out_ += ">";
            if (context_.navKind) {
                // The picture source is read through the entry's member pointer from the resolved
                // style; the sizes follow the picture set.
                out_ += "<img src=\"" + attributeValue(context_.style.*entry.image) + "\" alt=\"" + entry.alt + "\" " +
                        navPictureSize(context_.navKind) + ">";
            } else {
                out_ += entry.caption;
            }
            out_ += "</a></li>\n";
        }
        out_ += "</ul>\n</nav>\n";
    }

    const PageContext& context_;
    const PhoneSiteFiles& files_;
    std::string file_;
    std::string out_;
    bool hasHeading_ = false;
    std::string extraHead_;
};

// The first of `texts` that shows something once its markup is left out, as the record holds
// it (the search lines strip and escape it themselves); empty when none does.
const std::string& firstShown(std::initializer_list<const std::string*> texts)
{
    // A static empty string gives the caller a reference that outlives this call.
    static const std::string none;
    for (const std::string* text : texts) {
        // The test runs on each entry's plain text, so a text made only of markup is skipped, yet
        // the record's own text is what gets returned.
        if (!plainText(*text).empty())
            return *text;
    }
    return none;
}

// The record texts of the meta description: the product's description, else the home
// subheading, else the features' description, else the company name.
const std::string& descriptionText(const SiteProfile& p)
{
    return firstShown({&p.productDescription, &p.homeSubheading, &p.featuresDescription, &p.companyName});
}

// The record text of the home page's title: the page title, else the company name.
const std::string& homeTitleText(const SiteProfile& p) { return firstShown({&p.pageTitle, &p.companyName}); }

std::string description(const SiteProfile& p) { return plainText(descriptionText(p)); }

std::string homeTitle(const SiteProfile& p)
{
    const std::string& title = homeTitleText(p);
    // The title falls back to "Home" only when neither record text shows anything.
    return title.empty() ? std::string("Home") : plainText(title);
}

void homePage(Page& page, const SiteProfile& p, const std::optional<SizedPicture>& picture)
{
    std::string classes;
    if (p.homeHeadingItalic)
        classes += "italic";
    if (p.homeHeadingUnderline)
        classes += classes.empty() ? "underline" : " underline";
    page.heading(p.homeHeading, classes);
    std::string& out = page.text();
    out += "<div class=\"t-home\">\n";
    page.strongParagraph(p.homeSubheading, "lead");
    // The picture's alt text is the product name as plain text, or "Product picture" when that is
    // empty.
    if (picture) {
        const std::string alt = plainText(p.productName);
        out += "<img class=\"product\" src=\"" + picture->fileName + "\" alt=\"" +
               (alt.empty() ? std::string("Product picture") : alt) + "\" width=\"" + std::to_string(picture->width) +
               "\" height=\"" + std::to_string(picture->height) + "\">\n";
    }
    page.paragraph(p.homeBody, {}, "<br>");
    // The clearing div keeps the floated product picture inside the home section.
    out += "<div class=\"clear\"></div>\n</div>\n";
}

void testimonialsPage(Page& page, const SiteProfile& p)
{
    page.heading(p.testimonialsHeading);
    std::string& out = page.text();
    out += "<div class=\"t-testimonials\">\n";
    // Entries come in pairs, the first written bold and the second plain. The test i + 1 < size
    // skips a trailing odd entry, and a pair whose two texts are both empty writes nothing.
    for (std::size_t i = 0; i + 1 < p.testimonials.size(); i += 2) {
        if (p.testimonials[i].empty() && p.testimonials[i + 1].empty())
            continue;
        out += "<div class=\"quote\">\n";
        page.strongParagraph(p.testimonials[i]);
        page.paragraph(p.testimonials[i + 1]);
        out += "</div>\n";
    }
    out += "</div>\n";
}

void faqPage(Page& page, const SiteProfile& p)
{
    page.heading(p.faqHeading);
    std::string& out = page.text();
    out += "<div class=\"t-faq\">\n";
    // faqAnswers is read at each question's index, so it must hold at least as many entries as
    // faqQuestions; an empty question or answer is dropped by the paragraph helpers.
    for (std::size_t i = 0; i < p.faqQuestions.size(); ++i) {
        page.strongParagraph(p.faqQuestions[i], "lead");
        page.paragraph(p.faqAnswers[i]);
    }
    out += "</div>\n";
}

void featuresPage(Page& page, const SiteProfile& p)
{
    page.heading(p.featuresHeading);
    std::string& out = page.text();
    page.strongParagraph(p.featuresDescription, "lead");
    out += "<div class=\"t-features\">\n";
    // The list opens on the first non-empty feature, so a run where every feature is empty writes
    // no empty list.
    bool listOpen = false;
    for (const std::string& feature : p.features) {
        if (feature.empty())
            continue;
        if (!listOpen)
            out += "<ul>\n";
        listOpen = true;
        out += "<li>" + bodyText(feature) + "</li>\n";
    }
    if (listOpen)
        out += "</ul>\n";
    if (!p.specialOffer.empty()) {
        // The offer heading is an h2 when the page already has its h1, and becomes the h1
        // otherwise.
        out += page.hasHeading() ? "<h2>Special Offer</h2>\n" : "<h1>Special Offer</h1>\n";
        page.paragraph(p.specialOffer, "offer");
    }
    out += "</div>\n";
}

void aboutPage(Page& page, const SiteProfile& p)
{
    page.heading("About the Company");
    std::string& out = page.text();
    out += "<div class=\"t-about\">\n";
    page.strongParagraph(p.companyDescription);
    // Each heading and body of the two pairs is optional; an empty one writes nothing for that
    // part.
    for (const auto& [heading, body] :
         {std::pair{&p.aboutHeading1, &p.aboutBody1}, std::pair{&p.aboutHeading2, &p.aboutBody2}}) {
        if (!heading->empty())
            out += "<h2>" + bodyText(*heading) + "</h2>\n";
        page.paragraph(*body);
    }
    out += "</div>\n";
}

// One labelled text box of the order form.
struct FormField {
    const char* name;
    const char* label;
    const char* type;
    const char* autocomplete;
    const char* size;
};
// name serves both as the id the label points at and as the field name sent to the order script;
// autocomplete lets browsers fill the address and card fields.
constexpr FormField kAddressFields[] = {
    {"Name", "Name:", "text", "name", "25"},
    {"Addr", "Address:", "text", "address-line1", "25"},
    {"City", "City:", "text", "address-level2", "25"},
    {"State", "State (2 digit code if US):", "text", "address-level1", "3"},
    {"Zip", "Zip Code:", "text", "postal-code", "13"},
    {"Country", "Country:", "text", "country-name", "13"},
    {"Phone", "Phone Number:", "tel", "tel", "25"},
    {"Address2", "E-Mail Address:", "email", "email", "25"},
};
constexpr FormField kCardFields[] = {
    {"cardno", "Card #:", "text", "cc-number", "37"},
    {"expdate", "Exp. Date:", "text", "cc-exp", "37"},
    {"cardname", "Name-As on Card:", "text", "cc-name", "37"},
};
constexpr std::pair<const char*, const char*> kPayments[] = {
    {"check", "Check or money order"}, {"visa", "VISA"}, {"mc", "MasterCard"}, {"amex", "Amex"}};

void field(std::string& out, const FormField& f)
{
    out += std::string("<p class=\"field\"><label for=\"") + f.name + "\">" + f.label + "</label><input type=\"" +
           f.type + "\" id=\"" + f.name + "\" name=\"" + f.name + "\" size=\"" + f.size + "\" autocomplete=\"" +
           f.autocomplete + "\"></p>\n";
}

void hidden(std::string& out, const char* name, std::string_view value)
{
    // The value is inserted as given; callers pass fixed strings or attributeValue of record text.
    out += std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + std::string(value) + "\">\n";
}

std::string secureScript(const PageContext& context)
{
    // Joins the secure host with "cgi-" and the site stem, so an empty stem gives a path beginning
    // "/cgi-/shop".
    return "https://" + context.secureHost + "/cgi-" + context.siteStem + "/shop/boutique.cgi";
}

void orderForm(std::string& out, const PageContext& context)
{
    const SiteProfile& p = context.profile;
    // The partner's script has always been sent what the classic page sends: Windows-1252.
    out += "<form id=\"order-form\" method=\"post\" action=\"" + attributeValue(secureScript(context)) +
           "\" accept-charset=\"windows-1252\">\n";
    out += "<h2>Enter the Shipping/Payment Information</h2>\n";
    // The quantity starts at 0, and its label shows the product name and the price.
    out += "<p class=\"field\"><label for=\"Qty\">" + bodyText(p.productName) + " - " + bodyText(p.price) +
           "</label><input type=\"text\" id=\"Qty\" name=\"Qty\" size=\"2\" value=\"0\" inputmode=\"numeric\"></p>\n";
    // The hidden fields carry what the classic form's do (a browser drops the blank before an
    // unquoted value there).
    hidden(out, "Department", "Sales");
    hidden(out, "Prodno", "A101");
    hidden(out, "Price", attributeValue(p.price));
    hidden(out, "Item", attributeValue(p.productName));
    hidden(out, "Describe", attributeValue(p.productDescription));
    hidden(out, "Info", "");
    hidden(out, "Size", "");
    hidden(out, "Weight", "");
    for (const FormField& f : kAddressFields)
        field(out, f);
    out += "<fieldset>\n<legend>Payment Method:</legend>\n";
    for (const auto& [value, caption] : kPayments)
        out += std::string("<label class=\"choice\"><input type=\"radio\" name=\"Payment\" value=\"") + value + "\"> " +
               caption + "</label>\n";
    out += "</fieldset>\n<p>Fill in information below:</p>\n";
    for (const FormField& f : kCardFields)
        field(out, f);
    // The mailing block appears only when there is a mailing address, and it passes "<br>" to
    // bodyText as the line break.
    if (!p.mailingAddress.empty()) {
        out += "<p>To mail check or money order, send to--&gt;<br>\n<strong>" + bodyText(p.companyName) +
               "<br>Att: Order<br>\n" + bodyText(p.mailingAddress, "<br>") + "</strong></p>\n";
    }
    // This form sends Operation=final_confirm, where the sales slip's form sends
    // Operation=saleslip.
    hidden(out, "Operation", "final_confirm");
    out += "<p class=\"send\"><button type=\"submit\">Submit My Order</button> <button "
           "type=\"reset\">Reset</button></p>\n</form>\n";
}

void orderPage(Page& page, const PageContext& context)
{
    const SiteProfile& p = context.profile;
    page.heading("Order Now");
    std::string& out = page.text();
    out += "<div class=\"t-order\">\n<p><strong>" + bodyText(p.productName) + "</strong>";
    if (!p.productDescription.empty())
        out += "<br>" + bodyText(p.productDescription);
    out += "</p>\n";
    page.paragraph(p.price, "price");
    // This is nullptr unless the run uses a design, which decides between the Order Now picture
    // and a text link below.
    const char* pictureSize = orderNowSize(p.buttonSet.templateChoice);
    // A hosting customer gets the form on this page; anyone else gets at most a payment link and a
    // mailing address.
    if (p.hostingCustomer) {
        // The classic page shows the picture alone; here it leads to the form below it.
        if (pictureSize)
            out +=
                std::string("<p><a class=\"buy\" href=\"#order-form\"><img src=\"ordernow.gif\" alt=\"Order Now\" ") +
                pictureSize + "></a></p>\n";
        orderForm(out, context);
    } else {
        // The payment link, as a picture in a design and as a text link without one (where the
        // classic page offers no link at all).
        if (!p.paymentLink.empty()) {
            out += "<p><a class=\"buy\" href=\"" + attributeValue(p.paymentLink) + "\">";
            out += pictureSize ? std::string("<img src=\"ordernow.gif\" alt=\"Order Now\" ") + pictureSize + ">"
                               : std::string("Order Now");
            out += "</a></p>\n";
        }
        if (!p.mailingAddress.empty())
            out += "<p>Mail checks To:<br>\n" + bodyText(p.mailingAddress, "<br>") + "</p>\n";
    }
    out += "</div>\n";
}

constexpr const char* kSalesSlipStyles = R"(<style>
*,::before,::after{box-sizing:border-box}
body{margin:0;padding:1rem;font:1rem/1.5 Arial,Helvetica,sans-serif;color:#000;background:#FFF;overflow-wrap:anywhere}
h1{font-size:1.5rem;text-align:center}
h2{font-size:1.25rem;text-align:center}
table{border-collapse:collapse;margin:0 auto 1.5rem;max-width:40rem;width:100%}
th,td{border:1px solid #767676;padding:.5rem;text-align:left;vertical-align:top}
p{text-align:center}
button{min-width:48px;min-height:48px;padding:.5rem 1.5rem;font:inherit;font-weight:bold}
</style>)";

// Each row pairs a label with a ${field} placeholder named after an order form field, for the
// script to fill in.
constexpr std::pair<const char*, const char*> kSlipRows[] = {
    {"Name:", "${Name}"},
    {"Phone:", "${Phone}"},
    {"Street Address:", "${Addr}"},
    {"City:", "${City}"},
    {"State:", "${State}"},
    {"Zip Code:", "${Zip}"},
    {"Country:", "${Country}"},
    {"E-Mail:", "${Address2}"},
    {"Payment Method:", "${Payment}"},
    {"Name on Card:", "${cardname}"},
    {"Card Number:", "${cardno}"},
    {"Expiration Dt:", "${expdate}"},
};
// These placeholders are sent on as hidden fields, so submitting the slip posts the order details
// to the script again.
constexpr const char* kSlipHidden[] = {"Qty",        "Prodno", "Item",   "Info", "Describe",
                                       "Department", "Size",   "Weight", "Price"};

// The order script's template page: every placeholder the script fills in, as in the classic
// slip; it stands alone (no stylesheet, no navigation), since it is served from the script's
// folder.
void salesSlip(Page& page, const PageContext& context)
{
    // head is called directly rather than top, because the slip has no banner or navigation and
    // carries its styles inline.
    page.head("Sales Slip", "The following is your saleslip and a recap of your order.", kSalesSlipStyles);
    std::string& out = page.text();
    out += "<body>\n<main>\n<h1>The following is your saleslip and a recap of your order.</h1>\n";
    out += "<form method=\"post\" action=\"" + attributeValue(secureScript(context)) +
           "\" accept-charset=\"windows-1252\">\n";
    hidden(out, "Operation", "saleslip");
    out += "<table>\n<tbody>\n";
    for (const auto& [label, token] : kSlipRows)
        out += std::string("<tr><th scope=\"row\">") + label + "</th><td>" + token + "</td></tr>\n";
    out += "</tbody>\n</table>\n<h2>Your Order:</h2>\n";
    for (const char* name : kSlipHidden)
        hidden(out, name, std::string("${") + name + "}");
    out += "<table>\n<tbody>\n<tr><td>${Qty} - ${Prodno} ${Item} ${Describe} ${Department} ${Size} ${Weight}</td>"
           "<td>${Price} each</td></tr>\n"
           "<tr><td>Amount of purchase:</td><td>$${SubTotal}</td></tr>\n</tbody>\n</table>\n";
    out += "<p><button type=\"submit\">Send My Order</button></p>\n</form>\n</main>\n</body>\n</html>\n";
}

} // namespace

std::string phoneStylesheet(const PageContext& context)
{
    // Colors works out the design shading once for every rule below.
    const Colors colors(context);
    std::string css = kBaseStyles;
    // These colour rules repeat selectors from kBaseStyles and, coming later, add to those rules;
    // body text is set to black in every run.
    css += "body{" + declaration("background", colors.page) + "color:#000}\n";
    css += ".banner{" + declaration("border-bottom-color", colors.bar) + "}\n";
    css += ".banner p,h1{" + declaration("color", colors.accent) + "}\n";
    css += ".cap{" + declaration("color", colors.nameCapitals) + "}\n";
    css += ".nav{" + declaration("background", colors.bar) + "}\n";
    css += ".nav a{" + declaration("color", colors.link) + "}\n";
    for (const Section& section : kSections) {
        const TextStyle& style = context.profile.*section.style;
        std::string rules = declaration("color", colors.text(style));
        // A section with its own face lists it first, as cssFontName writes it, followed by Arial
        // and generic fallbacks.
        if (!style.faceName.empty())
            rules += "font-family:" + phone::cssFontName(style.faceName) + ",Arial,Helvetica,sans-serif;";
        css += "." + std::string(section.cssClass) + "{" + rules + "}\n";
    }
    return css;
}

void writePhoneSite(std::span<const std::unique_ptr<PageWriter>> pages, const PageContext& context,
                    const PhoneSiteFiles& files, std::vector<FileFailure>& failures)
{
    const SiteProfile& p = context.profile;
    std::optional<SizedPicture> picture;
    // A picture that cannot be kept or sized is recorded as a failure, and the site is built
    // without it.
    if (!files.productPicture.empty()) {
        PictureResult sized = keptOrSizedPicture(files.productPicture, files.outputFolder);
        if (sized.ok())
            picture = sized.picture;
        else
            failures.push_back({sized.file, sized.problem});
    }

    PageWriter stylesheet(files.outputFolder / kPhoneStylesheet);
    stylesheet.write(phoneStylesheet(context));
    // Committed here rather than at the end of the scope, so the failure can be checked and
    // reported before the pages are written.
    stylesheet.commit();
    if (stylesheet.failed())
        failures.push_back({stylesheet.path(), "could not write the stylesheet: " + stylesheet.error()});

    const std::string siteDescription = description(p);
    // A null title marks the home page, whose title comes from the record.
    struct Framed {
        const char* title;
        void (*content)(Page&, const PageContext&, const std::optional<SizedPicture>&);
    };
    // Rows follow OutputDir::kPageFiles from index.html to order.html, because row i is written to
    // pages[i] under the file name kPageFiles[i].
    const Framed framed[] = {
        {nullptr, [](Page& page, const PageContext& c,
                     const std::optional<SizedPicture>& pic) { homePage(page, c.profile, pic); }},
        {"Testimonials", [](Page& page, const PageContext& c,
                            const std::optional<SizedPicture>&) { testimonialsPage(page, c.profile); }},
        {"Frequently Asked Questions",
         [](Page& page, const PageContext& c, const std::optional<SizedPicture>&) { faqPage(page, c.profile); }},
        {"Features",
         [](Page& page, const PageContext& c, const std::optional<SizedPicture>&) { featuresPage(page, c.profile); }},
        {"About the Company",
         [](Page& page, const PageContext& c, const std::optional<SizedPicture>&) { aboutPage(page, c.profile); }},
        {"order", [](Page& page, const PageContext& c, const std::optional<SizedPicture>&) { orderPage(page, c); }},
    };
    // What every page's head shares, worked out once for the six.
    std::optional<SearchHead> searchHead;
    // Built only when searchHead is requested; it receives the record's description text and the
    // picture's file name, or an empty name when there is no picture.
    if (files.searchHead)
        searchHead.emplace(p, descriptionText(p), picture ? std::string_view(picture->fileName) : std::string_view());
    const std::string& homeText = homeTitleText(p);
    const std::string homeTitleShown = homeTitle(p);
    for (std::size_t i = 0; i < std::size(framed); ++i) {
        Page page(context, files, OutputDir::kPageFiles[i]);
        if (searchHead) {
            // The search lines take the record's home text as it stands, while the visible title
            // takes its plain form; both fall back to "Home".
            const std::string title = framed[i].title ? framed[i].title : homeText.empty() ? "Home" : homeText;
            page.setExtraHead(searchHead->lines(OutputDir::kPageFiles[i], title));
        }
        page.top(framed[i].title ? std::string(framed[i].title) : homeTitleShown, siteDescription);
        framed[i].content(page, context, picture);
        page.bottom();
        // pages must hold a writer for each of the six files, plus a seventh for the slip when the
        // customer is hosted.
        page.writeTo(*pages[i]);
    }
    if (p.hostingCustomer) {
        // kPageFiles[6] is saleslip.html, which is written only for hosting customers.
        Page slip(context, files, OutputDir::kPageFiles[6]);
        salesSlip(slip, context);
        slip.writeTo(*pages[6]);
    }
}

} // namespace velmora
