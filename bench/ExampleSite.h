#pragma once

// What the upload benchmarks share: the example site as CREATE writes it, and the bytes an
// upload of it sends.

#include "base/FileUtil.h"
#include "generator/CreateSite.h"
#include "model/StateJson.h"
#include "publish/UploadSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace velmora::bench {

inline void writeExampleSite(const std::filesystem::path& folder)
{
    const std::filesystem::path example =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "examples" / "harbor-lane" / "state.json";
    SiteProfile profile;
    applyStateJson(profile, readWholeFile(example).bytes);
    profile.picturePath = (example.parent_path() / profile.picturePath).string();
    CreateSteps steps;
    steps.outputFolder = folder;
    GeneratorState generator;
    CreateSite(profile, steps, generator);
}

// Reports the bytes of the upload list in `folder` per iteration.
inline void countUploadBytes(benchmark::State& state, const std::filesystem::path& folder)
{
    std::int64_t bytes = 0;
    for (const auto& entry : uploadList) {
        // The files of other designs and of the phone-ready pages are not in the folder.
        std::error_code absent;
        const auto size = std::filesystem::file_size(folder / entry.local, absent);
        if (!absent)
            bytes += static_cast<std::int64_t>(size);
    }
    state.SetBytesProcessed(bytes * state.iterations());
}

} // namespace velmora::bench
