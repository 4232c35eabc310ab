// CREATE of the example site from the wizard window, in process, beside the same CREATE run
// headlessly into the same folder: the difference is what the window adds (reading the boxes,
// the Congratulations dialog). Then long single lines in the real boxes: setting one, showing
// it, typing into it and reading it back.

#include "bench/ExampleSite.h"
#include "model/TextFields.h"
#include "platform/Application.h"
#include "platform/DialogBuilder.h"
#include "ui/MainTemplate.h"
#include "ui/VelmoraDlg.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using velmora::bench::exampleProfile;

// The home folder for a run: on the temporary folder's disk (0) or in memory on tmpfs (1),
// where the file system's share of the time is small.
fs::path benchHome(int onTmpfs)
{
    const fs::path base = onTmpfs && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / "velmora-window-bench";
    fs::create_directories(folder / "VelmoraP");
    setenv("HOME", folder.c_str(), 1);
    return folder;
}

void BM_CreateHeadless(benchmark::State& state)
{
    velmora::SiteProfile profile = exampleProfile();
    velmora::SiteFolders folders;
    folders.outputFolder = benchHome(static_cast<int>(state.range(0))) / "VelmoraP";
    velmora::PageStyle pageStyle;
    for (auto _ : state) {
        if (!velmora::CreateSite(profile, {}, folders, pageStyle).ok())
            state.SkipWithError("CREATE failed");
    }
}
BENCHMARK(BM_CreateHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A click on CREATE: the boxes are read, the site written and the Congratulations dialog shown
// and closed at once.
void BM_CreateFromWindow(benchmark::State& state)
{
    benchHome(static_cast<int>(state.range(0)));
    velmora::SiteProfile profile = exampleProfile();
    velmora::ui::CVelmoraDlg dialog(profile);
    for (const velmora::ui::TextBox& box : velmora::ui::kTextBoxes)
        velmora::platform::setControlText(dialog, box.id, box.field.of(std::as_const(profile)));
    dialog.show();
    auto* create = velmora::platform::control<QWidget>(dialog, velmora::ui::id::create);
    int shown = 0;
    for (auto _ : state) {
        QTimer::singleShot(0, [&shown] {
            if (auto* pitch = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                pitch->reject();
            }
        });
        QMetaObject::invokeMethod(create, "click");
    }
    if (shown != static_cast<int>(state.iterations()))
        state.SkipWithError("the Congratulations dialog did not come every time");
}
BENCHMARK(BM_CreateFromWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A single line of range(0) KiB without a space, as a paste or a profile brings it, set into
// the home page's Body box, shown, one key typed at its end, and read back as CREATE reads it.
void BM_LongLineInABox(benchmark::State& state)
{
    benchHome(1);
    velmora::SiteProfile profile;
    velmora::ui::CVelmoraDlg dialog(profile);
    dialog.show();
    const int box = 1008;
    dialog.findChild<QWidget*>(QString::number(box))->setVisible(true);
    const std::string line(static_cast<std::size_t>(state.range(0)) * 1024, 'x');
    std::size_t read = 0;
    for (auto _ : state) {
        velmora::platform::setControlText(dialog, box, line);
        QWidget* edit = dialog.findChild<QWidget*>(QString::number(box));
        edit->setFocus();
        QApplication::processEvents(); // painted
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(edit, &end);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        QApplication::sendEvent(edit, &key);
        QApplication::processEvents(); // painted again
        read = velmora::platform::controlText(dialog, box).size();
    }
    if (read != line.size() + 1)
        state.SkipWithError("the box did not give the line back");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_LongLineInABox)->Arg(1024)->Arg(5 * 1024)->Arg(60 * 1024)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    velmora::platform::ensurePrivateRuntimeDir();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
