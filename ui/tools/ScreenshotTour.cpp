// velmora-screenshots FOLDER: walks through the wizard as a user would, filled with the
// example business, and saves a picture of every page and of each dialog into FOLDER.
// scripts/screenshots runs it under Xvfb.

#include "generator/SearchFiles.h"
#include "model/StateJson.h"
#include "net/HostKeys.h"
#include "net/NetSettings.h"
#include "platform/Application.h"
#include "platform/DialogBuilder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/TabControl.h"
#include "profile/ProfileFile.h"
#include "publish/UploadSite.h"
#include "ui/MainTemplate.h"
#include "ui/PitchDlg.h"
#include "ui/Velmora.h"
#include "ui/VelmoraDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace velmora;

namespace {

QString outFolder;

void save(QWidget& widget, const QString& name)
{
    QApplication::processEvents();
    const QString path = outFolder + "/" + name + ".png";
    if (!widget.window()->grab().save(path))
        std::fprintf(stderr, "velmora-screenshots: cannot save %s\n", qPrintable(path));
}

// Photographs the next modal dialog, then closes it with `close` (default: reject).
void shootNextModal(const QString& name, std::function<void(QDialog&)> close = {}, int tries = 300)
{
    QTimer::singleShot(50, [=] {
        // The small window of a network wait is modal too; shootWaitWindow takes it.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() == QLatin1String("wait")) {
            if (tries > 0)
                shootNextModal(name, close, tries - 1);
            return;
        }
        QTest::qWait(150);
        save(*dialog, name);
        if (close)
            close(*dialog);
        else
            dialog->reject();
    });
}

// Photographs the small window of a cancellable wait once it shows, then presses its Cancel.
void shootWaitWindow(const QString& name, int tries = 300)
{
    QTimer::singleShot(50, [=] {
        QWidget* wait = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("wait") && top->isVisible())
                wait = top;
        if (!wait) {
            if (tries > 0)
                shootWaitWindow(name, tries - 1);
            return;
        }
        QTest::qWait(150);
        save(*wait, name);
        if (auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("cancel")))
            cancel->click();
    });
}

// A loopback port that takes connections and never answers: a web site that keeps the user
// waiting. Closed by the system when the tour ends.
int silentPort()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0)
        return 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return 0;
    }
    return ntohs(address.sin_port);
}

// Loads the example business as a user would, through Load Profile; returns it.
SiteProfile fillFromExample(ui::CVelmoraDlg& dialog, const std::filesystem::path& state)
{
    std::ifstream in(state, std::ios::binary);
    std::ostringstream json;
    json << in.rdbuf();
    SiteProfile example;
    applyStateJson(example, json.str());
    // The product picture as a user keeps it, in their own pictures folder.
    const auto pictures = dialog.outputFolder().parent_path() / "Pictures";
    std::filesystem::create_directories(pictures);
    const auto picture = pictures / std::filesystem::path(example.picturePath).filename();
    std::filesystem::copy_file(state.parent_path() / example.picturePath, picture,
                               std::filesystem::copy_options::overwrite_existing);
    example.picturePath = picture.string();
    const auto profile = dialog.outputFolder() / "harbor-lane.dat";
    saveProfile(example, profile);
    platform::setNextFileAnswer(profile);
    QTest::mouseClick(platform::control<QWidget>(dialog, ui::id::loadProfile), Qt::LeftButton);
    return example;
}

// Clicks the item of a style list whose letter is `letter`, as a user picks a design.
void pickStyle(ui::CVelmoraDlg& dialog, int listId, char letter)
{
    auto* list = platform::control<QTreeWidget>(dialog, listId);
    QTreeWidgetItem* item = list->findItems(QString(QChar(letter)), Qt::MatchExactly).value(0);
    if (!item)
        return;
    list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

int main(int argc, char** argv)
{
    platform::ensurePrivateRuntimeDir();
    ui::CVelmoraApp app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-screenshots FOLDER EXAMPLE-STATE.json\n");
        return 2;
    }
    outFolder = QString::fromLocal8Bit(argv[1]);
    platform::setShellOpenRecorder([](const std::string&) {});

    // Every web site leads to a silent port here, so the secure-server lookup waits.
    net::Settings network;
    if (const int port = silentPort())
        network.addConnectTo(":80:127.0.0.1:" + std::to_string(port));
    ui::CVelmoraDlg dialog(app.profile(), network);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    // Without a window manager a shown window is not active until asked, and F1 needs that.
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog);
    QTest::qWait(200);
    const SiteProfile example = fillFromExample(dialog, argv[2]);

    auto* tabs = platform::control<platform::TabControl>(dialog, ui::id::tabs)->tabBar();
    // The example's design and buttons, chosen as a user would: the Styles page shows them marked.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    pickStyle(dialog, ui::id::templateList, example.buttonSet.templateChoice);
    pickStyle(dialog, ui::id::buttonList, example.buttonSet.buttonChoice);
    for (int page = 0; page < ui::kPageCount; ++page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        const std::string_view caption = ui::wizardPage(page).caption;
        save(dialog, QString("page-%1-%2")
                         .arg(page)
                         .arg(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())).toLower()));
    }
    // Phone-ready pages ticked: the design list shows the designs as phone-ready pages. Cleared
    // again, so the rest of the tour is as before.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTest::mouseClick(platform::control<QWidget>(dialog, ui::id::modernPages), Qt::LeftButton);
    save(dialog, "page-2-styles-phone-ready");
    QTest::mouseClick(platform::control<QWidget>(dialog, ui::id::modernPages), Qt::LeftButton);
    // Walked with Next, the button stays in its place over the pages: the FAQ page, the fullest.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    for (int page = 1; page <= 7; ++page)
        QTest::mouseClick(platform::control<QWidget>(dialog, ui::id::next), Qt::LeftButton);
    save(dialog, "page-7-faq-by-next");
    const auto showPage = [&](int page) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center()); };
    const auto click = [&](int id) { QTest::mouseClick(platform::control<QWidget>(dialog, id), Qt::LeftButton); };
    shootNextModal("dialog-about");
    QTest::keyClick(&dialog, Qt::Key_F1);
    showPage(3);
    shootNextModal("dialog-font-and-color");
    click(ui::id::homeBodyStyle);
    showPage(2);
    shootNextModal("dialog-color");
    click(ui::id::backgroundColor);
    shootNextModal("dialog-save-profile");
    click(ui::id::saveProfile);
    shootNextModal("dialog-promotion-links");
    click(ui::id::promote);
    shootNextModal("dialog-upload-gateway");
    click(ui::id::upload);
    // The question an SFTP server's unknown key raises, as the Upload Gateway asks it.
    shootNextModal("dialog-host-key-question");
    HostKeyTrust trust;
    trust.ask = [&dialog](const std::string& question) {
        return platform::showMessage(&dialog, question, kHostKeyQuestionCaption, platform::MessageIcon::Question,
                                     platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    };
    (void)judgeHostKey(HostKeyMatch::Unknown, "sftp.harborlanesoap.com", 22,
                       sha256Fingerprint("ssh-ed25519 harbor lane soap"), trust, "ED25519");
    shootNextModal("dialog-web-host-advice", [](QDialog& box) { box.accept(); });
    click(ui::id::webHostAdvice);
    shootNextModal("dialog-congratulations");
    click(ui::id::create);
    {
        // With the phone-ready pages, Congratulations also names the sitemap for Google.
        ui::CPitchDlg pitch(dialog.outputFolder(), searchFilesNote(example.siteUrl));
        pitch.show();
        (void)QTest::qWaitForWindowExposed(&pitch);
        save(pitch, "dialog-congratulations-search");
    }
    std::filesystem::remove(dialog.outputFolder() / "about.html");
    std::filesystem::create_directory(dialog.outputFolder() / "about.html");
    shootNextModal("dialog-create-warning", [](QDialog& box) { box.accept(); });
    click(ui::id::create);
    std::filesystem::remove(dialog.outputFolder() / "about.html");
    // A hosting customer's CREATE looks up the secure server: the wait, then its warning.
    showPage(9);
    platform::setChecked(dialog, ui::id::hostingCustomer, true);
    shootWaitWindow("wait-secure-server");
    shootNextModal("dialog-lookup-cancelled", [](QDialog& box) { box.accept(); });
    click(ui::id::create);
    return 0;
}
