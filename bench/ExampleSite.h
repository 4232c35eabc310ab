#pragma once

// What the benchmarks share: the example site's record and its pages as CREATE writes them, and
// the bytes an upload of them sends.

#include "base/FileUtil.h"
#include "generator/CreateSite.h"
#include "model/StateJson.h"
#include "publish/UploadSite.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace velmora::bench {

inline const std::filesystem::path kExampleState =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "examples" / "harbor-lane" / "state.json";

// The example's record, its picture path made absolute.
inline SiteProfile exampleProfile()
{
    SiteProfile profile;
    applyStateJson(profile, readWholeFile(kExampleState).bytes);
    profile.picturePath = (kExampleState.parent_path() / profile.picturePath).string();
    return profile;
}

inline void writeExampleSite(const std::filesystem::path& folder)
{
    const SiteProfile profile = exampleProfile();
    SiteFolders folders;
    folders.outputFolder = folder;
    PageStyle pageStyle;
    CreateSite(profile, {}, folders, pageStyle);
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
