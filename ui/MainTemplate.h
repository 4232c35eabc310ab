#pragma once

#include "model/TextFields.h"
#include "platform/DialogTemplate.h"

#include <array>
#include <span>
#include <string_view>

// The wizard window as data: the command column, the tab control and the ten pages, each page
// one table of its controls, laid over the tab control's display area.
namespace velmora::ui {

// The window's control ids, named by what each control is (the numbers are template 102's).
namespace id {
// The command column and the tab control.
inline constexpr int create = 1;
inline constexpr int exit = 2;
inline constexpr int tabs = 1000;
inline constexpr int preview = 1165;
inline constexpr int promote = 1166;
inline constexpr int upload = 1167;
inline constexpr int webHostAdvice = 1196;
inline constexpr int saveProfile = 1187;
inline constexpr int loadProfile = 1188;
// Welcome.
inline constexpr int welcomePicture = 1198;
inline constexpr int beginPicture = 1202;
inline constexpr int next = 1199;
// Anatomy.
inline constexpr int anatomyPicture = 1200;
inline constexpr int anatomyText = 1201;
// Styles.
inline constexpr int stylesIntro = 1117;
inline constexpr int templateList = 1118;
inline constexpr int stylesOr = 1119;
inline constexpr int ownStylesText = 1121;
inline constexpr int buttonList = 1122;
inline constexpr int backgroundColor = 1123;
inline constexpr int navBarColor = 1124;
inline constexpr int navLinkColor = 1125;
inline constexpr int modernPages = 1203;  // check box: phone-ready pages
inline constexpr int contrastNote = 1204; // one line: which text would be hard to read
// Home.
inline constexpr int companyNameLabel = 1001;
inline constexpr int companyName = 1005;
inline constexpr int pageTitleLabel = 1002;
inline constexpr int pageTitle = 1006;
inline constexpr int homeHeadingLabel = 1003;
inline constexpr int homeHeading = 1007;
inline constexpr int headingBold = 1063;
inline constexpr int headingItalic = 1065;
inline constexpr int headingUnderline = 1067;
inline constexpr int homeSubheadingLabel = 1091;
inline constexpr int homeSubheading = 1092;
inline constexpr int homeBodyLabel = 1004;
inline constexpr int homeBody = 1008;
inline constexpr int homeBodyStyle = 1010;
// Testimonials.
inline constexpr int testimonialsHeadingLabel = 1011;
inline constexpr int testimonialsHeading = 1012;
inline constexpr int testimonialsGroup = 1082;
inline constexpr int shortExample = 1083;
inline constexpr int longExample = 1084;
inline constexpr int testimonial1 = 1085;
inline constexpr int testimonial2 = 1086;
inline constexpr int testimonial3 = 1087;
inline constexpr int testimonial4 = 1088;
inline constexpr int testimonial5 = 1089;
inline constexpr int testimonial6 = 1090;
inline constexpr int testimonialsStyle = 1021;
// Pictures.
inline constexpr int picturesText = 1101;
inline constexpr int samplePicture = 1102;
inline constexpr int picturePath = 1104;
inline constexpr int browse = 1105;
// Features.
inline constexpr int featuresHeadingLabel = 1022;
inline constexpr int featuresHeading = 1023;
inline constexpr int featuresDescriptionLabel = 1024;
inline constexpr int featuresDescription = 1025;
inline constexpr int featuresGroup = 1093;
inline constexpr int feature1 = 1095;
inline constexpr int feature2 = 1096;
inline constexpr int feature3 = 1097;
inline constexpr int feature4 = 1098;
inline constexpr int feature5 = 1099;
inline constexpr int feature6 = 1100;
inline constexpr int specialOfferLabel = 1037;
inline constexpr int specialOffer = 1038;
inline constexpr int featuresStyle = 1036;
// FAQ.
inline constexpr int faqHeadingLabel = 1039;
inline constexpr int faqHeading = 1042;
inline constexpr int faqStyle = 1136;
inline constexpr int faqExampleLabel = 1040;
inline constexpr int faqExampleQuestion = 1043;
inline constexpr int faqExampleAnswer = 1044;
inline constexpr int faqLabel1 = 1045;
inline constexpr int faqQuestion1 = 1046;
inline constexpr int faqAnswer1 = 1047;
inline constexpr int faqLabel2 = 1048;
inline constexpr int faqQuestion2 = 1049;
inline constexpr int faqAnswer2 = 1050;
inline constexpr int faqLabel3 = 1051;
inline constexpr int faqQuestion3 = 1052;
inline constexpr int faqAnswer3 = 1053;
inline constexpr int faqLabel4 = 1054;
inline constexpr int faqQuestion4 = 1055;
inline constexpr int faqAnswer4 = 1056;
inline constexpr int faqLabel5 = 1057;
inline constexpr int faqQuestion5 = 1058;
inline constexpr int faqAnswer5 = 1059;
// About.
inline constexpr int companyDescriptionLabel = 1069;
inline constexpr int companyDescription = 1070;
inline constexpr int aboutGroup1 = 1108;
inline constexpr int aboutHeading1Label = 1109;
inline constexpr int aboutHeading1 = 1110;
inline constexpr int aboutBody1Label = 1111;
inline constexpr int aboutBody1 = 1112;
inline constexpr int aboutGroup2 = 1107;
inline constexpr int aboutHeading2Label = 1113;
inline constexpr int aboutHeading2 = 1114;
inline constexpr int aboutBody2Label = 1115;
inline constexpr int aboutBody2 = 1116;
inline constexpr int paymentLinkLabel = 1079;
inline constexpr int paymentLink = 1080;
inline constexpr int aboutStyle = 1081;
// Order.
inline constexpr int hostingCustomer = 1183;
inline constexpr int siteUrlLabel = 1184;
inline constexpr int siteUrl = 1185;
inline constexpr int productNameLabel = 1127;
inline constexpr int productName = 1128;
inline constexpr int productDescriptionLabel = 1129;
inline constexpr int productDescription = 1130;
inline constexpr int mailingAddressLabel = 1131;
inline constexpr int mailingAddress = 1132;
inline constexpr int priceLabel = 1133;
inline constexpr int price = 1134;
inline constexpr int orderStyle = 1135;
} // namespace id

inline constexpr int kPageCount = 10;
inline constexpr int kLastPage = kPageCount - 1;

struct WizardPage {
    std::string_view caption; // the tab's text
    int firstFocus;           // the control that takes the focus after a tab click
    std::span<const platform::ControlSpec> controls;
};

// The ten pages in tab order.
extern const std::array<WizardPage, kPageCount> kWizardPages;
// Page `page` (0 to kLastPage), by the tab control's index.
inline const WizardPage& wizardPage(int page) { return kWizardPages[static_cast<std::size_t>(page)]; }

// Template 102: every control of the window, the command column and tab control first, then
// the pages in order. Only the command column, the tab control and the Welcome page start
// visible.
const platform::DialogTemplate& mainTemplate();

// The Tab key's order through the window's controls.
extern const std::span<const int> kKeyboardOrder;

// An edit box and the text of the record it shows.
struct TextBox {
    int id;
    TextField field;
};

// The 44 boxes of the record's texts, picturePath's included, in the record's order.
extern const std::array<TextBox, 44> kTextBoxes;

// The box that shows `field`, or 0 when none does.
int textBoxOf(const TextField& field);

// How messages name a one-line edit box: the label beside it and its page's caption.
struct BoxName {
    int id;
    std::string_view label;
    std::string_view page;
};
extern const std::array<BoxName, 18> kOneLineBoxes;

// The two style lists: where their pictures come from and how wide each slice is.
struct StyleListSpec {
    int id;
    std::string_view column;
    int columnWidth; // pixels, also the width of one picture slice
    std::string_view strip;
    std::string_view items; // one letter per item
    // The pictures shown while phone-ready pages are chosen, as large as the strip's; empty
    // where those pages show the same (the navigation buttons are the same pictures).
    std::string_view phoneStrip;
};
extern const std::array<StyleListSpec, 2> kStyleLists;

} // namespace velmora::ui
