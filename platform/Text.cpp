#include "platform/Text.h"

#include "model/Cp1252.h"

namespace velmora::platform {

QString fromCp1252(std::string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i; // the '\n' that follows stands for the pair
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
    // Code point by code point, without a copy of the whole text (it may be megabytes); a lone
    // surrogate is U+FFFD, as QString::toUcs4 has it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate()) {
            codePoint = QChar::ReplacementCharacter;
        }
        if (codePoint == U'\n' || codePoint == QChar::ParagraphSeparator || codePoint == QChar::LineSeparator) {
            result += "\r\n";
            continue;
        }
        cp1252::appendCharacter(result, codePoint);
    }
    return result;
}

bool fitsCp1252(const QString& text)
{
    for (const QChar c : text) {
        // A surrogate half belongs to a character beyond U+FFFF, which the code page never holds.
        if (c.isSurrogate() || !cp1252::fromUnicode(c.unicode()))
            return false;
    }
    return true;
}

} // namespace velmora::platform
