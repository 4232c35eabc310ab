#pragma once

#include <QUrl>

#include <functional>
#include <string>

class QWidget;

namespace velmora::platform {

// Opens a file or an address in the user's default program. A text with a scheme
// ("http://...", "mailto:...") is an address, one starting "www." gets "http://", anything else
// is a local path. Returns false when no program could be started for it (no desktop launcher
// installed); whether the file exists is not checked.
bool shellOpen(const std::string& fileOrAddress);

// Opens as shellOpen does; when nothing opens it, a warning box over `owner` names the file or
// address to open in the browser by hand, so the user is never left without an answer.
void openInBrowser(QWidget* owner, const std::string& fileOrAddress);

// What shellOpen opens for a text (the file name's bytes as the system's).
QUrl shellUrl(const std::string& fileOrAddress);

// Test seam: while set, shellOpen hands its argument to the recorder, opens nothing and returns
// `opens` (false acts out a system without a launcher). An empty function restores opening.
void setShellOpenRecorder(std::function<void(const std::string&)> recorder, bool opens = true);

} // namespace velmora::platform
