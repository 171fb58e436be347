#pragma once
// Compact dates: a date as the whole number year * 10000 + month * 100 + day (20160831 for
// 31 August 2016), and such a number as a readable text.
#include <QString>
#include <cstdint>

// The compact form of a date typed as text, read as the user's regional settings (the default
// QLocale) write dates. Every text the locale writes for a date in its short, long or narrow form,
// alone or with a time, reads back, in the locale's own digits, weekday names passed over; so does
// ISO 8601 ("2016-08-31", "2016-08-31T22:30:00", "2016-08-31 22:30"). Beyond those: day, month and
// year apart by "/", "-", ".", blanks or commas, in the order of the locale's short date format,
// which LC_TIME sets even under a C language (month, day, year only in the C locale's own settings,
// as the C library writes "08/31/16"); a year of more than two digits first puts month and day
// after it. The month may be a name, English or the locale's own, in any case; the day then comes
// before the year unless a longer year comes first ("31-Aug-16", "2016 Aug 31"). A number followed
// by its unit label (a word the locale's formats write after that part alone) is that part
// wherever it stands ("31日8月16年": 31 August 2016); two numbers of one unit are no date. A year of
// one or two digits means 1930 to 2029, of three or four digits itself (100 to 9999). A time (h:mm
// or h:mm:ss, 0 to 23, 0 to 12 beside AM or PM; never 24, ISO's "T24:00" included) may stand before
// or after the date. Every text FormatYMD writes reads back (a two-digit year for 1930 to 2029).
// 0 for an empty text; a text that is not a date (30 February, a sign before a number, an empty
// field as in "1//1//2000") raises error 13 (type mismatch).
int32_t DateToYMD(const QString& sDate);

// With bDashes: day "-" month "-" year (05-Aug-2016); without: month " " day ", " year
// (Aug 05, 2016). bLongMonth writes the month's whole name, bTwoDigitYear the year's last two
// digits. A month number outside 1 to 12 leaves the month empty. Anything but eight decimal digits
// (a negative number included) gives an empty text.
QString FormatYMD(int32_t lngDate, bool bLongMonth, bool bDashes, bool bTwoDigitYear);
