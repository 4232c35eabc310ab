#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// A price as schema.org's Offer wants it: "19.95" (a dot before the cents, no grouping) and
// the ISO 4217 code of its currency.
struct Price {
    std::string amount;
    std::string currency;

    friend bool operator==(const Price&, const Price&) = default;
};

// The price text of the record read as one amount and one currency: "$19.95", "19,95 €",
// "£5", "EUR 12.50", "12.50 USD", "CHF 1'299.50", "1.299,00 €". Nothing when it does not read
// as exactly that (no currency, other words, a range) or could mean two amounts ("$1,299" may
// be 1299 or 1.299): no price is better than a wrong one in a search result.
std::optional<Price> readPrice(std::string_view recordText);

} // namespace velmora
