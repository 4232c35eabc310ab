/*
 * Keeps the IndexNow key of an output folder in a small record file. readIndexNowKey reads the
 * record, strips the line break and checks the form. keepIndexNowKey returns that result unless
 * the record is absent; in that case it makes a key from getrandom and writes it through a
 * ReplacementFile with synced durability. Problems come back as text in KeyReading rather than as
 * exceptions, and an empty key with an empty problem means the folder has no record.
 */
#include "model/SearchEngines.h"

#include "base/AtomicReplace.h"
#include "base/CharClass.h"
#include "base/FileUtil.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace velmora::search {
namespace {

constexpr std::size_t kKeyLength = 32;

bool isLowerHex(char c) { return chars::isDigit(c) || (c >= 'a' && c <= 'f'); }

// 16 bytes from the kernel's random source, as 32 hexadecimal characters; empty and the errno
// when the source fails.
std::string randomKey(int& error)
{
    // 16 random bytes, two hexadecimal characters each, give the 32 characters of kKeyLength.
    std::array<unsigned char, kKeyLength / 2> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked for, so the loop fills the rest. An
        // interrupted call is retried; any other failure ends with the errno.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    // Lower-case digits, so every key made here passes isIndexNowKey.
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bytes) {
        key += hex[byte >> 4];
        key += hex[byte & 0x0F];
    }
    return key;
}

} // namespace

bool isIndexNowKey(std::string_view text)
{
    return text.size() == kKeyLength && std::all_of(text.begin(), text.end(), isLowerHex);
}

std::string keyFileName(std::string_view key) { return std::string(key) + ".txt"; }

KeyReading readIndexNowKey(const std::filesystem::path& folder)
{
    const std::filesystem::path record = folder / kKeyRecord;
    std::error_code error;
    // A failure to check the record's existence is taken as no record.
    if (!std::filesystem::exists(record, error))
        return {};
    // The record is the key and at most a line break; anything longer is not one.
    const FileContent content = readWholeFile(record, 256);
    if (!content.ok())
        return {{}, record.string() + ": " + content.reason()};
    std::string_view key = content.bytes;
    // Drops any trailing CR and LF, so a record ending in CR LF still reads.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.remove_suffix(1);
    if (!isIndexNowKey(key))
        return {{},
                record.string() + " does not hold an IndexNow key (32 hexadecimal characters); remove it to have "
                                  "a new key made"};
    return {std::string(key), {}};
}

KeyReading keepIndexNowKey(const std::filesystem::path& folder)
{
    KeyReading kept = readIndexNowKey(folder);
    // A new key is made only when there is neither a key nor a problem; a damaged record is
    // reported and left untouched.
    if (!kept.key.empty() || !kept.problem.empty())
        return kept;
    int error = 0;
    std::string key = randomKey(error);
    if (key.empty())
        return {{}, std::string("no IndexNow key could be made: ") + std::strerror(error)};
    ReplacementFile record(folder / kKeyRecord, ReplacementFile::Durability::Synced);
    // The trailing line break matches what readIndexNowKey strips.
    record.write(key + "\n");
    // commit reports failure as a nonzero errno value, which is passed to strerror.
    if (const int failed = record.commit())
        return {{}, (folder / kKeyRecord).string() + ": the IndexNow key could not be kept: " + std::strerror(failed)};
    return {std::move(key), {}};
}

std::string searchConsoleAdvice(std::string_view sitemapAddress)
{
    return "Google: in Search Console (https://search.google.com/search-console), open Sitemaps and add " +
           std::string(sitemapAddress);
}

} // namespace velmora::search
