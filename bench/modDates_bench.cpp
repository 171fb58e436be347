// Reading a date text in the user's locale: a short date and a long one, which the project's own
// reading takes; ISO 8601 with its "T", which falls to the locale's formats; a text that is no date,
// which both readings try; and the first date read after the locale changes.
//   modDates_bench [--benchmark_...]
#include "platform/VbError.h"
#include "support/modDates.h"

#include <QLocale>
#include <benchmark/benchmark.h>

namespace {

void Read(benchmark::State& state, const char* locale, const char* text, int32_t expected)
{
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    const QString date = QString::fromUtf8(text);
    for (auto _ : state) {
        int32_t read = 0;
        try {
            read = DateToYMD(date);
        } catch (const vb::VbError& e) {
            read = -e.Number;
        }
        if (read != expected)
            state.SkipWithError("read otherwise");
    }
    QLocale::setDefault(QLocale::system());
}

// Each read in another locale than the one before.
void ReadAfterTheLocaleChanges(benchmark::State& state)
{
    const QLocale locales[] = {QLocale(QStringLiteral("de_DE")), QLocale(QStringLiteral("fr_FR"))};
    const QString date = QStringLiteral("31.08.2016");
    int n = 0;
    for (auto _ : state) {
        QLocale::setDefault(locales[n++ % 2]);
        if (DateToYMD(date) != 20160831)
            state.SkipWithError("read otherwise");
    }
    QLocale::setDefault(QLocale::system());
}

} // namespace

BENCHMARK_CAPTURE(Read, ShortDate, "en_US", "8/31/16", 20160831);
BENCHMARK_CAPTURE(Read, LongDate, "de_DE", "Mittwoch, 31. August 2016", 20160831);
BENCHMARK_CAPTURE(Read, IsoWithTime, "de_DE", "2016-08-31T22:30:00", 20160831);
BENCHMARK_CAPTURE(Read, NoDate, "de_DE", "31. Augus 2016", -13);
BENCHMARK(ReadAfterTheLocaleChanges);

BENCHMARK_MAIN();
