/*
 * Checks how Console buffers its output, orders it between stdout and stderr, escapes control
 * characters and reports output that was lost. The tests give it stdio streams whose writes end in
 * a callback, so they can look at single writes as well as at the whole text. A Console often
 * lives in an inner block, because its destruction sends out what it still holds; the streams must
 * outlive it. Tests that look at the sink while the Console is alive check what has left by then.
 */
#include "cli/Console.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>

#include <cstdio>
#include <string>
#include <vector>

using namespace qarlin::cli;
using namespace Qt::StringLiterals;

namespace {

// Two streams that are no terminal and record every write that reaches them, in one log, as a
// pipe that stdout and stderr share would see them.
struct SharedSink {
    // One call of the stream's write callback, which may carry many lines or part of one.
    struct Write {
        char stream;
        std::string bytes;
    };
    std::vector<Write> writes;

    // The cookie of one stream: it tells the shared callback which log to add to and under which
    // letter.
    struct End {
        SharedSink* sink;
        char name;
    };
    // Members are initialised in the order they are declared, so both ends must stand before the
    // streams opened on them. The streams keep pointers to these ends, which is why a sink must
    // stay where it was made.
    End outEnd{this, 'o'};
    End errEnd{this, 'e'};
    std::FILE* out = open(outEnd);
    std::FILE* err = open(errEnd);

    // Closing flushes what stdio still holds, and that calls back into `writes`, which is still
    // alive at this point.
    ~SharedSink() {
        std::fclose(out);
        std::fclose(err);
    }

    // The lambda captures nothing, so it converts to the plain function pointer the C interface
    // wants; its state comes through the cookie. Returning the full size tells stdio that nothing
    // is left to send again.
    static std::FILE* open(End& end) {
        cookie_io_functions_t io{};
        io.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
            auto* e = static_cast<End*>(cookie);
            e->sink->writes.push_back({e->name, std::string(data, size)});
            return static_cast<ssize_t>(size);
        };
        return fopencookie(&end, "w", io);
    }

    std::string all() const {
        std::string text;
        for (const Write& write : writes)
            text += write.bytes;
        return text;
    }
};

TEST(ConsoleBuffering, ManyLinesLeaveInFewWritesAndOneFlushAtTheEnd) {
    SharedSink sink;
    std::string expected;
    {
        Console console(false, sink.out, sink.err);
        for (int i = 0; i < 2000; ++i) {
            console.line(u"CCTV-1 周一 19:00 新闻联播 "_s + QString::number(i));
            expected += "CCTV-1 周一 19:00 新闻联播 " + std::to_string(i) + '\n';
        }
        // Checked before the Console ends: a write for each line would make 2000 by now, while
        // fewer than 200 means more than ten lines to a write on average.
        EXPECT_LT(sink.writes.size(), 200u);
    }
    EXPECT_EQ(sink.all(), expected);
}

// stdout and stderr are separate streams, so the order in the shared log holds only if "one" is
// flushed before "two" is written. The expected text also shows that error() adds the program's
// name and note() does not.
TEST(ConsoleBuffering, StdoutWrittenBeforeAMessageGoesOutBeforeIt) {
    SharedSink sink;
    {
        Console console(false, sink.out, sink.err);
        console.line(u"one"_s);
        console.error(u"two"_s);
        console.line(u"three"_s);
        console.note(u"four"_s);
    }
    EXPECT_EQ(sink.all(), "one\nqarlin-cli: two\nthree\nfour\n");
}

TEST(ConsoleBuffering, LineByLineSendsEachLineAsItIsWritten) {
    SharedSink sink;
    Console console(false, sink.out, sink.err);
    console.setLineByLine(true);
    console.line(u"reminder"_s);
    // The Console is still alive, so the line left by itself. The check on the count also guards
    // the index below.
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].bytes, "reminder\n");
}

// Control characters in a message (from a guide, an argument, a file name) reach the terminal
// as escapes; the JSON error document keeps the sentence as it was, JSON escaping it itself.
struct EscapeCase {
    // `text` is the message as given, and also what the JSON document must hold; `shown` is what
    // stderr must hold.
    const char* name;
    QString text;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleEscapes : public ::testing::TestWithParam<EscapeCase> {};

// The Console runs in JSON mode, where an error goes to both streams. The writes are sorted by
// their letter, so the escaped text on stderr and the document on stdout can be compared apart.
TEST_P(ConsoleEscapes, ControlCharactersOfMessagesAreShownAsEscapes) {
    SharedSink sink;
    {
        Console console(true, sink.out, sink.err);
        console.error(GetParam().text);
        console.note(GetParam().text);
        EXPECT_EQ(console.finish(1), 1);
    }
    std::string err;
    std::string out;
    for (const SharedSink::Write& write : sink.writes)
        (write.stream == 'e' ? err : out) += write.bytes;
    EXPECT_EQ(err, "qarlin-cli: " + GetParam().shown + "\n" + GetParam().shown + "\n");
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_EQ(document.value(u"error"_s).toString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleEscapes,
    ::testing::Values(EscapeCase{"Plain", u"no channel \"CCTV-1\"; 中文 stays"_s, "no channel \"CCTV-1\"; 中文 stays"},
                      EscapeCase{"Colour", u"\x1b[31mred\x1b[0m"_s, "\\x1b[31mred\\x1b[0m"},
                      EscapeCase{"TitleOfTheTerminal", u"\x1b]0;owned\x07"_s, "\\x1b]0;owned\\x07"},
                      EscapeCase{"CarriageReturnAndLineBreak", u"a\rb\nc"_s, "a\\x0db\\x0ac"},
                      EscapeCase{"DeleteAndC1", u"x\x7fy\u009b2Jz"_s, "x\\x7fy\\u009b2Jz"},
                      EscapeCase{"TabStays", u"a\tb"_s, "a\tb"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream that takes nothing, as stdout on a full disk.
std::FILE* fullStream() {
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t) -> ssize_t {
        // The expected sentence ends with the system's text for this error, so the errno set here
        // has to survive until the Console reports it.
        errno = ENOSPC;
        return -1;
    };
    return fopencookie(nullptr, "w", io);
}

// Output stdout did not take fails a run that would have succeeded, with one sentence; a failed
// run keeps its own status.
struct LostOutputCase {
    const char* name;
    bool json;
    int status;
    // What finish() must return when given `status`: 0 turns into 1, while 2 stays 2.
    int finished;
};

void PrintTo(const LostOutputCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleLostOutput : public ::testing::TestWithParam<LostOutputCase> {};

// The exact match on the whole log proves that the failure is reported once, in text and in JSON
// mode alike. The stream is closed after the block, since the Console may write to it until it is
// destroyed.
TEST_P(ConsoleLostOutput, FailsTheRunWithOneSentence) {
    SharedSink sink;
    std::FILE* out = fullStream();
    ASSERT_NE(out, nullptr);
    {
        Console console(GetParam().json, out, sink.err);
        console.line(u"CCTV-1 19:00 新闻联播"_s);
        EXPECT_EQ(console.finish(GetParam().status), GetParam().finished);
    }
    std::fclose(out);
    EXPECT_EQ(sink.all(), "qarlin-cli: cannot write to the standard output: No space left on device.\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleLostOutput,
                         ::testing::Values(LostOutputCase{"Text", false, 0, 1}, LostOutputCase{"Json", true, 0, 1},
                                           LostOutputCase{"UsageErrorKeepsItsStatus", false, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleLostOutput, OutputThatArrivesSaysNothing) {
    SharedSink sink;
    Console console(false, sink.out, sink.err);
    console.line(u"fine"_s);
    // The Console has not been destroyed when the sink is read, so finish() itself must have
    // flushed the line.
    EXPECT_EQ(console.finish(0), 0);
    EXPECT_EQ(sink.all(), "fine\n");
}

} // namespace
