#pragma once
// The language's text functions that the program relies on.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <limits>

namespace vb {

// Carriage return and line feed: the line break of the program's texts.
inline constexpr QLatin1StringView vbCrLf{"\r\n"};

// Leading and trailing blanks off, and nothing else: tabs and line breaks at either end stay.
QString Trim(const QString& text);

// The start of UTF-8 text with at most `characters` characters and at most `bytes` bytes, cut only
// between characters: a character's continuation bytes stay with it.
QByteArray prefixCharacters(const QByteArray& text, qsizetype characters,
                            qsizetype bytes = std::numeric_limits<qsizetype>::max());

} // namespace vb
