// qarlin-sample-week: writes a week of sample listing files for all channels.
#include "SampleWeekWriter.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;
using qarlin::tools::SampleWeekWriter;

// Returns 2 for bad arguments and 1 when writing fails. The options are checked before writeAll()
// runs, so a wrong one leaves no files behind.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"qarlin-sample-week"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes one week of sample listing files, one per channel."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"folder"_s, u"Folder to write the listing files into."_s);
    const QCommandLineOption weekOption(u"week"_s, u"Any date of the week (YYYY-MM-DD); default: this week."_s,
                                        u"date"_s);
    const QCommandLineOption encodingOption(u"encoding"_s, u"utf-8 (default) or gb18030."_s, u"name"_s, u"utf-8"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Seed of the generator."_s, u"n"_s, u"20110411"_s);
    const QCommandLineOption printKeyOption(u"print-key"_s, u"Print the week key and exit."_s);
    parser.addOptions({weekOption, encodingOption, seedOption, printKeyOption});
    parser.process(app);

    QTextStream err(stderr);
    QDate monday;
    if (parser.isSet(weekOption)) {
        const QDate date = QDate::fromString(parser.value(weekOption), u"yyyy-MM-dd"_s);
        // Text in another form and days that do not exist, such as 2011-02-30, both come out as an
        // invalid date.
        if (!date.isValid()) {
            err << "qarlin-sample-week: --week wants a date as YYYY-MM-DD\n";
            return 2;
        }
        // Qt numbers Monday 1 to Sunday 7, so this steps back to the week's Monday: Wednesday
        // 2011-04-13 goes back 2 days and Sunday 2011-04-17 goes back 6, both to 2011-04-11.
        monday = date.addDays(1 - date.dayOfWeek());
    } else {
        const qarlin::SystemClock clock;
        // Without --week the store decides which Monday is current, so the rule for it stays in
        // one place.
        monday = qarlin::ScheduleStore(QString(), clock).currentMonday();
    }
    // Handled before the folder, encoding and seed are looked at, so --print-key works without a
    // folder.
    if (parser.isSet(printKeyOption)) {
        QTextStream(stdout) << qarlin::ScheduleStore::weekKey(monday) << '\n';
        return 0;
    }

    // Lower-casing lets GB18030 and UTF-8 be typed in capitals.
    const QString encodingName = parser.value(encodingOption).toLower();
    SampleWeekWriter::Encoding encoding = SampleWeekWriter::Encoding::Utf8;
    if (encodingName == u"gb18030")
        encoding = SampleWeekWriter::Encoding::Gb18030;
    else if (encodingName != u"utf-8" && encodingName != u"utf8") {
        err << "qarlin-sample-week: --encoding is utf-8 or gb18030\n";
        return 2;
    }
    if (parser.positionalArguments().size() != 1) {
        err << "qarlin-sample-week: give exactly one output folder\n";
        return 2;
    }
    bool seedOk = false;
    // A negative number, other text or a value above 4294967295 clears `seedOk`. Without --seed
    // the option's default applies, the same number as the constructor's own default.
    const std::uint32_t seed = parser.value(seedOption).toUInt(&seedOk);
    if (!seedOk) {
        err << "qarlin-sample-week: --seed wants a whole number\n";
        return 2;
    }
    QString error;
    if (!SampleWeekWriter(monday, seed, encoding).writeAll(parser.positionalArguments().constFirst(), &error)) {
        err << "qarlin-sample-week: " << error << '\n';
        return 1;
    }
    return 0;
}
