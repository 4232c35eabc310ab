#include "platform/Text.h"

#include "model/Cp1252.h"

#include <QList>

namespace velmora::platform {

QString fromCp1252(std::string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;  // the '\n' that follows stands for the pair
            continue;
        }
        const cp1252::Character c = cp1252::characterAt(text, i);
        if (QChar::requiresSurrogates(c.codePoint)) {
            result.append(QChar(QChar::highSurrogate(c.codePoint)));
            result.append(QChar(QChar::lowSurrogate(c.codePoint)));
        } else {
            result.append(QChar(static_cast<char16_t>(c.codePoint)));
        }
        i += c.length;
    }
    return result;
}

std::string toCp1252(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'\n' || codePoint == QChar::ParagraphSeparator
            || codePoint == QChar::LineSeparator) {
            result += "\r\n";
            continue;
        }
        cp1252::appendCharacter(result, codePoint);
    }
    return result;
}

} // namespace velmora::platform
