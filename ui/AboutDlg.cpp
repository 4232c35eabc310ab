/*
 * Builds the About dialog from a fixed table of controls fitted to the dialog, and closes it with
 * accept() when its one button is clicked.
 */
#include "ui/AboutDlg.h"

#include "platform/Commands.h"
#include "platform/ControlFit.h"

namespace velmora::ui {
namespace {

using platform::ControlSpec;
using enum platform::ControlKind;

using platform::kNoId;

// VELMORA_VERSION is joined to the text by literal concatenation, so it must expand to a string
// literal.
constexpr ControlSpec kControls[] = {
    {kNoId, Picture, {11, 12, 21, 21}, "", 0, ":/pictures/icon-32"},
    {kNoId, Text, {42, 12, 186, 10}, "Drennic Velmora Business Edition, version " VELMORA_VERSION},
    {kNoId,
     Text,
     {42, 26, 186, 42},
     "When you leave Velmora (EXIT, Esc or the close box), the texts in the edit boxes are kept in "
     "\"last-session.dat\" in your VelmoraP folder.  Load Profile brings them back."},
    {aboutId::ok, PushButton, {178, 74, 50, 14}, "OK", platform::DefaultButton},
};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const platform::DialogTemplate dialog{100, "About Velmora", 235, 95, kControls};
    platform::buildFittedDialog(*this, dialog);
    platform::onClicked(*this, aboutId::ok, [this] { accept(); });
}

} // namespace velmora::ui
