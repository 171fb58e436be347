#include "platform/Strings.h"

namespace vb {

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QByteArray prefixCharacters(const QByteArray& text, qsizetype characters, qsizetype bytes)
{
    // The cut falls on the last start of a character (the text's end counts as one) within both.
    qsizetype cut = 0;
    qsizetype counted = 0;
    for (qsizetype i = 0; i <= text.size() && i <= bytes; ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        cut = i;
        if (counted++ == characters)
            break;
    }
    return text.left(cut);
}

} // namespace vb
