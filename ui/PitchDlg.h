#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

namespace velmora::ui {

// The Congratulations dialog's buttons.
namespace pitchId {
inline constexpr int getWebHost = 1;
inline constexpr int close = 2;
} // namespace pitchId

// "Congratulations" (template 134): shown by CREATE once the site is written. Its first text
// names the folder the pages are in; "Get Me a Web Host" opens the partner web host's page.
// `searchAdvice` (Windows-1252), when given, is one more line above the buttons: with the
// phone-ready pages, how to give Google the sitemap or why there is none.
class CPitchDlg : public QDialog {
public:
    explicit CPitchDlg(const std::filesystem::path& outputFolder, const std::string& searchAdvice = {},
                       QWidget* parent = nullptr);
};

} // namespace velmora::ui
