#include "cli/Console.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

using namespace qarlin::cli;
using namespace Qt::StringLiterals;

namespace {

// Two streams that are no terminal and record every write that reaches them, in one log, as a
// pipe that stdout and stderr share would see them.
struct SharedSink {
    struct Write {
        char stream;
        std::string bytes;
    };
    std::vector<Write> writes;

    struct End {
        SharedSink* sink;
        char name;
    };
    End outEnd{this, 'o'};
    End errEnd{this, 'e'};
    std::FILE* out = open(outEnd);
    std::FILE* err = open(errEnd);

    ~SharedSink() {
        std::fclose(out);
        std::fclose(err);
    }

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
        EXPECT_LT(sink.writes.size(), 200u);
    }
    EXPECT_EQ(sink.all(), expected);
}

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
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].bytes, "reminder\n");
}

} // namespace
