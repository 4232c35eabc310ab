#include "ui/VelmoraDlg.h"

#include "generator/Contrast.h"
#include "generator/CreateSite.h"
#include "generator/PageStyle.h"
#include "net/NetSettings.h"
#include "platform/Application.h"
#include "platform/BusyWork.h"
#include "platform/Commands.h"
#include "platform/ControlFit.h"
#include "platform/DialogBuilder.h"
#include "platform/Edits.h"
#include "platform/FileDialog.h"
#include "platform/ListView.h"
#include "platform/MessageBox.h"
#include "platform/Pickers.h"
#include "platform/Shell.h"
#include "platform/TabControl.h"
#include "platform/Text.h"
#include "profile/LastSession.h"
#include "profile/ProfileFile.h"
#include "publish/Probe.h"
#include "ui/AboutDlg.h"
#include "ui/MainTemplate.h"
#include "ui/PartnerHost.h"
#include "ui/PitchDlg.h"
#include "ui/PromoteDlg.h"
#include "ui/UploadDlg.h"
#include "ui/Velmora.h"

#include <QAction>
#include <QBitmap>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace velmora::ui {
namespace {

// The six font-and-colour buttons and the text style each one sets.
struct FontButton {
    int id;
    TextStyle SiteProfile::*style;
};
constexpr FontButton kFontButtons[] = {
    {id::homeBodyStyle, &SiteProfile::homeBodyStyle}, {id::testimonialsStyle, &SiteProfile::testimonialsStyle},
    {id::featuresStyle, &SiteProfile::featuresStyle}, {id::faqStyle, &SiteProfile::faqStyle},
    {id::aboutStyle, &SiteProfile::aboutStyle},       {id::orderStyle, &SiteProfile::orderStyle},
};

// The three colour buttons of the Styles page and the page colour each one sets.
struct ColorButton {
    int id;
    ColorText SiteProfile::*color;
};
constexpr ColorButton kColorButtons[] = {
    {id::backgroundColor, &SiteProfile::backgroundColor},
    {id::navBarColor, &SiteProfile::navBarColor},
    {id::navLinkColor, &SiteProfile::navLinkColor},
};

// The four check boxes and the flag each one feeds at CREATE.
struct FlagBox {
    int id;
    bool SiteProfile::*flag;
};
constexpr FlagBox kFlagBoxes[] = {
    {id::headingBold, &SiteProfile::homeHeadingBold},
    {id::headingItalic, &SiteProfile::homeHeadingItalic},
    {id::headingUnderline, &SiteProfile::homeHeadingUnderline},
    {id::hostingCustomer, &SiteProfile::hostingCustomer},
};

constexpr std::string_view kWebHostAdvice =
    "You have a web site.....now what? You will need a web host. A web host is a service provider that gives "
    "you web space to put up your site over the internet.  Click OK to locate a web host.";

constexpr std::string_view kDataFiles = "Data Files (*.dat)";

constexpr std::string_view kModernPagesTip =
    "Write the site as phone-ready pages: the same pages, texts, links and colours, laid out to fit any screen "
    "from a phone to a desktop, with larger text and buttons, one shared stylesheet (site.css) and the product "
    "picture scaled for the web. Without the tick CREATE writes the classic pages.";

// The box of a CREATE whose output folder cannot be made.
constexpr std::string_view kNoFolderStart = "The output folder ";
constexpr std::string_view kNoFolderMiddle = " could not be made (";
constexpr std::string_view kNoFolderEnd = "), so your site was not written.";

// The small window of the secure-server lookup's wait.
constexpr std::string_view kLookupWaitTitle = "Finding your secure server";
constexpr std::string_view kLookupWaitStart = "Asking ";
constexpr std::string_view kLookupWaitEnd =
    " for the name of your secure server.  This can take up to a minute; Cancel stops waiting.";

// A one-line box keeps at most this many characters (QLineEdit's limit).
constexpr int kOneLineLimit = 32767;

// A chosen colour as 0x00BBGGRR; black for none.
std::uint32_t bgrOf(const ColorText& color)
{
    const std::string hex = color.htmlHex(); // RRGGBB
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    if (hex.size() != 6 || error != std::errc{} || end != hex.data() + hex.size())
        return 0;
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// "Title" on the Home page.
std::string boxPhrase(int control)
{
    for (const BoxName& box : kOneLineBoxes) {
        if (box.id == control)
            return "\"" + std::string(box.label) + "\" on the " + std::string(box.page) + " page";
    }
    return "box " + std::to_string(control);
}

std::string lineCutText(QWidget& dialog, int control)
{
    // A box that cannot scroll sideways holds what its width shows: as many characters as it
    // took of this text.
    if (auto* fitting = qobject_cast<platform::FittingLineEdit*>(platform::control<QWidget>(dialog, control)))
        return "The box " + boxPhrase(control) + " fits " + std::to_string(fitting->text().toUcs4().size()) +
               " characters of this text: the rest of what was typed or pasted was left out.";
    return "The box " + boxPhrase(control) + " holds at most " + std::to_string(kOneLineLimit) +
           " characters: the rest of what was typed or pasted was left out.";
}

// The warning box of a CREATE that could not do everything: one line per problem.
std::string failureText(const CreateReport& report)
{
    std::string text = "Your site is not complete:\n";
    for (const std::string& line : report.problemLines())
        text += "\n" + line;
    return text;
}

} // namespace

CVelmoraDlg::CVelmoraDlg(SiteProfile& profile, net::Settings network, QWidget* parent)
    : QDialog(parent), profile_(profile), network_(std::move(network)), outputFolder_(OutputDir::standardFolder()),
      icon_(programIcon())
{
    OnInitDialog();
    platform::onTerminationSignals([this] { endOnSignal(); });
}

CVelmoraDlg::~CVelmoraDlg() { platform::onTerminationSignals({}); }

void CVelmoraDlg::OnInitDialog()
{
    platform::buildDialog(*this, mainTemplate());
    platform::fitControls(*this, mainTemplate());
    const QRect pageArea = platform::control<QWidget>(*this, id::tabs)->geometry().adjusted(0, 0, 0, -3);
    for (const WizardPage& page : kWizardPages)
        platform::fitTexts(*this, page.controls, pageArea);
    // A main window that can be minimised but neither maximised nor resized.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(icon_);
    addAboutCommand();

    auto* tabs = platform::control<platform::TabControl>(*this, id::tabs);
    for (const WizardPage& page : kWizardPages)
        tabs->addTab(platform::fromCp1252(page.caption));

    platform::setChecked(*this, id::modernPages, profile_.modernPages);
    fillStyleLists();
    platform::setControlText(*this, id::siteUrl, kStartingSiteUrl);
    platform::control<QWidget>(*this, id::modernPages)
        ->setToolTip(QString::fromLatin1(kModernPagesTip.data(), static_cast<qsizetype>(kModernPagesTip.size())));
    // The pages are written in the language of the session ("en" when it names none).
    if (const std::string language = QLocale::system().bcp47Name().toStdString(); isLanguageTag(language))
        profile_.pageLanguage = language;
    showContrastNote();

    // Made at once; a failure shows at CREATE, which makes it again.
    std::error_code ignored;
    std::filesystem::create_directories(outputFolder_, ignored);

    platform::setTabOrder(*this, kKeyboardOrder);
    connectCommands();
    for (const BoxName& box : kOneLineBoxes) {
        platform::onLineCut(*this, box.id, [this, id = box.id] {
            platform::showMessage(this, lineCutText(*this, id), {}, platform::MessageIcon::Warning);
        });
    }
}

void CVelmoraDlg::addAboutCommand()
{
    // The window manager owns the title bar's menu on Linux: the About command sits in the
    // window's own context menu and on F1.
    auto* about = new QAction(platform::fromCp1252("&About Velmora..."), this);
    about->setShortcut(Qt::Key_F1);
    about->setShortcutContext(Qt::WindowShortcut);
    connect(about, &QAction::triggered, this, [this] { platform::runCommand(this, [this] { showAbout(); }); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CVelmoraDlg::fillStyleLists()
{
    for (const StyleListSpec& style : kStyleLists) {
        auto* list = platform::control<platform::StyleList>(*this, style.id);
        list->setColumn(platform::fromCp1252(style.column), style.columnWidth);
        for (char letter : style.items)
            list->addItem(QString(QChar(letter)));
    }
    showStylePictures();
}

void CVelmoraDlg::showStylePictures()
{
    // The lists show the pages CREATE will write: the designs as phone-ready pages while those
    // are chosen, else as the classic ones.
    for (const StyleListSpec& style : kStyleLists) {
        const std::string_view name =
            profile_.modernPages && !style.phoneStrip.empty() ? style.phoneStrip : style.strip;
        QPixmap strip(platform::fromCp1252(name));
        // White is the pictures' transparent colour.
        strip.setMask(strip.createMaskFromColor(Qt::white));
        platform::control<platform::StyleList>(*this, style.id)->setImageStrip(strip, style.columnWidth);
    }
}

void CVelmoraDlg::connectCommands()
{
    platform::onClicked(*this, id::create, [this] { OnOK(); });
    platform::onClicked(*this, id::exit, [this] { reject(); });
    platform::onClicked(*this, id::preview, [this] { onPreview(); });
    // The publishing dialogs: each opened with no owner for one modal use, result ignored.
    platform::onClicked(*this, id::promote, [this] {
        // Its report goes into the output folder, made again should it have gone since the start.
        OutputDir::makeFolder(outputFolder_);
        CPromoteDlg promote;
        promote.setWorkFolder(outputFolder_);
        promote.setSiteFolder(outputFolder_);
        promote.setNetwork(network_);
        promote.exec();
    });
    platform::onClicked(*this, id::upload, [this] {
        CUploadDlg upload;
        upload.setNetwork(network_);
        upload.exec();
    });
    platform::onClicked(*this, id::webHostAdvice, [this] { onWebHostAdvice(); });
    platform::onClicked(*this, id::saveProfile, [this] { onSaveProfile(); });
    platform::onClicked(*this, id::loadProfile, [this] { onLoadProfile(); });
    platform::onClicked(*this, id::next, [this] { onNext(); });
    platform::onClicked(*this, id::browse, [this] { onBrowse(); });
    for (const FontButton& button : kFontButtons)
        platform::onClicked(*this, button.id, [this, style = button.style] { pickFont(style); });
    for (const ColorButton& button : kColorButtons)
        platform::onClicked(*this, button.id, [this, color = button.color] { pickColor(color); });
    platform::onClicked(*this, id::templateList, [this] { pickStyle(id::templateList, &ButtonSet::templateChoice); });
    platform::onClicked(*this, id::buttonList, [this] { pickStyle(id::buttonList, &ButtonSet::buttonChoice); });
    platform::onClicked(*this, id::modernPages, [this] {
        profile_.modernPages = platform::isChecked(*this, id::modernPages);
        showStylePictures();
        showContrastNote();
    });
    platform::onClicked(*this, id::tabs,
                        [this] { showPage(platform::control<platform::TabControl>(*this, id::tabs)->currentIndex()); });
}

void CVelmoraDlg::copyTexts(SiteProfile& profile) const
{
    // Every text, the picture's path included: the Pictures box shows the path that is used,
    // whether Browse put it there or the user typed it.
    for (const TextBox& box : kTextBoxes)
        box.field.of(profile) = platform::controlText(self(), box.id);
}

void CVelmoraDlg::copyEdits(SiteProfile& profile) const
{
    copyTexts(profile);
    for (const FlagBox& box : kFlagBoxes)
        profile.*box.flag = platform::isChecked(self(), box.id);
}

void CVelmoraDlg::fillEdits()
{
    // A one-line box shows only the start of a longer text: say which, and that only that stays.
    std::string cut;
    for (const TextBox& box : kTextBoxes) {
        if (!platform::setControlText(*this, box.id, box.field.of(std::as_const(profile_))))
            cut += "\n" + boxPhrase(box.id) + ": " +
                   std::to_string(platform::fromCp1252(box.field.of(std::as_const(profile_))).size()) + " characters";
    }
    if (!cut.empty())
        platform::showMessage(this,
                              "These boxes hold at most " + std::to_string(kOneLineLimit) +
                                  " characters and show only the start of what was loaded; only what they "
                                  "show is kept:\n" +
                                  cut,
                              {}, platform::MessageIcon::Warning);
}

void CVelmoraDlg::OnOK()
{
    // Made again here: it may have gone since the start, or the home folder may not take it.
    // Without it nothing can be written, and one message says so.
    if (const int error = OutputDir::makeFolder(outputFolder_)) {
        platform::showMessage(this,
                              std::string(kNoFolderStart) +
                                  platform::toCp1252(QString::fromStdString(outputFolder_.string())) +
                                  std::string(kNoFolderMiddle) + std::strerror(error) + std::string(kNoFolderEnd),
                              {}, platform::MessageIcon::Warning);
        return;
    }
    copyEdits(profile_);
    const ProbeResult lookup = profile_.hostingCustomer ? findSecureServer() : ProbeResult{};
    SiteFolders folders;
    folders.outputFolder = outputFolder_;
    // A typed picture path that is not absolute names a picture in the output folder.
    folders.productPictureBase = outputFolder_;
    // Phone-ready pages come with a sitemap, robots.txt and the IndexNow key file.
    folders.searchFiles = profile_.modernPages;
    CreateReport report = CreateSite(profile_, lookup.secureHost, folders, pageStyle_);
    report.lookupWarning = lookup.warning();
    // Every page is complete on disk before the user hears the outcome.
    if (report.ok()) {
        CPitchDlg pitch(outputFolder_, report.searchNote);
        pitch.exec();
    } else {
        platform::showMessage(this, failureText(report), {}, platform::MessageIcon::Warning);
    }
}

ProbeResult CVelmoraDlg::findSecureServer()
{
    // The lookup waits on the network: off this thread, the window painting and taking no input
    // but a small window that says what is awaited and can cancel the wait. Its record, test.txt,
    // goes into the output folder.
    std::atomic<bool> cancelled{false};
    net::Settings network = network_;
    network.cancel = &cancelled;
    const std::string host(siteHost(profile_.siteUrl));
    const std::string awaited = std::string(kLookupWaitStart) + host + std::string(kLookupWaitEnd);
    ProbeResult lookup;
    platform::runBlockingWork([&] { lookup = probe(host, outputFolder_, network); },
                              {std::string(kLookupWaitTitle), awaited, [&cancelled] { cancelled = true; }});
    return lookup;
}

void CVelmoraDlg::showPage(int page)
{
    for (int p = 0; p < kPageCount; ++p) {
        for (const platform::ControlSpec& spec : wizardPage(p).controls)
            platform::control<QWidget>(*this, spec.id)->setVisible(p == page);
    }
    // Arrow keys on the focused strip keep the focus there, to go on switching.
    if (!platform::control<platform::TabControl>(*this, id::tabs)->keepsFocus())
        platform::control<QWidget>(*this, wizardPage(page).firstFocus)->setFocus(Qt::TabFocusReason);
}

void CVelmoraDlg::onNext()
{
    auto* tabs = platform::control<platform::TabControl>(*this, id::tabs);
    const int page = tabs->currentIndex();
    if (page >= kLastPage)
        return;
    // Selecting the tab here is not a tab click: the page switch does not run.
    tabs->selectQuietly(page + 1);
    for (const platform::ControlSpec& spec : wizardPage(page).controls) {
        if (spec.id != id::next)
            platform::control<QWidget>(*this, spec.id)->hide();
    }
    for (const platform::ControlSpec& spec : wizardPage(page + 1).controls)
        platform::control<QWidget>(*this, spec.id)->show();
    if (page + 1 == kLastPage)
        platform::control<QWidget>(*this, id::next)->hide();
}

void CVelmoraDlg::onPreview() { platform::openInBrowser(this, (outputFolder_ / "index.html").string()); }

void CVelmoraDlg::onWebHostAdvice()
{
    platform::showMessage(this, kWebHostAdvice);
    platform::openInBrowser(this, std::string(partnerHostPage));
}

void CVelmoraDlg::onSaveProfile()
{
    const auto file = platform::saveFileName(this, {std::string(kDataFiles), outputFolder_, true});
    if (!file)
        return;
    const platform::BusyCursor busy;
    // What is on screen is what is saved, as CREATE would use it.
    copyEdits(profile_);
    // A file that cannot be written throws "Cannot save FILE: reason", shown in a stop box;
    // the earlier file stays as it was.
    saveProfile(profile_, *file);
}

void CVelmoraDlg::onLoadProfile()
{
    const auto file = platform::openFileName(this, {std::string(kDataFiles), outputFolder_, false});
    if (!file)
        return;
    const platform::BusyCursor busy;
    // Read into a copy: a file that ends early throws the past-end error and changes nothing,
    // so the record and the boxes still agree and nothing typed is lost. A pipe or a device is
    // refused, with its reason in a stop box, before it is opened; any other file that cannot be
    // opened: nothing happens.
    SiteProfile loaded = profile_;
    try {
        loadProfile(loaded, *file);
    } catch (const ProfileNotAFile&) {
        throw;
    } catch (const ProfileOpenError&) {
        return;
    }
    profile_ = std::move(loaded);
    fillEdits();
}

void CVelmoraDlg::onBrowse()
{
    const auto file = platform::openFileName(this, {{}, outputFolder_, false});
    if (!file)
        return;
    profile_.picturePath = platform::toCp1252(QString::fromStdString(file->string()));
    platform::setControlText(*this, id::picturePath, profile_.picturePath);
}

void CVelmoraDlg::pickFont(TextStyle SiteProfile::*style)
{
    // The dialog opens at this section's face and colour, or at the last ones chosen for any
    // section, so that a look is easily kept or carried over.
    const TextStyle& current = profile_.*style;
    std::optional<platform::FontAnswer> start = lastFont_;
    if (!current.faceName.empty() || !current.textColor.empty())
        start = platform::FontAnswer{current.faceName, bgrOf(current.textColor)};
    if (const auto answer = platform::pickFontAndColor(this, start)) {
        profile_.*style = TextStyle{answer->faceName, ColorText::fromValue(answer->bgr)};
        lastFont_ = answer;
    }
    showContrastNote();
}

void CVelmoraDlg::pickColor(ColorText SiteProfile::*color)
{
    if (const auto answer = platform::pickColor(this))
        profile_.*color = ColorText::fromValue(*answer);
    showContrastNote();
}

void CVelmoraDlg::showContrastNote()
{
    platform::setControlText(*this, id::contrastNote, contrast::hardToReadLine(profile_));
}

void CVelmoraDlg::pickStyle(int listId, char ButtonSet::*member)
{
    // Runs on a mouse click only: moving the selection by keyboard picks nothing.
    auto* list = platform::control<platform::StyleList>(*this, listId);
    for (int row : list->selectedRows()) {
        const std::string text = platform::toCp1252(list->itemText(row));
        if (!text.empty()) {
            profile_.buttonSet.*member = text.front();
            // The choice stays marked after the list has lost the focus.
            list->setChosen(row);
        }
    }
    showContrastNote();
}

void CVelmoraDlg::keyPressEvent(QKeyEvent* event)
{
    // A multi-line box passes Esc on; there it must not throw away the window and its typing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        qobject_cast<QPlainTextEdit*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CVelmoraDlg::showAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CVelmoraDlg::saveLastSession() const
{
    // The texts as the boxes hold them now.
    SiteProfile session = profile_;
    copyTexts(session);
    keepLastSession(session, outputFolder_ / kLastSessionFile);
}

void CVelmoraDlg::endOnSignal()
{
    // As EXIT: keep the session and close. A modal dialog open over the window (its own event
    // loop) is ended too, so the program ends.
    done(QDialog::Rejected);
    if (QThread::currentThread()->loopLevel() > 1)
        QCoreApplication::exit(0);
}

void CVelmoraDlg::done(int result)
{
    // Ending never waits for or asks anything; a session that cannot be kept is not kept.
    try {
        saveLastSession();
    } catch (...) {
    }
    QDialog::done(result);
}

} // namespace velmora::ui
