#pragma once

#include "generator/PageStyle.h"
#include "model/SiteProfile.h"
#include "net/NetSettings.h"
#include "platform/Pickers.h"
#include "publish/Probe.h"

#include <QDialog>
#include <QIcon>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::ui {

// The name of the file that keeps the edit boxes' texts when the wizard ends.
inline constexpr const char* kLastSessionFile = "last-session.dat";

// The wizard window (template 102): the ten tab pages, their pickers and the command column.
// It holds no site data of its own; everything typed or picked goes into `profile`. Every
// internet session it or its dialogs open has the `network` settings.
class CVelmoraDlg : public QDialog {
public:
    explicit CVelmoraDlg(SiteProfile& profile, net::Settings network = {}, QWidget* parent = nullptr);
    ~CVelmoraDlg() override;

    const std::filesystem::path& outputFolder() const { return outputFolder_; }

    // EXIT, Esc, the close box and SIGTERM, SIGHUP or SIGINT end here: the boxes' texts are kept in
    // last-session.dat (the earlier one in last-session.bak).
    void done(int result) override;

protected:
    // Esc ends the program, except inside a multi-line box.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnOK(); // CREATE
    ProbeResult findSecureServer();
    void showPage(int page);
    void onNext();
    void connectCommands();
    void fillStyleLists();
    // The style lists' pictures, classic or phone-ready as the check box says.
    void showStylePictures();
    void addAboutCommand();

    void copyTexts(SiteProfile& profile) const;
    void copyEdits(SiteProfile& profile) const;
    void fillEdits();
    void onPreview();
    void onWebHostAdvice();
    void onSaveProfile();
    void onLoadProfile();
    void onBrowse();
    void pickFont(TextStyle SiteProfile::*style);
    void pickColor(ColorText SiteProfile::*color);
    // The Styles page's line on colours that would be hard to read.
    void showContrastNote();
    void pickStyle(int listId, char ButtonSet::*member);
    // The window as the platform's control helpers take it, also from const members.
    QWidget& self() const { return const_cast<CVelmoraDlg&>(*this); }
    void showAbout();
    void saveLastSession() const;
    void endOnSignal();

    SiteProfile& profile_;
    net::Settings network_;
    // The site's folder; the working files of the lookup and the promotion go there too.
    std::filesystem::path outputFolder_;
    // The page style CREATE carries over from one run to the next.
    PageStyle pageStyle_;
    // The face and colour chosen last in a font dialog, for one whose section has none yet.
    std::optional<platform::FontAnswer> lastFont_;
    QIcon icon_;
};

} // namespace velmora::ui
