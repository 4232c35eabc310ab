#pragma once

#include "model/SiteProfile.h"

#include <array>
#include <string>
#include <string_view>

namespace velmora {

// One text of the record: its name ("pageTitle", "testimonials[0]"; list entries count from 0
// as in the record) and where it lives in the record. Entries of the three text lists also
// name their list and place in it.
struct TextField {
    std::string_view name;
    std::string& (*text)(SiteProfile&);
    const std::string& (*constText)(const SiteProfile&);
    std::string_view list = {}; // "testimonials", "features", "faqQuestions", "faqAnswers"
    int index = -1;

    std::string& of(SiteProfile& profile) const { return text(profile); }
    const std::string& of(const SiteProfile& profile) const { return constText(profile); }
};

namespace detail {

template <auto Member>
std::string& textOf(SiteProfile& p)
{
    return p.*Member;
}
template <auto Member>
const std::string& constTextOf(const SiteProfile& p)
{
    return p.*Member;
}
template <auto Member, std::size_t Index>
std::string& entryOf(SiteProfile& p)
{
    return (p.*Member)[Index];
}
template <auto Member, std::size_t Index>
const std::string& constEntryOf(const SiteProfile& p)
{
    return (p.*Member)[Index];
}

template <auto Member>
constexpr TextField text(std::string_view name)
{
    return {name, &textOf<Member>, &constTextOf<Member>};
}
template <auto Member, std::size_t Index>
constexpr TextField entry(std::string_view list, std::string_view name)
{
    return {name, &entryOf<Member, Index>, &constEntryOf<Member, Index>, list, static_cast<int>(Index)};
}

} // namespace detail

// The record's 44 texts (the 43 edit texts and picturePath), in the record's order. The state
// JSON, the profile file's order and the wizard's edit boxes all go through this one table.
inline constexpr std::array<TextField, 44> textFields = {{
    detail::text<&SiteProfile::companyName>("companyName"),
    detail::text<&SiteProfile::pageTitle>("pageTitle"),
    detail::text<&SiteProfile::homeHeading>("homeHeading"),
    detail::text<&SiteProfile::homeSubheading>("homeSubheading"),
    detail::text<&SiteProfile::homeBody>("homeBody"),
    detail::text<&SiteProfile::testimonialsHeading>("testimonialsHeading"),
    detail::entry<&SiteProfile::testimonials, 0>("testimonials", "testimonials[0]"),
    detail::entry<&SiteProfile::testimonials, 1>("testimonials", "testimonials[1]"),
    detail::entry<&SiteProfile::testimonials, 2>("testimonials", "testimonials[2]"),
    detail::entry<&SiteProfile::testimonials, 3>("testimonials", "testimonials[3]"),
    detail::entry<&SiteProfile::testimonials, 4>("testimonials", "testimonials[4]"),
    detail::entry<&SiteProfile::testimonials, 5>("testimonials", "testimonials[5]"),
    detail::text<&SiteProfile::featuresHeading>("featuresHeading"),
    detail::text<&SiteProfile::featuresDescription>("featuresDescription"),
    detail::entry<&SiteProfile::features, 0>("features", "features[0]"),
    detail::entry<&SiteProfile::features, 1>("features", "features[1]"),
    detail::entry<&SiteProfile::features, 2>("features", "features[2]"),
    detail::entry<&SiteProfile::features, 3>("features", "features[3]"),
    detail::entry<&SiteProfile::features, 4>("features", "features[4]"),
    detail::entry<&SiteProfile::features, 5>("features", "features[5]"),
    detail::text<&SiteProfile::specialOffer>("specialOffer"),
    detail::text<&SiteProfile::faqHeading>("faqHeading"),
    detail::entry<&SiteProfile::faqQuestions, 0>("faqQuestions", "faqQuestions[0]"),
    detail::entry<&SiteProfile::faqQuestions, 1>("faqQuestions", "faqQuestions[1]"),
    detail::entry<&SiteProfile::faqQuestions, 2>("faqQuestions", "faqQuestions[2]"),
    detail::entry<&SiteProfile::faqQuestions, 3>("faqQuestions", "faqQuestions[3]"),
    detail::entry<&SiteProfile::faqQuestions, 4>("faqQuestions", "faqQuestions[4]"),
    detail::entry<&SiteProfile::faqAnswers, 0>("faqAnswers", "faqAnswers[0]"),
    detail::entry<&SiteProfile::faqAnswers, 1>("faqAnswers", "faqAnswers[1]"),
    detail::entry<&SiteProfile::faqAnswers, 2>("faqAnswers", "faqAnswers[2]"),
    detail::entry<&SiteProfile::faqAnswers, 3>("faqAnswers", "faqAnswers[3]"),
    detail::entry<&SiteProfile::faqAnswers, 4>("faqAnswers", "faqAnswers[4]"),
    detail::text<&SiteProfile::companyDescription>("companyDescription"),
    detail::text<&SiteProfile::paymentLink>("paymentLink"),
    detail::text<&SiteProfile::aboutHeading1>("aboutHeading1"),
    detail::text<&SiteProfile::aboutBody1>("aboutBody1"),
    detail::text<&SiteProfile::aboutHeading2>("aboutHeading2"),
    detail::text<&SiteProfile::aboutBody2>("aboutBody2"),
    detail::text<&SiteProfile::siteUrl>("siteUrl"),
    detail::text<&SiteProfile::productName>("productName"),
    detail::text<&SiteProfile::productDescription>("productDescription"),
    detail::text<&SiteProfile::mailingAddress>("mailingAddress"),
    detail::text<&SiteProfile::price>("price"),
    detail::text<&SiteProfile::picturePath>("picturePath"),
}};

// The place in textFields of the field called `name`, or -1.
constexpr int textFieldIndex(std::string_view name)
{
    for (std::size_t i = 0; i < textFields.size(); ++i) {
        if (textFields[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The field called `name`; the name must be one of the table's (checked at compile time where
// the result is constexpr).
constexpr const TextField& textFieldNamed(std::string_view name)
{
    const int index = textFieldIndex(name);
    if (index < 0)
        throw "no text field has this name"; // not a constant expression: a build error
    return textFields[static_cast<std::size_t>(index)];
}

// The fields called `names`, in that order.
template <std::size_t N>
constexpr std::array<TextField, N> textFieldsInOrder(const std::array<std::string_view, N>& names)
{
    std::array<TextField, N> fields{};
    for (std::size_t i = 0; i < N; ++i)
        fields[i] = textFieldNamed(names[i]);
    return fields;
}

} // namespace velmora
