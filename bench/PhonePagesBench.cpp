// The phone-ready pages beside the classic ones: CREATE of the example in both forms in the same
// run, and the sizing of a 12-megapixel phone photo on its own.

#include "base/FileUtil.h"
#include "generator/CreateSite.h"
#include "generator/ProductPicture.h"
#include "model/StateJson.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(VELMORA_SOURCE_DIR) / "examples" / "harbor-lane" / "state.json";

// The example's record and folders as the window uses them for a CREATE: argument 0 for the
// classic pages, 1 for the phone-ready ones (with the search files the window writes beside them).
struct ExampleCreate {
    velmora::SiteProfile profile;
    velmora::SiteFolders folders;
    velmora::PageStyle pageStyle;

    explicit ExampleCreate(const benchmark::State& state)
    {
        velmora::applyStateJson(profile, velmora::readWholeFile(kExample).bytes);
        profile.picturePath = (kExample.parent_path() / profile.picturePath).string();
        profile.modernPages = state.range(0) == 1;
        folders.searchFiles = profile.modernPages;
        folders.outputFolder =
            fs::path("/dev/shm") / (profile.modernPages ? "velmora-bench-phone" : "velmora-bench-classic");
        fs::create_directories(folders.outputFolder);
    }
    ~ExampleCreate() { fs::remove_all(folders.outputFolder); }
    ExampleCreate(const ExampleCreate&) = delete;
    ExampleCreate& operator=(const ExampleCreate&) = delete;

    void create(benchmark::State& state)
    {
        if (!velmora::CreateSite(profile, {}, folders, pageStyle).ok())
            state.SkipWithError("CREATE failed");
    }
    const char* label() const { return profile.modernPages ? "phone-ready" : "classic"; }
};

// CREATE of the example as a user repeats it in one session (pictures included, into tmpfs):
// the phone-ready pages keep the product picture sized by the CREATE before.
void BM_CreateExample(benchmark::State& state)
{
    ExampleCreate example(state);
    example.create(state); // the session's first CREATE
    for (auto _ : state)
        example.create(state);
    state.SetLabel(example.label());
}
BENCHMARK(BM_CreateExample)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The first CREATE into a folder (libvips already loaded): the phone-ready pages size the
// product picture with libvips. The folder is emptied between runs, outside the timing.
void BM_CreateExampleFirst(benchmark::State& state)
{
    ExampleCreate example(state);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(example.folders.outputFolder);
        fs::create_directories(example.folders.outputFolder);
        state.ResumeTiming();
        example.create(state);
    }
    state.SetLabel(example.label());
}
BENCHMARK(BM_CreateExampleFirst)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// A 4000 x 3000 JPEG (a phone's photo) sized for the home page.
void BM_SizeTwelveMegapixelPhoto(benchmark::State& state)
{
    const fs::path folder = "/dev/shm/velmora-bench-photo";
    fs::create_directories(folder);
    const fs::path photo = folder / "photo.jpg";
    if (VIPS_INIT("velmora-bench"))
        state.SkipWithError("libvips did not start");
    VipsImage* noise = nullptr;
    VipsImage* colour = nullptr;
    VipsImage* bytes = nullptr;
    // Fine grain over the whole frame: at quality 90 about the 3-5 MB of a phone's photo.
    vips_gaussnoise(&noise, 4000, 3000, "mean", 128.0, "sigma", 12.0, nullptr);
    VipsImage* bands[3] = {noise, noise, noise};
    vips_bandjoin(bands, &colour, 3, nullptr);
    vips_cast_uchar(colour, &bytes, nullptr);
    if (!bytes || vips_jpegsave(bytes, photo.c_str(), "Q", 90, nullptr))
        state.SkipWithError("the photo could not be made");
    for (VipsImage* image : {noise, colour, bytes}) {
        if (image)
            g_object_unref(image);
    }
    for (auto _ : state) {
        if (!velmora::sizeProductPicture(photo, folder).ok())
            state.SkipWithError("sizing failed");
    }
    state.counters["photo_kB"] = static_cast<double>(fs::file_size(photo)) / 1024.0;
    state.counters["copy_kB"] = static_cast<double>(fs::file_size(folder / "mainpic.jpg")) / 1024.0;
    fs::remove_all(folder);
}
// libvips decodes on worker threads: the CPU column counts every thread of the process.
BENCHMARK(BM_SizeTwelveMegapixelPhoto)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
