/*
 * Builds the Congratulations dialog from a fixed table of five controls, putting the output
 * folder's path into the first text when the dialog is constructed. When search advice is given,
 * both push buttons move down by kAdviceHeight, one more text control goes into the gap, and the
 * dialog grows by the same amount. The finished table goes to buildFittedDialog, and then the two
 * buttons are wired: one opens the partner host page in the browser and accepts, the other
 * rejects.
 */
#include "ui/PitchDlg.h"

#include "platform/Commands.h"
#include "platform/ControlFit.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "ui/PartnerHost.h"

#include <array>
#include <string>
#include <vector>

namespace velmora::ui {
namespace {

using platform::ControlSpec;
using enum platform::ControlKind;

using platform::kNoId;
// The first text's caption is this start, then the folder's path as converted by toCp1252, then
// kFolderTextEnd.
constexpr std::string_view kFolderTextStart =
    "Well Done!  You have just created your very own web page.  You can preview it by clicking the "
    "\"Preview\" button to your right. Your pages are also stored in a directory called \"";
constexpr std::string_view kFolderTextEnd = "\".";

// The search advice's room: three lines of text (a long address wraps) and a gap.
constexpr int kAdviceHeight = 32;

// Rectangles are x, y, width, height in dialog units; the constructor replaces the caption at
// index 0, so the folder text must stay first.
constexpr std::array<ControlSpec, 5> kControls = {{
    {kNoId, Text, {7, 14, 199, 36}, ""}, // the folder's text, made when the dialog opens
    {kNoId,
     Text,
     {7, 53, 199, 30},
     "And now that you are completely satisfied with your web pages, you are ready to upload it.  Click on "
     "the \"Upload\" button to FTP all your pages to your site.  "},
    {kNoId,
     Text,
     {7, 86, 199, 32},
     "If you do not have a web hosting service provider, you can get one by clicking the button below.  "
     "Please ensure that you are connected to the internet when you use this option."},
    {pitchId::getWebHost, PushButton, {26, 128, 69, 14}, "Get Me a Web Host", platform::DefaultButton},
    {pitchId::close, PushButton, {118, 128, 69, 14}, "Close"},
}};

} // namespace

CPitchDlg::CPitchDlg(const std::filesystem::path& outputFolder, const std::string& searchAdvice, QWidget* parent)
    : QDialog(parent)
{
    // The folder the pages are in, by its real path.
    const std::string folderText = std::string(kFolderTextStart) +
                                   platform::toCp1252(QString::fromStdString(outputFolder.string())) +
                                   std::string(kFolderTextEnd);
    // A copy, because the constexpr table cannot be edited and the caption and button positions
    // change per dialog.
    std::vector<ControlSpec> controls(kControls.begin(), kControls.end());
    controls[0].caption = folderText;
    // This is the height without advice; with advice it becomes 151 + 32 = 183, and the buttons
    // move from y 128 to 160.
    int height = 151;
    if (!searchAdvice.empty()) {
        // The advice goes above the buttons, which move down by its height.
        for (ControlSpec& control : controls) {
            // Only the two push buttons move; the three texts above stay where they are.
            if (control.kind == PushButton)
                control.rect.y += kAdviceHeight;
        }
        // Starts at y 120, just below the third text (86 + 32 = 118), and is 28 high, so it ends
        // at 148, clear of the buttons now at 160.
        controls.push_back({kNoId, Text, {7, 120, 199, kAdviceHeight - 4}, searchAdvice});
        height += kAdviceHeight;
    }
    // Only the height varies; the width stays 213 whether or not there is advice.
    const platform::DialogTemplate dialog{134, "Congratulations", 213, height, controls};
    platform::buildFittedDialog(*this, dialog);

    // accept() closes with Accepted after the page opens, while Close below ends with Rejected.
    platform::onClicked(*this, pitchId::getWebHost, [this] {
        platform::openInBrowser(this, std::string(partnerHostPage));
        accept();
    });
    platform::onClicked(*this, pitchId::close, [this] { reject(); });
}

} // namespace velmora::ui
