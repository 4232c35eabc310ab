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

// A whole CREATE of the example, pictures included, into tmpfs: argument 0 writes the classic
// pages, 1 the phone-ready ones (its picture sized with libvips).
void BM_CreateExample(benchmark::State& state)
{
    velmora::SiteProfile profile;
    velmora::applyStateJson(profile, velmora::readWholeFile(kExample).bytes);
    profile.picturePath = (kExample.parent_path() / profile.picturePath).string();
    profile.modernPages = state.range(0) == 1;
    velmora::PageStyle pageStyle;
    velmora::SiteFolders folders;
    folders.outputFolder =
        fs::path("/dev/shm") / (profile.modernPages ? "velmora-bench-phone" : "velmora-bench-classic");
    fs::create_directories(folders.outputFolder);
    for (auto _ : state) {
        if (!velmora::CreateSite(profile, {}, folders, pageStyle).ok())
            state.SkipWithError("CREATE failed");
    }
    state.SetLabel(profile.modernPages ? "phone-ready" : "classic");
    fs::remove_all(folders.outputFolder);
}
BENCHMARK(BM_CreateExample)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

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
