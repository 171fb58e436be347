// Compact dates and day counts.
#include "support/modDateTime.h"
#include "support/modDates.h"

#include "TestSupport.h"
#include "platform/VbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Each case gives an eight-digit yyyymmdd integer, three flags and the text expected. The cases
// show what the flags do. The first flag chooses the full month name over three letters, though
// May is the same either way. The second flag writes day-month-year with dashes instead of "Month
// day, year". The third keeps only the last two digits of the year. For example, 20160805 with the
// last two flags set gives "05-August-16".
TEST(FormatYMD, WritesTheDateByItsFlags)
{
    // One row of the table: the date as an integer, the three flags in the order FormatYMD takes
    // them, and the exact text expected, where a null QString means nothing is written.
    struct Case {
        int32_t date;
        bool longMonth, dashes, twoDigitYear;
        QString text;
    } cases[] = {
        {20160805, true, false, false, QStringLiteral("August 05, 2016")},
        {20160805, true, true, true, QStringLiteral("05-August-16")},
        {20160805, false, true, false, QStringLiteral("05-Aug-2016")},
        {20160805, false, false, true, QStringLiteral("Aug 05, 16")},
        {20160512, true, false, false, QStringLiteral("May 12, 2016")},
        {20160512, false, false, false, QStringLiteral("May 12, 2016")},
        {20160912, true, true, false, QStringLiteral("12-September-2016")},
        {20161231, false, true, false, QStringLiteral("31-Dec-2016")},
        // A month outside the year leaves the month out.
        {20161305, false, true, false, QStringLiteral("05--2016")},
        // Anything but eight digits gives nothing.
        {2016085, false, true, false, QString()},
        {-2016085, false, true, false, QString()},
        {-20160805, true, false, false, QString()},
        {0, false, false, false, QString()},
        {201608051, false, false, false, QString()},
    };
    // The date is streamed after each check so that a failing row can be told apart from the
    // others that share a text.
    for (const Case& c : cases)
        EXPECT_EQ(FormatYMD(c.date, c.longMonth, c.dashes, c.twoDigitYear), c.text) << c.date;
}

// Makes name the user's locale while it lives.
class UserLocale {
public:
    // The member saved is default-constructed before this body runs, so it holds the default
    // locale from before setDefault. Only that earlier default is restored by the destructor.
    explicit UserLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Builds the locale from a Latin-1 name such as "de_DE" or "C", then delegates, so saved is
    // captured once, in the delegated constructor.
    explicit UserLocale(const char* name) : UserLocale(QLocale(QString::fromLatin1(name))) {}
    // Restores the default that was in force at construction, so guards nested in inner scopes
    // unwind in reverse order.
    ~UserLocale() { QLocale::setDefault(saved); }
    // Copying is deleted so that only one object restores a given saved locale.
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

private:
    // The default locale at construction time, const because it is only read back in the
    // destructor.
    const QLocale saved;
};

// What DateToYMD gives, or the number of the error it raises as a negative number.
int32_t ReadOrError(const QString& text)
{
    // A date that reads gives a positive yyyymmdd. A refusal gives minus the error number, so one
    // integer compares against the table's expected value, e.g. error 13 becomes -13.
    try {
        return DateToYMD(text);
    } catch (const vb::VbError& e) {
        return -e.Number;
    }
}

// Error 13 as ReadOrError reports it, the only refusal the tables expect.
constexpr int32_t Refused = -13;

// An empty string reads as 0 without raising an error, while a single blank is refused with error
// 13.
TEST(DateToYMD, ReadsDatesAsTheUserWritesThem)
{
    EXPECT_EQ(DateToYMD(QString()), 0);
    const QDate day(2016, 8, 31);
    {
        // Built after no guard is active, so this reads in whatever default locale the test
        // process starts with.
        const QLocale user;
        for (const QString& text : {QStringLiteral("31 August 2016"), QStringLiteral("August 31, 2016"),
                                    QStringLiteral("2016-08-31"), user.toString(day, QLocale::ShortFormat),
                                    user.toString(day, QLocale::LongFormat)})
            EXPECT_EQ(DateToYMD(text), 20160831) << text.toStdString();
    }
    // The date forms each locale writes itself.
    for (const char* name : {"en_US", "de_DE", "en_GB", "fr_FR", "es_ES", "sv_SE", "nl_NL", "ru_RU", "fi_FI", "hu_HU",
                             "ja_JP", "zh_CN", "ko_KR"}) {
        // The guard lives for one pass of the loop, so each locale is restored before the next one
        // is set.
        UserLocale setting(name);
        const QLocale user;
        // All three lengths of date format the locale writes must read back as 31 August 2016.
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
            const QString text = user.toString(day, type);
            EXPECT_EQ(ReadOrError(text), 20160831) << name << " " << text.toStdString();
        }
    }
    // And with the time after the date, as h:mm and AM or PM, or as H:mm.
    for (const char* name : {"en_US", "de_DE", "en_GB", "fr_FR", "es_ES", "sv_SE", "ja_JP", "zh_CN"}) {
        UserLocale setting(name);
        // Short date-time format for 22:30, so the text carries each locale's own clock style
        // after the date, with AM/PM or 24-hour time.
        const QString text = QLocale().toString(QDateTime(day, QTime(22, 30)), QLocale::ShortFormat);
        EXPECT_EQ(ReadOrError(text), 20160831) << name << " " << text.toStdString();
    }
    // Year 1000 is the lowest year with four digits, and it packs to 10000101.
    EXPECT_EQ(DateToYMD(QStringLiteral("1 January 1000")), 10000101);
    // Text that is not a date, an impossible day and a lone blank must each raise error 13. A call
    // that returns is recorded as a failure with the text.
    for (const QString& text : {QStringLiteral("not a date"), QStringLiteral("31 February 2016"), QStringLiteral(" ")}) {
        try {
            DateToYMD(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.Number, 13);
        }
    }
}

// Each row is read under its own locale. The table covers field order, month names in English and
// the locale's language, times, and two-digit years, which the rows map 30–99 to 19xx and 00–29 to
// 20xx, so "1/1/30" gives 1930 and "12/31/29" gives 2029. Refused rows include out-of-range
// fields, stray signs, empty fields and surplus numbers or units.
TEST(DateToYMD, ReadsTheLocalesOrderMonthNamesTimesAndTwoDigitYears)
{
    struct Case {
        const char* locale;
        const char* text;
        int32_t ymd;
    } cases[] = {
        // Month, day, year.
        {"en_US", "8/31/2016", 20160831},
        {"en_US", "8/31/16", 20160831},
        {"en_US", "08-31-2016", 20160831},
        {"en_US", "8.31.2016", 20160831},
        {"en_US", "8 31 2016", 20160831},
        {"en_US", "8, 31, 2016", 20160831},
        {"en_US", "8/31/2016 10:30 PM", 20160831},
        {"en_US", "8/31/2016 10:30pm", 20160831},
        {"en_US", "8/31/2016 23:59", 20160831},
        {"en_US", "8/31/2016 12:00:59 am", 20160831},
        {"en_US", "10:30 8/31/2016", 20160831},
        {"en_US", "31-Aug-2016", 20160831},
        {"en_US", "31-August-2016", 20160831},
        {"en_US", "Aug 31, 16", 20160831},
        {"en_US", "31-Aug-16", 20160831},
        {"en_US", "August 31, 2016", 20160831},
        {"en_US", "august 31 2016", 20160831},
        {"en_US", "31 AUG. 2016 7:05:00 AM", 20160831},
        {"en_US", "2016-08-31", 20160831},
        {"en_US", "2016 Aug 31", 20160831},
        {"en_US", "2/29/00", 20000229},
        {"en_US", "2/29/2000", 20000229},
        {"en_US", "29-Feb-96", 19960229},
        {"en_US", "1/1/30", 19300101},
        {"en_US", "12/31/29", 20291231},
        {"en_US", "1/1/5", 20050101},
        {"en_US", "12/31/9999", 99991231},
        {"en_US", "1/1/100", 1000101},
        {"en_US", "Wednesday, August 31, 2016", 20160831},
        {"en_US", "31.08.2016 10:30", Refused}, // month 31
        {"en_US", "31/8/2016", Refused},
        {"en_US", "2/30/2016", Refused},
        {"en_US", "2/29/2015", Refused},
        {"en_US", "2/29/1900", Refused},
        {"en_US", "29-Feb-01", Refused},
        {"en_US", "0/12/2016", Refused},
        {"en_US", "12/0/2016", Refused},
        {"en_US", "1/1/0099", Refused},
        {"en_US", "1/1/10000", Refused},
        {"en_US", "8/31/2016 24:00", Refused},
        {"en_US", "8/31/2016 13:00 PM", Refused},
        {"en_US", "8/31/2016 10:60", Refused},
        {"en_US", "8/31/2016 10:30:60", Refused},
        {"en_US", "8/31/2016 10:30 XM", Refused},
        {"en_US", "8/31/2016 PM", Refused},
        {"en_US", "Aug 31, 2016 PM 8", Refused},
        {"en_US", "8/31/2016 10:30 10:30", Refused},
        {"en_US", "8/31/2016 10:", Refused},
        {"en_US", "8/31/2016 +1", Refused},
        {"en_US", "8/31", Refused},
        {"en_US", "8/31/2016/1", Refused},
        {"en_US", "10:30", Refused},
        {"en_US", "31-Aug-Sep-2016", Refused},
        {"en_US", "31-Aug-12-2016", Refused},
        {"en_US", "31-Foo-2016", Refused},
        {"en_US", "031/08/2016", Refused},
        // Day, month, year; the locale's own month names as well as English ones.
        {"de_DE", "31.08.2016", 20160831},
        {"de_DE", "31.08.16", 20160831},
        {"de_DE", "31.8.2016 10:30", 20160831},
        {"de_DE", "31.08.2016 23:59:59", 20160831},
        {"de_DE", "31/08/2016", 20160831},
        {"de_DE", "31. August 2016", 20160831},
        {"de_DE", "31. Aug. 2016", 20160831},
        {"de_DE", "31-Aug-16", 20160831},
        {"de_DE", "Aug 31, 16", 20160831},
        {"de_DE", "August 31, 2016", 20160831},
        {"de_DE", "1. März 2016", 20160301},
        {"de_DE", "1. MÄRZ 2016", 20160301},
        {"de_DE", "1. Mär 2016", 20160301},
        {"de_DE", "31. Mai 2016", 20160531},
        {"de_DE", "31-May-2016", 20160531},
        {"de_DE", "31 Dez 99", 19991231},
        {"de_DE", "29.02.00", 20000229},
        {"de_DE", "29/02/00", 20000229},
        {"de_DE", "2016-08-31", 20160831},
        {"de_DE", "Mittwoch, 31. August 2016", 20160831},
        {"de_DE", "8/31/2016", Refused},
        {"de_DE", "30.02.2016", Refused},
        {"de_DE", "29.02.01", Refused},
        {"de_DE", "31.08.2016 25:00", Refused},
        {"de_DE", "31. Augus 2016", Refused},
        {"de_DE", "kein Datum", Refused},
        // A two-digit year of a leap day beside the words of the locale's format; the locale's digits;
        // a half of the day before the time; points after numbers and words.
        {"bg_BG", "29.02.00 г.", 20000229},
        {"ar_EG", "٣١/٨/٢٠١٦", 20160831},
        {"ko_KR", "16. 8. 31. 오후 10:30", 20160831},
        {"hu_HU", "2016. 08. 31.", 20160831},
        {"en_US", "Aug., 31, 2016", 20160831},
        // A time with the locale's own separator.
        {"id_ID", "29/02/00 12.00", 20000229},
        {"fi_FI", "31.8.16 22.30", 20160831},
        {"fi_FI", "31.8.2016 22.30.15.1", Refused},
        {"fi_FI", "31.8.2016 22.60", Refused},
        // ISO 8601 in any locale, with its time, a blank for the T, or a zone.
        {"de_DE", "2016-08-31T22:30:00", 20160831},
        {"de_DE", "2016-08-31T22:30:00+02:00", 20160831},
        {"en_US", "2016-08-31 22:30", 20160831},
        {"en_US", "2016-08-31T25:30", Refused},
        // Hour 24 would be the next day's start: the text's own date is refused as with any other time.
        {"en_US", "2016-08-31T24:00", Refused},
        {"en_US", "2016-08-31 24:00", Refused},
        {"de_DE", "2016-12-31T24:00:00", Refused},
        {"sv_SE", "2016-08-31 24:00", Refused},
        {"en_US", "0099-12-31T24:00", Refused},
        {"en_US", "2016-08-31T00:00", 20160831},
        // More digits than any field has, however many.
        {"en_GB", "31/08/12345678901", Refused},
        {"en_US", "12345678901234567890/1/2000", Refused},
        {"de_DE", "2016-08-31T22:30:00.12345678901", 20160831},
        // A number's unit label, as the locale's own dates write it after the number, decides its field;
        // the numbers without one take the fields left, in the locale's order. Two numbers of one unit
        // are no date.
        {"ja_JP", "31日8月16年", 20160831},
        {"zh_CN", "31日8月16年", 20160831},
        {"ko_KR", "31일 8월 16년", 20160831},
        {"ja_JP", "8月31日2016年", 20160831},
        {"ja_JP", "31日 16 8", 20160831},
        {"ru_RU", "16 г. 31 августа", 20160831},
        {"ja_JP", "31日8日16年", Refused},
        {"ko_KR", "16년 8년 31일", Refused},
        {"ru_RU", "31 г. августа 16 г.", Refused},
        // In the C locale month, day, year, as the C library writes them.
        {"C", "08/31/16", 20160831},
        {"C", "8/31/2016 10:30 PM", 20160831},
        {"C", "31 Aug 2016", 20160831},
        {"C", "31/08/16", Refused},
        // A sign, or an empty field between separators: no date.
        {"en_US", "-1/1/2000", Refused},
        {"en_US", "+1/1/2000", Refused},
        {"en_US", "1/1/-2000", Refused},
        {"en_US", "1 -1 2000", Refused},
        {"en_US", "1//1//2000", Refused},
        {"en_US", ",1,,1,,2000", Refused},
        {"en_US", "1/-1/2000", Refused},
        {"en_US", "/1/1/2000", Refused},
        {"en_US", "1/ /1/2000", Refused},
        {"de_DE", "1..1.2000", Refused},
    };
    // The guard is scoped to the loop body, so each row's locale applies only to its own read.
    for (const Case& c : cases) {
        UserLocale user(c.locale);
        EXPECT_EQ(ReadOrError(QString::fromUtf8(c.text)), c.ymd) << c.locale << " " << c.text;
    }
}

// Every locale Qt knows must read every form it writes itself, and ISO forms too. The failures are
// collected instead of stopping at the first, so one run shows how widespread a problem is.
TEST(DateToYMD, ReadsEveryDateEachLocaleWritesAndIsoDatesInEachLocale)
{
    // A leap day, the first day of 1930, the last second of 2029 (the ends of the two-digit-year
    // window) and an evening time that needs PM or a 24-hour clock.
    const QDateTime moments[] = {
        {QDate(2016, 2, 29), QTime(9, 5)},
        {QDate(1930, 1, 1), QTime(0, 0)},
        {QDate(2029, 12, 31), QTime(23, 59, 59)},
        {QDate(2016, 8, 31), QTime(22, 30)},
    };
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // More than 300 locales are required, so a Qt build with almost no locale data cannot pass
    // this test vacuously.
    ASSERT_GT(locales.size(), 300);
    int texts = 0;
    QStringList failures;
    QSet<QString> failingLocales;
    for (const QLocale& locale : locales) {
        UserLocale user(locale);
        for (const QDateTime& moment : moments) {
            const QDate day = moment.date();
            // The expected result is packed the same way DateToYMD returns it. For 29 February
            // 2016 that is 2016*10000 + 2*100 + 29 = 20160229.
            const int32_t ymd = day.year() * 10000 + day.month() * 100 + day.day();
            // Eight texts per moment: three date-only formats, two date-time formats, the ISO
            // date, the ISO date-time with T, and the ISO form with a blank in place of T.
            const QString written[] = {
                locale.toString(day, QLocale::ShortFormat),
                locale.toString(day, QLocale::LongFormat),
                locale.toString(day, QLocale::NarrowFormat),
                locale.toString(moment, QLocale::ShortFormat),
                locale.toString(moment, QLocale::NarrowFormat),
                day.toString(Qt::ISODate),
                moment.toString(Qt::ISODate),
                moment.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            };
            for (const QString& text : written) {
                ++texts;
                const int32_t read = ReadOrError(text);
                if (read == ymd)
                    continue;
                // The set counts distinct locales, while the list keeps each failing text with
                // what it read.
                failingLocales.insert(locale.name());
                failures << locale.name() + QStringLiteral(" \"") + text + QStringLiteral("\" gives ") +
                                QString::number(read);
            }
        }
    }
    // Only the first 40 failures are printed, together with the totals of texts and locales.
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << texts << " texts fail, in " << failingLocales.size()
                                    << " locales; the first:\n"
                                    << failures.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The date settings as a session's environment gives them: LANG for the language, LC_TIME for the
// dates. A child copy of this test reads under them, as the program would.
constexpr char SettingsChild[] = "QUORVANE_DATES_CHILD";

// The test reruns its own executable once per case under a chosen LANG and LC_TIME, so the locale
// comes from the environment as it would for the program. The child's behaviour is read back from
// its printed output.
TEST(DateToYMD, ReadsInTheOrderOfTheEnvironmentsDateSettings)
{
    // The presence of the variable marks this process as the child. Its value is the one text to
    // read.
    if (qEnvironmentVariableIsSet(SettingsChild)) {
        // The child: its texts, then every day of 2012 as its date settings write it, alone.
        const QLocale user;
        // LANG is C.UTF-8 and every other category except LC_TIME is removed, so the language must
        // come out as C. A failure here fails the child's exit code.
        EXPECT_EQ(user.language(), QLocale::C);
        const QString text = qEnvironmentVariable(SettingsChild);
        // An empty value asks only for the year-long sweep.
        if (!text.isEmpty())
            std::printf("read %d\n", ReadOrError(text));
        int wrong = 0;
        int texts = 0;
        QStringList failures;
        // 2012 is a leap year: 366 days times 3 formats is 1098 texts, the total the parent checks
        // for.
        for (QDate d(2012, 1, 1); d.year() == 2012; d = d.addDays(1)) {
            const int32_t ymd = d.year() * 10000 + d.month() * 100 + d.day();
            for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
                const QString written = user.toString(d, type);
                ++texts;
                const int32_t read = ReadOrError(written);
                if (read != ymd) {
                    ++wrong;
                    failures << written + QStringLiteral(" gives ") + QString::number(read);
                }
            }
        }
        // Prints the count wrong, the total and at most three failing texts for the parent's
        // message.
        std::printf("wrong %d of %d %s\n", wrong, texts, qPrintable(failures.mid(0, 3).join(QStringLiteral("; "))));
        // Returns so the child does not start grandchildren of its own.
        return;
    }
    // A null time leaves LC_TIME unset. A null text means only the sweep is checked, and then ymd
    // is not used.
    struct Case {
        const char* time; // LC_TIME; none for the language's own
        const char* text;
        int32_t ymd;
    } cases[] = {
        // The C locale's own dates name the month: numbers are month, day, year as the C library has them.
        {nullptr, "08/31/16", 20160831},
        {nullptr, "31/08/16", Refused},
        {"en_US.UTF-8", "01/02/2016", 20160102},
        {"en_GB.UTF-8", "01/02/2016", 20160201},
        {"de_DE.UTF-8", "01.02.16", 20160201},
        {"fr_FR.UTF-8", "03/12/2016", 20161203},
        {"ko_KR.UTF-8", "12. 2. 1.", 20120201},
        {"ar_EG.UTF-8", nullptr, 0},
        {"he_IL.UTF-8", nullptr, 0},
        {"ru_RU.UTF-8", nullptr, 0},
        {"hi_IN.UTF-8", nullptr, 0},
        {"th_TH.UTF-8", nullptr, 0},
        {"nl_NL.UTF-8", nullptr, 0},
        {"en_DK.UTF-8", nullptr, 0},
    };
    const QString self = QCoreApplication::applicationFilePath();
    // The filter makes the child run this one test, which takes the child branch because the
    // variable is set.
    const QStringList args{QStringLiteral("--gtest_filter=DateToYMD.ReadsInTheOrderOfTheEnvironmentsDateSettings")};
    for (const Case& c : cases) {
        // The lambda sets up the child's environment before it starts. The run yields the exit
        // code, the standard output and the errors.
        const auto run = testing_support::RunWithTimeLimit(self, args, 120000, [&](QProcess& child) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // LC_ALL and LANGUAGE take precedence over LANG, and the other categories could also
            // take part, so only LANG and the optional LC_TIME are left to decide.
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
                env.remove(QString::fromLatin1(name));
            env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
            if (c.time)
                env.insert(QStringLiteral("LC_TIME"), QString::fromLatin1(c.time));
            // The variable is always set, so the child knows it is the child. An empty value
            // stands for a case without text.
            env.insert(QString::fromLatin1(SettingsChild), c.text ? QString::fromUtf8(c.text) : QString());
            child.setProcessEnvironment(env);
        });
        const QString output = QString::fromUtf8(run.output);
        // Labels each report with the LC_TIME tried, or "C", followed by everything the child
        // printed.
        const std::string where = std::string(c.time ? c.time : "C") + "\n" + output.toStdString();
        // A nonzero exit means one of the child's own expectations failed, such as the language
        // check.
        ASSERT_EQ(run.exitCode, 0) << where << run.errors.toStdString();
        if (c.text) {
            EXPECT_TRUE(output.contains(QStringLiteral("read %1\n").arg(c.ymd))) << c.text << " in " << where;
        }
        // Every case, with or without a text, must read all 1098 of its own dates back.
        EXPECT_TRUE(output.contains(QStringLiteral("wrong 0 of 1098"))) << where;
    }
}

// Every text FormatYMD can write, with any of the eight flag combinations, must read back to the
// same yyyymmdd under both a month-first and a day-first locale.
TEST(DateToYMD, ReadsBackEveryTextFormatYMDWrites)
{
    std::vector<QDate> days;
    // Every day around both ends of the two-digit years' window; in every year, the last of
    // February (29 in leap years, 28 in others) and a day of another month.
    for (QDate d(1928, 1, 1); d <= QDate(2032, 12, 31); d = d.addDays(1))
        days.push_back(d);
    for (int year = 1000; year <= 9999; ++year) {
        // The day before 1 March is the last of February: 29 February in 2000, 28 February in
        // 1900.
        days.push_back(QDate(year, 3, 1).addDays(-1));
        // Moves the month and day with the year, and the day stays within 1–28 so it exists in
        // every month. For example, 2016 gives month 1 and day 1, and 2017 gives month 2 and day
        // 2.
        days.push_back(QDate(year, year % 12 + 1, year % 28 + 1));
    }
    for (const char* locale : {"en_US", "de_DE"}) {
        UserLocale user(locale);
        for (const QDate& d : days) {
            const int32_t ymd = d.year() * 10000 + d.month() * 100 + d.day();
            // Bit 1 is the long month name, bit 2 the dashes and bit 4 the two-digit year.
            for (int flags = 0; flags < 8; ++flags) {
                const bool twoDigitYear = (flags & 4) != 0;
                // A two-digit year outside 1930–2029 would read back into that window, as a
                // different year, so those texts are skipped.
                if (twoDigitYear && (d.year() < 1930 || d.year() > 2029))
                    continue;
                const QString text = FormatYMD(ymd, (flags & 1) != 0, (flags & 2) != 0, twoDigitYear);
                // ASSERT stops at the first failure, because one broken form would otherwise
                // repeat for thousands of days.
                ASSERT_EQ(ReadOrError(text), ymd) << locale << " " << text.toStdString();
            }
        }
    }
}

// 31 August 2016 as a date value: days since 30 December 1899.
const double Aug31 = QDate(1899, 12, 30).daysTo(QDate(2016, 8, 31));

// Adds the time of day as a fraction of 86400 seconds, with milliseconds kept. For example,
// At(Aug31, 18) is Aug31 + 0.75.
double At(double day, int hours, int minutes = 0, int seconds = 0, int ms = 0)
{
    return day + ((hours * 60 + minutes) * 60 + seconds + ms / 1000.0) / 86400.0;
}

// The rows show that a whole day counts only once the later time of day reaches the earlier one:
// 18:00 to 17:59:59 on the next day gives 0.
TEST(DiffDays, CountsWholeDaysWhateverTheTimesOfDay)
{
    struct Case {
        double first, second;
        int32_t days;
    } cases[] = {
        {At(Aug31, 18), At(Aug31 + 1, 18), 1},
        {At(Aug31, 18), At(Aug31 + 1, 17, 59, 59), 0},
        {At(Aug31, 0), At(Aug31 + 1, 23, 59), 1},
        {At(Aug31, 9, 30, 15, 123), At(Aug31 + 10, 9, 30, 15, 123), 10},
        {Aug31, Aug31, 0},
        // Before 30 December 1899 the fraction still counts forward from midnight: -1.75 is
        // 29 December 18:00, -1.25 29 December 06:00, -3.5 27 December 12:00.
        {-1.75, 0.25, 0},
        {-1.25, 0.25, 1},
        {-3.5, -1.5, 2},
        {-1.75, -1.25, 0},
    };
    // Swapping the arguments must give the same count with the opposite sign.
    for (const Case& c : cases) {
        EXPECT_EQ(DiffDays(c.first, c.second), c.days) << c.first << " " << c.second;
        EXPECT_EQ(DiffDays(c.second, c.first), -c.days) << c.first << " " << c.second;
    }
    // Times of day to the millisecond, as binary fractions: a day later is 1 exactly when the later
    // time is not earlier.
    QRandomGenerator random(42613);
    for (int i = 0; i < 20000; ++i) {
        const int a = int(random.bounded(86400000));
        // One pair in four uses the same millisecond twice, testing the boundary where the later
        // time equals the earlier one and the count is 1.
        const int b = random.bounded(4) == 0 ? a : int(random.bounded(86400000));
        // a counts milliseconds in the day, so a / 86400000.0 is the fraction of the day.
        const double first = Aug31 + a / 86400000.0;
        const double second = Aug31 + 1 + b / 86400000.0;
        ASSERT_EQ(DiffDays(first, second), b >= a ? 1 : 0) << a << " " << b;
        ASSERT_EQ(DiffDays(second, first), b >= a ? -1 : 0) << a << " " << b;
    }
}

// A span of 3e9 days is beyond 2147483647, the largest int32, and NaN has no count at all. Each
// shows the overflow error in a box titled DiffDays and gives 0.
TEST(DiffDays, ACountBeyondThirtyTwoBitsIsShownAndGivesZero)
{
    // Records the message-box calls made while it lives, so the test can check each prompt, title
    // and button set.
    testing_support::MsgBoxRecorder boxes;
    EXPECT_EQ(DiffDays(0.0, 3e9), 0);
    EXPECT_EQ(DiffDays(0.0, std::numeric_limits<double>::quiet_NaN()), 0);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error: 6. Overflow"));
    EXPECT_EQ(boxes.calls[0].Title, QStringLiteral("DiffDays"));
    EXPECT_EQ(boxes.calls[0].Buttons, int(vb::vbOKOnly));
    // Half a day over 2147483647 still truncates to the int32 maximum, so no box is shown, as the
    // unchanged count on the next line confirms.
    EXPECT_EQ(DiffDays(0.0, 2147483647.5), 2147483647);
    EXPECT_EQ(boxes.calls.size(), 2u);
}

} // namespace
