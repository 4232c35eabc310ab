#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one boundary where texts cross between widgets and the site record.
namespace velmora::platform {

// A record text (Windows-1252 bytes) to a widget text; CR LF becomes '\n', and a reference to a
// character beyond the code page (model/Cp1252.h) that character.
QString fromCp1252(std::string_view text);

// A widget text to a record text; each line break ('\n', or the paragraph and line separators
// of a text document) becomes CR LF, and a character the code page lacks its reference
// ("&#1055;"; one reference for a character written as a surrogate pair).
std::string toCp1252(const QString& text);

// Whether every character of `text` has a Windows-1252 byte, so toCp1252 writes no reference.
// For texts that go to a server as they are (an FTP user name, say), where a reference would be
// taken literally.
bool fitsCp1252(const QString& text);

} // namespace velmora::platform
