/*
 * Turns a text into a URL and hands it to the desktop's launcher, and shows a warning box naming
 * the target when nothing opens it. The one mapping, urlOf, serves shellOpen, openInBrowser and
 * shellUrl alike, so what is opened, what is reported and what callers are told agree. While a
 * recorder is set, it takes the place of the launcher and its stored outcome is returned;
 * setShellOpenRecorder sets both together.
 */
#include "platform/Shell.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace velmora::platform {

namespace {

// What is said when no program opens a page; the file or address goes between the two.
constexpr std::string_view kNoLauncherStart = "No program could be started to open this in your web browser:\r\n\r\n";
constexpr std::string_view kNoLauncherEnd =
    "\r\n\r\nOpen it in your browser by hand. (With the xdg-utils package installed, Velmora opens it "
    "for you.)";

// Function-local statics hold the seam's state once per process and are created on first use.
std::function<void(const std::string&)>& recorder()
{
    static std::function<void(const std::string&)> record;
    return record;
}

bool& recordedOutcome()
{
    static bool opens = true;
    return opens;
}

QUrl urlOf(const std::string& fileOrAddress)
{
    const QString text = QFile::decodeName(QByteArray::fromStdString(fileOrAddress));
    // A scheme of two letters or more, so that a drive-like "c:" is not taken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch())
        return QUrl(text);
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text);
    // Anything else is a path, made absolute against the current folder, so "page.htm" opens as a
    // file URL under it.
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

} // namespace

QUrl shellUrl(const std::string& fileOrAddress) { return urlOf(fileOrAddress); }

bool shellOpen(const std::string& fileOrAddress)
{
    // While a recorder is set, the launcher is never called.
    if (recorder()) {
        recorder()(fileOrAddress);
        return recordedOutcome();
    }
    return QDesktopServices::openUrl(urlOf(fileOrAddress));
}

void openInBrowser(QWidget* owner, const std::string& fileOrAddress)
{
    if (shellOpen(fileOrAddress))
        return;
    const QUrl url = urlOf(fileOrAddress);
    // A local file is named by its path rather than its file URL, so the user can find it by hand.
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // The empty caption leaves showMessage to use the application's name.
    showMessage(owner, std::string(kNoLauncherStart) + toCp1252(shown) + std::string(kNoLauncherEnd), {},
                MessageIcon::Warning);
}

void setShellOpenRecorder(std::function<void(const std::string&)> record, bool opens)
{
    recorder() = std::move(record);
    recordedOutcome() = opens;
}

} // namespace velmora::platform
