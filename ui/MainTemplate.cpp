/*
 * Lays out the main window as data. Each wizard page has a constexpr table of controls.
 * allControls() joins the frame's table with every page's, hiding all but the first page, and
 * mainTemplate() turns that list into the window's template once. Beside these sit the tables
 * other code reads: the keyboard order, the edit boxes mapped to named text fields (with textBoxOf
 * for the reverse lookup), the two style lists, and the one-line boxes with their labels and
 * pages. One id appears in several of these tables and must mean the same control in each.
 */
#include "ui/MainTemplate.h"

#include <vector>

namespace velmora::ui {
namespace {

using platform::ControlSpec;
using enum platform::ControlKind;

// A multi-line edit box: Enter starts a new line, a vertical scroll bar.
constexpr unsigned kMulti = platform::MultiLine | platform::VScroll;
// A multi-line box whose Enter presses CREATE; Ctrl+Enter starts a new line.
constexpr unsigned kMultiNoEnter = platform::MultiLine | platform::EnterNotTaken;

// Outside the pages: the tab control first, so the pages' controls lie above it.
constexpr ControlSpec kFrame[] = {
    {id::tabs, TabControl, {7, 7, 353, 225}, ""},
    {id::create, PushButton, {370, 9, 50, 14}, "CREATE", platform::DefaultButton},
    {id::preview, PushButton, {370, 26, 50, 14}, "PREVIEW"},
    {id::promote, PushButton, {370, 42, 50, 14}, "PROMOTE"},
    {id::upload, PushButton, {370, 58, 50, 14}, "Upload"},
    {id::webHostAdvice, PushButton, {370, 105, 50, 32}, "What Should I Do With My Web Site?", platform::MultiLine},
    {id::saveProfile, PushButton, {369, 176, 50, 14}, "Save Profile"},
    {id::loadProfile, PushButton, {370, 193, 50, 14}, "Load Profile"},
    {id::exit, PushButton, {370, 210, 50, 14}, "EXIT"},
};

// Next stays in its place while the user walks the pages with it: low enough to clear the
// lowest box it meets there (the FAQ page's fifth answer ends at 212), with the picture that
// points at it kept level.
constexpr ControlSpec kWelcome[] = {
    {id::welcomePicture, Picture, {25, 24, 323, 184}, "", 0, ":/pictures/welcome"},
    {id::beginPicture, Picture, {200, 215, 111, 13}, "", 0, ":/pictures/click-next"},
    {id::next, PushButton, {312, 214, 39, 15}, "Next  >>"},
};

// The text starts at x 250, to the right of the picture, which ends at 14 + 223 = 237.
constexpr ControlSpec kAnatomy[] = {
    {id::anatomyPicture, Picture, {14, 27, 223, 196}, "", 0, ":/pictures/page-anatomy"},
    {id::anatomyText,
     Text,
     {250, 62, 94, 112},
     "This is a skeleton of how your page will look once you create it.  You will notice that there are "
     "pointers describing the different fields that you will be entering.  So you can always use this as a "
     "reference as you go along."},
};

// contrastNote is given no text here. It fills the gap between ownStylesText, which ends at 104 +
// 20 = 124, and the colour buttons at 156, running from y 126 to 152.
constexpr ControlSpec kStyles[] = {
    {id::stylesIntro,
     Text,
     {56, 34, 263, 34},
     "To get you started, we would like you to choose the style for your web page.  You can either choose "
     "one of our custom templates or you can try your hand at designing them yourself."},
    {id::templateList, ListView, {24, 77, 169, 73}, ""},
    {id::stylesOr,
     Text,
     {212, 87, 124, 25},
     "Choose from one of our three styles             OR                ",
     platform::Centered},
    {id::ownStylesText, Text, {217, 104, 94, 20}, "Select your own button styles and colors.", platform::Centered},
    {id::buttonList, ListView, {24, 156, 169, 51}, ""},
    {id::backgroundColor, PushButton, {225, 156, 100, 12}, "Background Color"},
    {id::navBarColor, PushButton, {225, 174, 100, 13}, "Navigation Bar Color"},
    {id::navLinkColor, PushButton, {225, 193, 100, 14}, "Navigation Link Color"},
    {id::contrastNote, Text, {205, 126, 145, 26}, ""},
    {id::modernPages, CheckBox, {24, 212, 280, 10}, "Phone-ready pages (fit any screen, from phone to desktop)"},
};

// The labels start at x 36 and are 58 wide, so they end at 94, 5 units before the edits at 99.
// homeSubheading takes kMultiNoEnter, while homeBody takes kMulti.
constexpr ControlSpec kHome[] = {
    {id::companyNameLabel, Label, {36, 37, 58, 13}, "Company Name"},
    {id::companyName, Edit, {99, 37, 163, 13}, ""},
    {id::pageTitleLabel, Label, {36, 52, 58, 13}, "Title"},
    {id::pageTitle, Edit, {99, 52, 163, 13}, ""},
    {id::homeHeadingLabel, Label, {36, 69, 58, 12}, "Heading"},
    {id::homeHeading, Edit, {99, 69, 163, 12}, ""},
    {id::headingBold, CheckBox, {99, 86, 37, 8}, "Bold"},
    {id::headingItalic, CheckBox, {160, 86, 40, 8}, "Italic"},
    {id::headingUnderline, CheckBox, {219, 86, 43, 8}, "Underline"},
    {id::homeSubheadingLabel, Label, {36, 108, 58, 12}, "Subheading"},
    {id::homeSubheading, Edit, {99, 106, 163, 12}, "", kMultiNoEnter},
    {id::homeBodyLabel, Label, {36, 123, 58, 13}, "Body"},
    {id::homeBody, Edit, {99, 125, 163, 63}, "", kMulti},
    {id::homeBodyStyle, PushButton, {99, 193, 163, 14}, "Body Font And Color"},
};

// The six boxes sit in two columns and three rows, all inside the group box from y 53 to 203; the
// lowest row ends at 162 + 31 = 193.
constexpr ControlSpec kTestimonials[] = {
    {id::testimonialsHeadingLabel, Text, {24, 37, 50, 13}, "Heading", platform::Centered},
    {id::testimonialsHeading, Edit, {94, 37, 181, 13}, ""},
    {id::testimonialsGroup, GroupBox, {24, 53, 317, 150}, "Testimonials"},
    {id::shortExample, Text, {36, 69, 144, 10}, "Example:  This product is great!"},
    {id::longExample, Text, {196, 62, 142, 23}, "Example:  \"A great product - our sales doubled in a month!\""},
    {id::testimonial1, Edit, {36, 91, 144, 30}, "", kMulti},
    {id::testimonial2, Edit, {197, 91, 139, 30}, "", kMulti},
    {id::testimonial3, Edit, {36, 125, 144, 31}, "", kMulti},
    {id::testimonial4, Edit, {197, 125, 139, 31}, "", kMulti},
    {id::testimonial5, Edit, {36, 162, 144, 31}, "", kMulti},
    {id::testimonial6, Edit, {197, 162, 139, 31}, "", kMulti},
    {id::testimonialsStyle, PushButton, {96, 207, 181, 13}, "Testimonials Font And Color"},
};

// picturePath is a single-line box, with Browse below it at y 193.
constexpr ControlSpec kPictures[] = {
    {id::picturesText,
     Text,
     {24, 57, 136, 47},
     "You can insert pictures of your products here.  Please note that the pictures will be displayed as "
     "the exact size of the image to the right.  Please try to make your images 120x104 pixels.  "
     "Otherwise, they will shrink or stretch to this size.",
     platform::Centered},
    {id::samplePicture, Picture, {180, 47, 156, 87}, "", 0, ":/pictures/sample-product"},
    {id::picturePath, Edit, {87, 172, 188, 14}, ""},
    {id::browse, PushButton, {116, 193, 134, 14}, "Browse"},
};

// The six feature boxes share the layout of the testimonial boxes, two columns and three rows,
// inside a group box that ends at 77 + 99 = 176, above the Special Offer row at 180.
constexpr ControlSpec kFeatures[] = {
    {id::featuresHeadingLabel, Label, {36, 34, 58, 13}, "Heading"},
    {id::featuresHeading, Edit, {99, 34, 163, 13}, ""},
    {id::featuresDescriptionLabel, Label, {30, 51, 64, 13}, "Product Description"},
    {id::featuresDescription, Edit, {99, 51, 163, 25}, "", kMulti},
    {id::featuresGroup, GroupBox, {24, 77, 312, 99}, "Special Features"},
    {id::feature1, Edit, {36, 87, 144, 26}, "", kMulti},
    {id::feature2, Edit, {186, 87, 139, 26}, "", kMulti},
    {id::feature3, Edit, {36, 114, 144, 28}, "", kMulti},
    {id::feature4, Edit, {186, 115, 139, 28}, "", kMulti},
    {id::feature5, Edit, {36, 144, 144, 24}, "", kMulti},
    {id::feature6, Edit, {186, 144, 139, 24}, "", kMulti},
    {id::specialOfferLabel, Label, {24, 180, 70, 12}, "Special Offer"},
    {id::specialOffer, Edit, {99, 180, 163, 24}, "", kMulti},
    {id::featuresStyle, PushButton, {99, 210, 163, 12}, "Features Font And Color"},
};

// Each answer box starts above its question row and ends below it: FAQ 1's question spans 81–94
// and its answer 72–96. The fifth answer's bottom, 186 + 26 = 212, is the line kWelcome's Next
// stays under, so moving or growing that box means moving Next too.
constexpr ControlSpec kFaq[] = {
    {id::faqHeadingLabel, Label, {14, 37, 55, 13}, "Heading"},
    {id::faqHeading, Edit, {74, 37, 126, 13}, "", kMultiNoEnter},
    {id::faqStyle, PushButton, {212, 37, 124, 14}, "Faq Font And Color"},
    {id::faqExampleLabel, Label, {14, 57, 55, 15}, "Example"},
    {id::faqExampleQuestion, Text, {74, 57, 126, 15}, "How is the software delivered ?"},
    {id::faqExampleAnswer, Text, {212, 57, 124, 15}, "The software is delivered electronically."},
    {id::faqLabel1, Label, {14, 81, 55, 13}, "FAQ 1"},
    {id::faqQuestion1, Edit, {74, 81, 126, 13}, ""},
    {id::faqAnswer1, Edit, {212, 72, 124, 24}, "", kMulti},
    {id::faqLabel2, Label, {14, 109, 55, 12}, "FAQ 2"},
    {id::faqQuestion2, Edit, {74, 109, 126, 13}, ""},
    {id::faqAnswer2, Edit, {212, 98, 124, 25}, "", kMulti},
    {id::faqLabel3, Label, {14, 137, 55, 12}, "FAQ 3"},
    {id::faqQuestion3, Edit, {74, 137, 126, 12}, ""},
    {id::faqAnswer3, Edit, {212, 127, 124, 27}, "", kMulti},
    {id::faqLabel4, Label, {14, 167, 55, 13}, "FAQ 4"},
    {id::faqQuestion4, Edit, {74, 167, 126, 13}, ""},
    {id::faqAnswer4, Edit, {212, 157, 124, 26}, "", kMulti},
    {id::faqLabel5, Label, {14, 196, 55, 12}, "FAQ 5"},
    {id::faqQuestion5, Edit, {74, 197, 126, 12}, ""},
    {id::faqAnswer5, Edit, {212, 186, 124, 26}, "", kMulti},
};

// The two heading groups are 144 wide, at x 35 and 187, so they leave 187 − 179 = 8 units between
// them.
constexpr ControlSpec kAbout[] = {
    {id::companyDescriptionLabel, Label, {36, 37, 58, 19}, "Company Description"},
    {id::companyDescription, Edit, {99, 28, 163, 32}, "", kMulti},
    {id::aboutGroup1, GroupBox, {35, 74, 144, 103}, "Heading 1"},
    {id::aboutHeading1Label, Text, {41, 92, 50, 12}, "Heading"},
    {id::aboutHeading1, Edit, {42, 105, 127, 12}, ""},
    {id::aboutBody1Label, Text, {41, 118, 39, 8}, "Body"},
    {id::aboutBody1, Edit, {41, 132, 130, 38}, "", kMulti},
    {id::aboutGroup2, GroupBox, {187, 74, 144, 103}, "Heading 2"},
    {id::aboutHeading2Label, Text, {193, 92, 42, 13}, "Heading"},
    {id::aboutHeading2, Edit, {195, 105, 130, 13}, ""},
    {id::aboutBody2Label, Text, {193, 120, 32, 10}, "Body"},
    {id::aboutBody2, Edit, {195, 132, 129, 38}, "", kMulti},
    {id::paymentLinkLabel, Label, {36, 187, 58, 13}, "Payment link"},
    {id::paymentLink, Edit, {99, 187, 163, 13}, ""},
    {id::aboutStyle, PushButton, {99, 207, 163, 13}, "Body Font And Color"},
};

// productDescription is one line and does not scroll horizontally, unlike the multi-line
// mailingAddress below it.
constexpr ControlSpec kOrder[] = {
    {id::hostingCustomer, CheckBox, {99, 26, 212, 13}, "I am a web hosting customer of our partner web host"},
    {id::siteUrlLabel, Text, {36, 47, 63, 15}, "Enter Your URL"},
    {id::siteUrl, Edit, {99, 47, 163, 15}, ""},
    {id::productNameLabel, Label, {36, 67, 58, 13}, "Name of Product"},
    {id::productName, Edit, {99, 67, 163, 15}, ""},
    {id::productDescriptionLabel, Label, {24, 88, 70, 14}, "Product Description"},
    {id::productDescription, Edit, {99, 88, 163, 14}, "", platform::NoHScroll},
    {id::mailingAddressLabel, Text, {24, 110, 70, 13}, "Mailing Address"},
    {id::mailingAddress, Edit, {99, 109, 163, 29}, "", kMulti},
    {id::priceLabel, Label, {36, 150, 58, 11}, "Price (in $)"},
    {id::price, Edit, {99, 150, 68, 14}, ""},
    {id::orderStyle, PushButton, {99, 194, 163, 14}, "Font And Color"},
};

// Keyboard focus order, read through kKeyboardOrder. It starts with CREATE, EXIT and the tab
// control, then the editable controls page by page (Home, Testimonials, Features, FAQ, About,
// Pictures, Styles, Order). After those come faqStyle, the remaining frame buttons, the two
// entries at the top of Order, the profile buttons and Next. No label, static text, picture or
// group box is listed.
constexpr int kOrderOfKeys[] = {
    id::create,
    id::exit,
    id::tabs,
    id::companyName,
    id::pageTitle,
    id::homeHeading,
    id::headingBold,
    id::headingItalic,
    id::headingUnderline,
    id::homeSubheading,
    id::homeBody,
    id::homeBodyStyle,
    id::testimonialsHeading,
    id::testimonial1,
    id::testimonial2,
    id::testimonial3,
    id::testimonial4,
    id::testimonial5,
    id::testimonial6,
    id::testimonialsStyle,
    id::featuresHeading,
    id::featuresDescription,
    id::feature1,
    id::feature2,
    id::feature3,
    id::feature4,
    id::feature5,
    id::feature6,
    id::specialOffer,
    id::featuresStyle,
    id::faqHeading,
    id::faqQuestion1,
    id::faqAnswer1,
    id::faqQuestion2,
    id::faqAnswer2,
    id::faqQuestion3,
    id::faqAnswer3,
    id::faqQuestion4,
    id::faqAnswer4,
    id::faqQuestion5,
    id::faqAnswer5,
    id::companyDescription,
    id::aboutHeading1,
    id::aboutBody1,
    id::aboutHeading2,
    id::aboutBody2,
    id::paymentLink,
    id::aboutStyle,
    id::picturePath,
    id::browse,
    id::templateList,
    id::buttonList,
    id::backgroundColor,
    id::navBarColor,
    id::navLinkColor,
    id::modernPages,
    id::productName,
    id::productDescription,
    id::mailingAddress,
    id::price,
    id::orderStyle,
    id::faqStyle,
    id::preview,
    id::promote,
    id::upload,
    id::hostingCustomer,
    id::siteUrl,
    id::saveProfile,
    id::loadProfile,
    id::webHostAdvice,
    id::next,
};

// kTextBoxes is constinit, so every call of box() must be a constant expression, and each field
// name must resolve through textFieldNamed at compile time.
constexpr TextBox box(int id, std::string_view field) { return {id, textFieldNamed(field)}; }

// Returns the frame's controls followed by every page's controls, in the order of kWizardPages.
std::vector<ControlSpec> allControls()
{
    std::vector<ControlSpec> controls(std::begin(kFrame), std::end(kFrame));
    for (std::size_t page = 0; page < kWizardPages.size(); ++page) {
        // control is a copy, so adding Hidden changes only the entry put in the list, never the
        // constexpr tables.
        for (ControlSpec control : kWizardPages[page].controls) {
            // Only page 0, Welcome, starts visible; for example, Styles' templateList (page 2) is
            // added with Hidden.
            if (page != 0)
                control.style |= platform::Hidden;
            controls.push_back(control);
        }
    }
    return controls;
}

} // namespace

// The order of the entries sets the page indices, and index 0 is the page allControls leaves
// visible. Each entry gives the page's name, one control id from its table, and the table itself.
const std::array<WizardPage, kPageCount> kWizardPages = {{
    {"Welcome", id::welcomePicture, kWelcome},
    {"Anatomy", id::anatomyPicture, kAnatomy},
    {"Styles", id::stylesIntro, kStyles},
    {"Home", id::companyNameLabel, kHome},
    {"Testimonials", id::testimonialsHeadingLabel, kTestimonials},
    {"Pictures", id::picturesText, kPictures},
    {"Features", id::featuresHeadingLabel, kFeatures},
    {"FAQ", id::faqHeadingLabel, kFaq},
    {"About", id::aboutGroup1, kAbout},
    {"Order", id::hostingCustomer, kOrder},
}};

// Views the static kOrderOfKeys, so the span never outlives the array it points to.
const std::span<const int> kKeyboardOrder = kOrderOfKeys;

// Has one entry for each Edit control in the page tables, each once, and the 44 entries fill the
// array exactly. A 45th initializer will not compile until the size is raised.
constinit const std::array<TextBox, 44> kTextBoxes = {{
    box(id::companyName, "companyName"),
    box(id::pageTitle, "pageTitle"),
    box(id::homeHeading, "homeHeading"),
    box(id::homeSubheading, "homeSubheading"),
    box(id::homeBody, "homeBody"),
    box(id::testimonialsHeading, "testimonialsHeading"),
    box(id::testimonial1, "testimonials[0]"),
    box(id::testimonial2, "testimonials[1]"),
    box(id::testimonial3, "testimonials[2]"),
    box(id::testimonial4, "testimonials[3]"),
    box(id::testimonial5, "testimonials[4]"),
    box(id::testimonial6, "testimonials[5]"),
    box(id::featuresHeading, "featuresHeading"),
    box(id::featuresDescription, "featuresDescription"),
    box(id::feature1, "features[0]"),
    box(id::feature2, "features[1]"),
    box(id::feature3, "features[2]"),
    box(id::feature4, "features[3]"),
    box(id::feature5, "features[4]"),
    box(id::feature6, "features[5]"),
    box(id::specialOffer, "specialOffer"),
    box(id::faqHeading, "faqHeading"),
    box(id::faqQuestion1, "faqQuestions[0]"),
    box(id::faqQuestion2, "faqQuestions[1]"),
    box(id::faqQuestion3, "faqQuestions[2]"),
    box(id::faqQuestion4, "faqQuestions[3]"),
    box(id::faqQuestion5, "faqQuestions[4]"),
    box(id::faqAnswer1, "faqAnswers[0]"),
    box(id::faqAnswer2, "faqAnswers[1]"),
    box(id::faqAnswer3, "faqAnswers[2]"),
    box(id::faqAnswer4, "faqAnswers[3]"),
    box(id::faqAnswer5, "faqAnswers[4]"),
    box(id::companyDescription, "companyDescription"),
    box(id::paymentLink, "paymentLink"),
    box(id::aboutHeading1, "aboutHeading1"),
    box(id::aboutBody1, "aboutBody1"),
    box(id::aboutHeading2, "aboutHeading2"),
    box(id::aboutBody2, "aboutBody2"),
    box(id::siteUrl, "siteUrl"),
    box(id::productName, "productName"),
    box(id::productDescription, "productDescription"),
    box(id::mailingAddress, "mailingAddress"),
    box(id::price, "price"),
    box(id::picturePath, "picturePath"),
}};

// Matches by field name, so a TextField made elsewhere with the same name still matches. Returns
// the id of the first box with that name, so "features[2]" gives id::feature3, and 0 when no box
// has that name.
int textBoxOf(const TextField& field)
{
    for (const TextBox& box : kTextBoxes) {
        if (box.field.name == field.name)
            return box.id;
    }
    // 0 is what callers get for a field that no edit box shows.
    return 0;
}

// The Styles page's two list views, by id. The template list names a second picture resource where
// the button list has an empty string.
const std::array<StyleListSpec, 2> kStyleLists = {{
    {id::templateList, "Custom Templates", 100, ":/pictures/designs", "ABC", ":/pictures/phone-designs"},
    {id::buttonList, "Custom Buttons", 90, ":/pictures/button-styles", "ABCD", ""},
}};

// Both statics are built on the first call, an initialisation C++ makes safe across threads, and
// live until the program ends. Because controls is static too, it outlives dialog, whatever dialog
// keeps of it.
const platform::DialogTemplate& mainTemplate()
{
    static const std::vector<ControlSpec> controls = allControls();
    // In the 425 × 239 frame, the tab control spans x 7–360 and y 7–232, and the frame buttons sit
    // at 369–420.
    static const platform::DialogTemplate dialog{102, "Drennic Velmora Business Edition", 425, 239, controls};
    return dialog;
}

// Lists exactly the 18 Edit controls built without MultiLine, each once, with its label text and
// its page's name. homeSubheading and faqHeading are left out because kMultiNoEnter carries
// MultiLine. picturePath's label "picture" matches no Label control on its page.
const std::array<BoxName, 18> kOneLineBoxes = {{
    {id::companyName, "Company Name", "Home"},
    {id::pageTitle, "Title", "Home"},
    {id::homeHeading, "Heading", "Home"},
    {id::testimonialsHeading, "Heading", "Testimonials"},
    {id::picturePath, "picture", "Pictures"},
    {id::featuresHeading, "Heading", "Features"},
    {id::faqQuestion1, "FAQ 1", "FAQ"},
    {id::faqQuestion2, "FAQ 2", "FAQ"},
    {id::faqQuestion3, "FAQ 3", "FAQ"},
    {id::faqQuestion4, "FAQ 4", "FAQ"},
    {id::faqQuestion5, "FAQ 5", "FAQ"},
    {id::aboutHeading1, "Heading 1", "About"},
    {id::aboutHeading2, "Heading 2", "About"},
    {id::paymentLink, "Payment link", "About"},
    {id::siteUrl, "Enter Your URL", "Order"},
    {id::productName, "Name of Product", "Order"},
    {id::productDescription, "Product Description", "Order"},
    {id::price, "Price (in $)", "Order"},
}};

} // namespace velmora::ui
