#include "support/modDates.h"

#include "platform/VbError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct MonthName {
    const char* longName;
    const char* shortName;
};

constexpr MonthName Months[12] = {
    {"January", "Jan"}, {"February", "Feb"}, {"March", "Mar"},     {"April", "Apr"},
    {"May", "May"},     {"June", "Jun"},     {"July", "Jul"},      {"August", "Aug"},
    {"September", "Sep"}, {"October", "Oct"}, {"November", "Nov"}, {"December", "Dec"},
};

// The years a date may have.
constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

// ---- Reading a date text ----

// A two-digit year means one of these.
constexpr int FirstWindowYear = 1930;

// The locale's own formats, date alone and date with time: they read every word and separator
// that the locale itself writes.
struct LocaleFormat {
    QLocale::FormatType type;
    bool withTime;
};

constexpr LocaleFormat LocaleFormats[] = {
    {QLocale::ShortFormat, false}, {QLocale::LongFormat, false}, {QLocale::NarrowFormat, false},
    {QLocale::ShortFormat, true},  {QLocale::LongFormat, true},  {QLocale::NarrowFormat, true},
};

// The letters that stand for a field in a date or time format; any other character outside quotes
// is written as it stands.
bool IsFormatLetter(QChar c) { return QStringView(u"dMyhHmszaApPt").contains(c); }

// The format's fields and quoted text in order: each field a run of one letter ("yy"), each piece
// of literal text with its quotes taken away.
struct FormatPiece {
    QString text;
    bool literal;
};

std::vector<FormatPiece> FormatPieces(const QString& format)
{
    std::vector<FormatPiece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; '' is a quote.
            QString quoted;
            for (++i; i < format.size(); ++i) {
                if (format[i] != QLatin1Char('\''))
                    quoted += format[i];
                else if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\''))
                    quoted += format[++i];
                else
                    break;
            }
            ++i;
            pieces.push_back({quoted, true});
        } else {
            qsizetype run = i + 1;
            while (run < format.size() && format[run] == c)
                ++run;
            pieces.push_back({format.mid(i, run - i), !IsFormatLetter(c)});
            i = run;
        }
    }
    return pieces;
}

// True when the format writes the year with two digits.
bool HasTwoDigitYear(const QString& format)
{
    for (const FormatPiece& piece : FormatPieces(format)) {
        if (!piece.literal && piece.text == QStringLiteral("yy"))
            return true;
    }
    return false;
}

// Decimal digits of any script as ASCII digits ("٣١" as "31").
QString WithAsciiDigits(const QString& text)
{
    QString ascii;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            ascii += QLatin1Char(char('0' + QChar::digitValue(c)));
        else
            ascii += QString::fromUcs4(&c, 1);
    }
    return ascii;
}

// The date the text names as ISO 8601 or in one of the locale's formats ("2016-08-31",
// "2016-08-31T22:30:00", "2016-08-31 22:30"); an invalid date when none reads it. Qt reads the
// locale's digits but not all of them (those beyond 16 bits), so the text is read with ASCII digits
// too.
QDate ReadByLocaleFormats(const QString& text, const QLocale& locale)
{
    const QString ascii = WithAsciiDigits(text);
    const QDateTime iso = QDateTime::fromString(ascii, Qt::ISODate);
    if (iso.isValid()) {
        // Qt takes hour 24 ("2016-08-31T24:00") for the next day's start, which is not the text's
        // date; like any other hour past 23, it is no time here.
        if (QStringView(ascii).mid(11, 2) == u"24")
            return {};
        return iso.date();
    }
    QStringList spellings{text};
    if (ascii != text)
        spellings << ascii;
    for (const QString& spelling : spellings) {
        for (const LocaleFormat& f : LocaleFormats) {
            const QString format = f.withTime ? locale.dateTimeFormat(f.type) : locale.dateFormat(f.type);
            QDate date = f.withTime ? locale.toDateTime(spelling, format).date() : locale.toDate(spelling, format);
            if (!date.isValid())
                continue;
            // Qt puts a two-digit year in 1900 to 1999.
            if (HasTwoDigitYear(format) && date.year() < FirstWindowYear)
                date = date.addYears(100);
            return date;
        }
    }
    return {};
}

enum class Part : unsigned char { Day, Month, Year };
using PartOrder = std::array<Part, 3>;

constexpr PartOrder YearMonthDay = {Part::Year, Part::Month, Part::Day};
constexpr PartOrder MonthDayYear = {Part::Month, Part::Day, Part::Year};

// No part of a date or a time of day has more digits.
constexpr qsizetype MaxDigits = 4;

// Day, month and year in the order the locale's short date format puts them ("M/d/yy": month,
// day, year), whatever its language: LC_TIME may give a C language its own date format. Month,
// day, year where that format does not name all three, and where it is the C locale's own
// ("d MMM yyyy" names the month): the C library writes those dates month first ("08/31/16").
PartOrder OrderOf(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (locale.language() == QLocale::C && format == QLocale::c().dateFormat(QLocale::ShortFormat))
        return MonthDayYear;
    PartOrder order{};
    size_t found = 0;
    for (const FormatPiece& piece : FormatPieces(format)) {
        if (piece.literal)
            continue;
        Part part = Part::Day;
        if (piece.text.front() == QLatin1Char('M'))
            part = Part::Month;
        else if (piece.text.front() == QLatin1Char('y'))
            part = Part::Year;
        else if (piece.text.front() != QLatin1Char('d'))
            continue;
        const auto seen = order.begin() + static_cast<std::ptrdiff_t>(found);
        if (std::find(order.begin(), seen, part) == seen)
            order[found++] = part;
        if (found == order.size())
            return order;
    }
    return MonthDayYear;
}

// Separators between the parts of a date besides blanks: the usual ones and the commas of the
// scripts whose locales write one in a date ("٣١ أغسطس، ٢٠١٦").
constexpr char16_t PunctuationSeparators[] = {u'/', u'-', u'.', u',', u'\u060C', u'\u1363', u'\u2E41'};

bool IsPunctuationSeparator(char32_t c)
{
    return std::find(std::begin(PunctuationSeparators), std::end(PunctuationSeparators), c) !=
           std::end(PunctuationSeparators);
}

bool IsSeparator(char32_t c) { return QChar::isSpace(c) || IsPunctuationSeparator(c); }

// Direction marks and joiners: written among the parts of a date, they are no part of it.
bool IsFormatMark(char32_t c) { return QChar::category(c) == QChar::Other_Format; }

bool IsDigit(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }

bool IsWordCharacter(char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); }

// A text by its characters, compared in any case: case folded, without format marks.
using Folded = std::vector<char32_t>;

Folded Fold(const QString& text)
{
    Folded folded;
    folded.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!IsFormatMark(c))
            folded.push_back(QChar::toCaseFolded(c));
    }
    return folded;
}

// True for a text that no reading makes a date of: a sign before a number ("-1/1/2000",
// "+5/1/2000"), or an empty field: a separator first, or two with only blanks between
// ("1//1//2000", ",1,,1,,2000"). A point right after a word or a number, and before no other
// point, is the word's abbreviation point or the number's ordinal point ("Aug., 31", "31., szerda").
bool HasSignOrEmptyField(const Folded& points)
{
    bool fieldStarts = true;   // nothing but blanks since the last separator or the start
    bool separatorSeen = true; // a separator, or the start, before that
    bool afterField = false;   // right after a letter or a digit
    for (size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        const bool beforeDigit = i + 1 < points.size() && IsDigit(points[i + 1]);
        if ((c == u'-' || c == u'+' || c == u'\u2212') && fieldStarts && beforeDigit)
            return true;
        const bool fieldPoint = c == u'.' && afterField && !(i + 1 < points.size() && points[i + 1] == u'.');
        if (QChar::isSpace(c)) {
            fieldStarts = true;
        } else if (IsPunctuationSeparator(c) && !fieldPoint) {
            if (separatorSeen)
                return true;
            separatorSeen = fieldStarts = true;
        } else {
            separatorSeen = fieldStarts = false;
        }
        afterField = IsWordCharacter(c) || IsDigit(c);
    }
    return false;
}

struct Token {
    enum Kind { Number, Month, HalfDay, Colon, Filler } kind = Number;
    int value = 0; // a number's value, a month's number, 1 for the afternoon
    qsizetype digits = 0;
    bool joinedByTimeSeparator = false; // a number that the locale's time separator ties to the next
    std::optional<Part> label;          // the part a number's unit label after it names ("31日": the day)
};

// A word a date may hold: a month's name, a half of the day, or one passed over (a weekday, a word
// of the locale's formats such as "г." or "de"), which may be a unit label.
struct Word {
    Folded text;
    Token::Kind kind;
    int value;
    std::optional<Part> label;
};

// The part of a date a format's field writes as a number: "d" or "dd" the day, "M" or "MM" the
// month, any "y" the year; none for a name ("MMM", "dddd"), a part of the time, or literal text.
std::optional<Part> NumberPart(const FormatPiece& piece)
{
    if (piece.literal)
        return std::nullopt;
    const QChar letter = piece.text.front();
    if (letter == QLatin1Char('y'))
        return Part::Year;
    if (piece.text.size() > 2)
        return std::nullopt;
    if (letter == QLatin1Char('d'))
        return Part::Day;
    if (letter == QLatin1Char('M'))
        return Part::Month;
    return std::nullopt;
}

// Orders words by their first character, for looking up the words that start with one.
struct FirstCharacter {
    bool operator()(const Word& w, char32_t c) const { return w.text.front() < c; }
    bool operator()(char32_t c, const Word& w) const { return c < w.text.front(); }
};

// What reading a date in a locale needs to know of it.
struct Reading {
    explicit Reading(const QLocale& user);

    const QLocale locale;
    std::vector<Word> words; // by their first character, and the longest first among those
    char32_t timeSeparator = U':';
    PartOrder order;

private:
    // A word the locale's formats write after a field, with the part that field writes as a number;
    // none once the word follows anything else too (a name, a time, another part).
    struct Label {
        Folded text;
        std::optional<Part> part;
    };
    std::vector<Label> labels;

    void Add(const QString& word, Token::Kind kind, int value = 0);
    void NoteLabel(const std::vector<FormatPiece>& pieces, size_t field);
};

// Words stand for themselves without the points and commas around them ("Aug." is "Aug"); none
// when nothing else is left, or a digit is.
Folded WordOf(const QString& word)
{
    Folded text = Fold(word);
    while (!text.empty() && IsSeparator(text.back()))
        text.pop_back();
    while (!text.empty() && IsSeparator(text.front()))
        text.erase(text.begin());
    if (std::any_of(text.begin(), text.end(), IsDigit))
        text.clear();
    return text;
}

void Reading::NoteLabel(const std::vector<FormatPiece>& pieces, size_t field)
{
    // The first word of the literal text after the field, up to the next field; most fields have
    // none with a letter in it (only a separator or a blank), so that is looked at first.
    const auto firstWord = [&](auto&& take) {
        bool started = false;
        for (size_t k = field + 1; k < pieces.size() && pieces[k].literal; ++k) {
            for (const QChar c : pieces[k].text) {
                if (c.isSpace() && started)
                    return;
                started = started || !c.isSpace();
                if (started)
                    take(c);
            }
        }
    };
    bool letter = false;
    firstWord([&](QChar c) { letter = letter || c.isLetter(); });
    if (!letter)
        return;
    QString word;
    firstWord([&](QChar c) { word += c; });
    Folded text = WordOf(word);
    if (text.empty())
        return;
    const std::optional<Part> part = NumberPart(pieces[field]);
    const auto known = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.text == text; });
    if (known == labels.end())
        labels.push_back({std::move(text), part});
    else if (known->part != part)
        known->part.reset();
}

void Reading::Add(const QString& word, Token::Kind kind, int value)
{
    Folded text = WordOf(word);
    if (!text.empty())
        words.push_back({std::move(text), kind, value, std::nullopt});
}

Reading::Reading(const QLocale& user) : locale(user), order(OrderOf(user))
{
    for (int m = 1; m <= 12; ++m) {
        Add(QLatin1String(Months[m - 1].longName), Token::Month, m);
        Add(QLatin1String(Months[m - 1].shortName), Token::Month, m);
        for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            Add(locale.monthName(m, type), Token::Month, m);
            Add(locale.standaloneMonthName(m, type), Token::Month, m);
        }
    }
    for (int d = 1; d <= 7; ++d) {
        for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            Add(locale.dayName(d, type), Token::Filler);
            Add(locale.standaloneDayName(d, type), Token::Filler);
        }
    }
    Add(QStringLiteral("AM"), Token::HalfDay, 0);
    Add(QStringLiteral("PM"), Token::HalfDay, 1);
    Add(locale.amText(), Token::HalfDay, 0);
    Add(locale.pmText(), Token::HalfDay, 1);
    for (const LocaleFormat& f : LocaleFormats) {
        const QString format = f.withTime ? locale.dateTimeFormat(f.type) : locale.dateFormat(f.type);
        const std::vector<FormatPiece> pieces = FormatPieces(format);
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (!pieces[k].literal) {
                NoteLabel(pieces, k);
                continue;
            }
            for (const QString& word : pieces[k].text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                Add(word, Token::Filler);
        }
    }
    // A word passed over that follows only one part's number is that part's unit label ("年").
    for (Word& word : words) {
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.text == word.text; });
        if (word.kind == Token::Filler && label != labels.end())
            word.label = label->part;
    }
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        return a.text.front() != b.text.front() ? a.text.front() < b.text.front() : a.text.size() > b.text.size();
    });

    // The one character between the hour and the minutes ("H.mm": a point), when it is not a colon.
    const std::vector<FormatPiece> time = FormatPieces(locale.timeFormat(QLocale::ShortFormat));
    for (size_t k = 0; k + 2 < time.size(); ++k) {
        const QString& hour = time[k].text;
        if (!time[k].literal && (hour.front() == QLatin1Char('h') || hour.front() == QLatin1Char('H')) &&
            time[k + 1].literal && time[k + 1].text.size() == 1 && !time[k + 1].text.front().isSpace() &&
            !time[k + 2].literal && time[k + 2].text.front() == QLatin1Char('m'))
            timeSeparator = time[k + 1].text.front().unicode();
    }
}

// The reading of the user's locale, made again when the locale changes.
const Reading& ReadingFor(const QLocale& user)
{
    thread_local std::unique_ptr<Reading> reading;
    if (!reading || reading->locale != user)
        reading = std::make_unique<Reading>(user);
    return *reading;
}

// The text's numbers, words and colons, the separators between them dropped; false when it holds
// anything else, or a number longer than any part of a date.
bool Split(const Folded& text, const Reading& reading, std::vector<Token>& tokens)
{
    bool afterNumber = false; // only blanks since the last number
    for (size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        const bool labelMayFollow = std::exchange(afterNumber, false);
        if (c == U':') {
            tokens.push_back({Token::Colon, 0, 0, false, std::nullopt});
            ++i;
        } else if (IsDigit(c)) {
            const size_t start = i;
            int value = 0;
            for (; i < text.size() && IsDigit(text[i]); ++i) {
                if (i - start < size_t(MaxDigits)) // beyond, the number is refused below
                    value = value * 10 + QChar::digitValue(text[i]);
            }
            if (i - start > size_t(MaxDigits))
                return false;
            const bool joined = reading.timeSeparator != U':' && i + 1 < text.size() &&
                                text[i] == reading.timeSeparator && IsDigit(text[i + 1]);
            tokens.push_back({Token::Number, value, qsizetype(i - start), joined, std::nullopt});
            afterNumber = true;
        } else if (IsSeparator(c)) {
            afterNumber = labelMayFollow && QChar::isSpace(c);
            ++i;
        } else {
            // The longest word that starts here.
            const auto [from, to] = std::equal_range(reading.words.begin(), reading.words.end(), c, FirstCharacter());
            const auto known = std::find_if(from, to, [&](const Word& w) {
                return w.text.size() <= text.size() - i && std::equal(w.text.begin(), w.text.end(), text.begin() + i);
            });
            if (known == to)
                return false;
            if (known->kind != Token::Filler)
                tokens.push_back({known->kind, known->value, 0, false, std::nullopt});
            else if (labelMayFollow && known->label)
                tokens.back().label = known->label;
            i += known->text.size();
        }
    }
    return true;
}

// Passes over a time of day from tokens[i] on: h:mm or h:mm:ss (or with the locale's own time
// separator after a half of the day: "PM 10.30"), the hour 0 to 23, or 0 to 12 beside AM or PM,
// before or after it; i ends past it. False when it is no time of day.
bool SkipTime(const std::vector<Token>& tokens, size_t& i)
{
    const bool halfDayBefore = tokens[i].kind == Token::HalfDay;
    if (halfDayBefore)
        ++i;
    if (i >= tokens.size() || tokens[i].kind != Token::Number)
        return false;
    const Token& hour = tokens[i];
    if (hour.digits > 2)
        return false;
    ++i;
    const size_t afterHour = i;
    // Minutes, then seconds, each after a colon (or, after a half of the day, the time separator).
    bool joined = halfDayBefore && hour.joinedByTimeSeparator;
    for (int part = 0; part < 2 && i < tokens.size(); ++part) {
        if (tokens[i].kind == Token::Colon)
            ++i;
        else if (!joined)
            break;
        if (i >= tokens.size())
            return false;
        const Token& t = tokens[i];
        if (t.kind != Token::Number || t.digits != 2 || t.value > 59)
            return false;
        joined = halfDayBefore && t.joinedByTimeSeparator;
        ++i;
    }
    if (i == afterHour)
        return false; // an hour alone
    if (!halfDayBefore && i < tokens.size() && tokens[i].kind == Token::HalfDay) {
        ++i;
        return hour.value <= 12;
    }
    return hour.value <= (halfDayBefore ? 12 : 23);
}

// The part each number stands for: the one its unit label names, else the next of `order` that no
// label names. None when two labels name one part, or a label a part that `order` does not hold (a
// month's number beside its name).
std::optional<PartOrder> PartsOf(const std::vector<Token>& numbers, const PartOrder& order)
{
    const auto orderEnd = order.begin() + static_cast<std::ptrdiff_t>(numbers.size());
    if (std::none_of(numbers.begin(), numbers.end(), [](const Token& n) { return n.label.has_value(); }))
        return order;
    std::array<bool, 3> labelled{};
    for (const Token& n : numbers) {
        if (!n.label)
            continue;
        bool& taken = labelled[size_t(*n.label)];
        if (taken || std::find(order.begin(), orderEnd, *n.label) == orderEnd)
            return std::nullopt;
        taken = true;
    }
    PartOrder parts{};
    auto next = order.begin();
    for (size_t k = 0; k < numbers.size(); ++k) {
        if (numbers[k].label) {
            parts[k] = *numbers[k].label;
            continue;
        }
        while (labelled[size_t(*next)])
            ++next;
        parts[k] = *next++;
    }
    return parts;
}

// A year as written: one or two digits mean 1930 to 2029, more are the year itself.
int FullYear(const Token& year)
{
    if (year.digits > 2)
        return year.value;
    return year.value < FirstWindowYear % 100 ? 2000 + year.value : 1900 + year.value;
}

// The date a text names: three numbers, day, month and year in the locale's order (or year, month,
// day when the first has more than two digits), or a month name and two numbers, the day before
// the year (unless the first has more than two digits); a number's unit label puts it in its part
// first. A time of day may stand before or after them, weekdays and the words of the locale's
// formats anywhere. An invalid date for anything else.
QDate ReadDate(const Folded& text, const Reading& reading)
{
    std::vector<Token> tokens;
    if (!Split(text, reading, tokens))
        return {};
    std::vector<Token> numbers;
    int month = 0;
    bool timeSeen = false;
    for (size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        const bool next = i + 1 < tokens.size();
        const bool timeStarts = (t.kind == Token::Number && next && tokens[i + 1].kind == Token::Colon) ||
                                (t.kind == Token::HalfDay && next && tokens[i + 1].kind == Token::Number);
        if (timeStarts) {
            if (timeSeen || !SkipTime(tokens, i))
                return {};
            timeSeen = true;
        } else if (t.kind == Token::Number) {
            numbers.push_back(t);
            ++i;
        } else if (t.kind == Token::Month && month == 0) {
            month = t.value;
            ++i;
        } else {
            return {};
        }
    }

    // A time written with the locale's own separator ("22.30", "Kl. 12.00") after the date: the
    // last two or three numbers, tied by that separator, when there are more than the date needs.
    const size_t needed = month > 0 ? 2 : 3;
    if (!timeSeen && numbers.size() > needed) {
        size_t first = numbers.size() - 1;
        while (first > 0 && numbers[first - 1].joinedByTimeSeparator)
            --first;
        const size_t parts = numbers.size() - first;
        if (first != needed || parts < 2 || parts > 3 || numbers[first].digits > 2 || numbers[first].value > 23)
            return {};
        for (size_t k = first + 1; k < numbers.size(); ++k) {
            if (numbers[k].digits != 2 || numbers[k].value > 59)
                return {};
        }
        numbers.resize(first);
    }

    // The parts the numbers stand for, in order, unless their labels say otherwise; beside a month's
    // name, the day and the year (the month last, for no number).
    if (numbers.size() != (month > 0 ? 2u : 3u))
        return {};
    const bool yearFirst = numbers[0].digits > 2;
    PartOrder order = yearFirst ? YearMonthDay : reading.order;
    if (month > 0)
        order = yearFirst ? PartOrder{Part::Year, Part::Day, Part::Month} : PartOrder{Part::Day, Part::Year, Part::Month};
    const std::optional<PartOrder> parts = PartsOf(numbers, order);
    if (!parts)
        return {};
    Token day;
    Token year;
    Token monthNumber;
    for (size_t k = 0; k < numbers.size(); ++k) {
        switch ((*parts)[k]) {
        case Part::Day: day = numbers[k]; break;
        case Part::Month: monthNumber = numbers[k]; break;
        case Part::Year: year = numbers[k]; break;
        }
    }
    if (month == 0) {
        if (monthNumber.digits > 2)
            return {};
        month = monthNumber.value;
    }
    if (day.digits > 2)
        return {};
    const int y = FullYear(year);
    return QDate::isValid(y, month, day.value) ? QDate(y, month, day.value) : QDate();
}

} // namespace

int32_t DateToYMD(const QString& sDate)
{
    if (sDate.isEmpty())
        return 0;
    const QLocale user;
    const QString text = sDate.trimmed();
    const Folded folded = Fold(text);
    if (HasSignOrEmptyField(folded))
        vb::Raise(vb::errTypeMismatch);
    // The project's own reading first: it is quick, and where it reads a text it reads it as the
    // locale's formats do. They read the rest ("2016-08-31T22:30:00", a time zone's name).
    QDate date = ReadDate(folded, ReadingFor(user));
    if (!date.isValid())
        date = ReadByLocaleFormats(text, user);
    if (!date.isValid() || date.year() < MinYear || date.year() > MaxYear)
        vb::Raise(vb::errTypeMismatch);
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QString FormatYMD(int32_t lngDate, bool bLongMonth, bool bDashes, bool bTwoDigitYear)
{
    const QString digits = QString::number(lngDate);
    if (lngDate < 0 || digits.size() != 8)
        return {};
    const QString year = bTwoDigitYear ? digits.mid(2, 2) : digits.left(4);
    const int month = digits.mid(4, 2).toInt();
    QString monthText;
    if (month >= 1 && month <= 12)
        monthText = QString::fromLatin1(bLongMonth ? Months[month - 1].longName : Months[month - 1].shortName);
    const QString day = digits.right(2);
    if (bDashes)
        return day + QLatin1Char('-') + monthText + QLatin1Char('-') + year;
    return monthText + QLatin1Char(' ') + day + QStringLiteral(", ") + year;
}
