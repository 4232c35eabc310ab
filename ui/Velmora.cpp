#include "ui/Velmora.h"

#include "platform/Application.h"
#include "ui/VelmoraDlg.h"

#include <ostream>

// The pictures are built into this static library: the linker keeps them only when called for.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace velmora::ui {

void loadPictures()
{
    static const bool loaded = (initPictureResources(), true);
    (void)loaded;
}

QIcon programIcon()
{
    loadPictures();
    QIcon icon;
    for (const char* size : {"16", "32", "48", "64", "128", "256"})
        icon.addFile(QStringLiteral(":/pictures/icon-") + QLatin1String(size));
    return icon;
}

namespace {

constexpr const char* kUsage =
    "usage: velmora [--help] [--version] [Qt options, such as -platform offscreen]\n"
    "\n"
    "Opens the Velmora wizard, in which you build a ready-made sales web site for one product\n"
    "into ~/VelmoraP, preview it, upload it by FTP and announce it.\n"
    "  --help, -h     print this and exit\n"
    "  --version      print the version and exit\n"
    "velmora-build(1) writes and publishes the same site without a window.\n";

constexpr const char* kNoGraphicalSession =
    "a graphical session is needed to open the wizard window, and none could be reached "
    "(velmora-build writes the site without one)";

// The desktop entry's name, by which docks and task switchers find the window's icon.
constexpr const char* kDesktopFileName = "org.velmora.Velmora";

// What must happen before Qt starts: a private runtime folder where the session has none, and
// a plain answer instead of an abort when there is no window system.
int& beforeQt(int& argc)
{
    platform::ensurePrivateRuntimeDir();
    platform::beginGraphicalStart("velmora", kNoGraphicalSession);
    return argc;
}

} // namespace

std::optional<int> answerCommandLine(const std::vector<std::string>& args, std::ostream& out)
{
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h")
            out << kUsage;
        else if (arg == "--version")
            out << "velmora " VELMORA_VERSION "\n";
        else
            continue;
        out.flush();
        return out ? 0 : 1;
    }
    return std::nullopt;
}

CVelmoraApp::CVelmoraApp(int& argc, char** argv) : application_(beforeQt(argc), argv)
{
    platform::endGraphicalStart();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QApplication::setWindowIcon(programIcon());
}

int CVelmoraApp::InitInstance()
{
    CVelmoraDlg dialog(profile_);
    dialog.exec();
    return 0;
}

} // namespace velmora::ui
