/*
 * Builds the search-engine lines for a page's head: a canonical link, Open Graph meta tags and, on
 * index.html and order.html, a JSON-LD graph of a schema.org Product and Organization. The
 * constructor prepares the lines shared by every page (description, site name, picture) once.
 * lines() then adds the page-specific lines for each visitor page. Every line that needs an
 * absolute address appears only when siteRoot yielded one; searchHeadLines builds a SearchHead for
 * a single page.
 */
#include "generator/SearchHead.h"

#include "generator/OutputDir.h"
#include "generator/PlainText.h"
#include "generator/PriceText.h"
#include "generator/SiteAddress.h"

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

// Turns each byte into one code point of the same value, which is correct only for ASCII text such
// as addresses and price text.
std::u32string ascii(std::string_view text) { return std::u32string(text.begin(), text.end()); }

// Only content is escaped, so property must be a fixed Open Graph name.
std::string metaProperty(std::string_view property, std::u32string_view content)
{
    return "<meta property=\"" + std::string(property) + "\" content=\"" + htmlAttribute(content) + "\">\n";
}

// One JSON object from its members, already written as JSON values.
std::string jsonObject(const std::vector<std::pair<std::string_view, std::string>>& members)
{
    std::string object = "{";
    for (const auto& [name, value] : members) {
        // A size above 1 means a member already follows "{", so every member except the first is
        // preceded by a comma, as in {"a":1,"b":2}.
        if (object.size() > 1)
            object += ",";
        // Each value is inserted as is, so it must already be JSON, either from jsonString or from
        // a nested jsonObject.
        object += "\"" + std::string(name) + "\":" + value;
    }
    return object + "}";
}

std::string productData(const SiteProfile& profile, const std::string& root, const std::string& address,
                        std::string_view pictureFile)
{
    std::vector<std::string> items;
    const std::u32string product = plainText(profile.productName);
    // The Product node appears only when the name has text after plainText. Its description,
    // image, url and offer are each added only when their own source is present.
    if (!product.empty()) {
        std::vector<std::pair<std::string_view, std::string>> members = {{"@type", "\"Product\""},
                                                                         {"name", jsonString(product)}};
        if (const std::u32string description = plainText(profile.productDescription); !description.empty())
            members.emplace_back("description", jsonString(description));
        if (!root.empty() && !pictureFile.empty())
            members.emplace_back("image", jsonString(ascii(pageAddress(root, pictureFile))));
        if (!root.empty())
            members.emplace_back("url", jsonString(ascii(address)));
        // An Offer is added only when readPrice accepts the price text; its url points at the
        // order page.
        if (const std::optional<Price> price = readPrice(profile.price)) {
            std::vector<std::pair<std::string_view, std::string>> offer = {
                {"@type", "\"Offer\""},
                {"price", jsonString(ascii(price->amount))},
                {"priceCurrency", jsonString(ascii(price->currency))}};
            if (!root.empty())
                offer.emplace_back("url", jsonString(ascii(pageAddress(root, "order.html"))));
            members.emplace_back("offers", jsonObject(offer));
        }
        items.push_back(jsonObject(members));
    }
    // The Organization node is independent of the Product node, so either one can appear alone.
    if (const std::u32string company = plainText(profile.companyName); !company.empty()) {
        std::vector<std::pair<std::string_view, std::string>> members = {{"@type", "\"Organization\""},
                                                                         {"name", jsonString(company)}};
        if (!root.empty())
            members.emplace_back("url", jsonString(ascii(root)));
        items.push_back(jsonObject(members));
    }
    // With neither node there is no script element at all.
    if (items.empty())
        return {};
    std::string graph;
    for (const std::string& item : items)
        graph += (graph.empty() ? "" : ",") + item;
    // A single @graph lets both nodes share one script element and one @context.
    return "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@graph\":[" + graph +
           "]}</script>\n";
}

} // namespace

SearchHead::SearchHead(const SiteProfile& profile, std::string_view description, std::string_view pictureFile)
    : profile_(profile), pictureFile_(pictureFile), root_(siteRoot(profile.siteUrl).address)
{
    // These lines are the same on every page, so they are computed once here and reused by every
    // call to lines().
    if (const std::u32string text = plainText(description); !text.empty())
        describedLines_ += metaProperty("og:description", text);
    if (const std::u32string company = plainText(profile.companyName); !company.empty())
        describedLines_ += metaProperty("og:site_name", company);
    // lines() checks root_ again before adding pictureLine_, so an empty pictureLine_ is never
    // relied on alone.
    if (!root_.empty() && !pictureFile_.empty())
        pictureLine_ = metaProperty("og:image", ascii(pageAddress(root_, pictureFile_)));
}

std::string SearchHead::lines(std::string_view file, std::string_view title) const
{
    const auto& pages = OutputDir::kPageFiles;
    // The six pages a visitor opens; the sales slip is the secure script's template.
    if (std::find(pages.begin(), pages.end() - 1, file) == pages.end() - 1)
        return {};
    // Stays empty when there is no root; productData then uses it only behind its own check of
    // root.
    const std::string address = root_.empty() ? std::string() : pageAddress(root_, file);

    std::string lines;
    if (!root_.empty())
        lines += "<link rel=\"canonical\" href=\"" + htmlAttribute(ascii(address)) + "\">\n";
    lines += metaProperty("og:type", U"website");
    if (const std::u32string text = plainText(title); !text.empty())
        lines += metaProperty("og:title", text);
    lines += describedLines_;
    if (!root_.empty()) {
        lines += pictureLine_;
        lines += metaProperty("og:url", ascii(address));
    }
    // Product data is placed only on these two pages, the ones that show and sell the product.
    if (file == "index.html" || file == "order.html")
        lines += productData(profile_, root_, address, pictureFile_);
    return lines;
}

std::string searchHeadLines(const SiteProfile& profile, const SearchPage& page)
{
    // The shared lines are built for this one page and then thrown away; a caller writing several
    // pages can keep one SearchHead and call lines() for each.
    return SearchHead(profile, page.description, page.pictureFile).lines(page.file, page.title);
}

} // namespace velmora
