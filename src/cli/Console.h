#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstdio>

namespace qarlin::cli {

// Where a command's results and messages go: results to stdout (text for people, or one JSON
// document for programs), errors and progress to stderr. All text is written as UTF-8.
// Under JSON a failed run also ends with {"error": sentence, "exit": N} on stdout (see
// finish), so a program reading stdout always gets a document.
//
// On a terminal every line appears as it is written. Otherwise stdout is buffered whole, so a
// long listing costs a few writes rather than one per line; it is flushed before anything goes
// to stderr (the two keep their order where they meet) and when the console ends. Output that
// stdout does not take (a full disk, a closed pipe) fails the run in finish().
//
// Messages on stderr show control characters (from guides, arguments, file names) as escapes
// such as "\x1b", so that they cannot move the cursor, recolour or retitle the terminal; JSON
// keeps the text as it is (its own escapes make it safe).
class Console final {
public:
    explicit Console(bool json = false, std::FILE* out = stdout, std::FILE* err = stderr);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool json() const { return m_json; }
    void setJson(bool json) { m_json = json; }
    // Every line of stdout goes out at once even where it is no terminal: for commands that run
    // until interrupted, whose reader waits for each line.
    void setLineByLine(bool on) { m_lineByLine = on; }
    void flush() const;

    // One line of text on stdout.
    void line(const QString& text) const;
    // One JSON document, compact, on one line of stdout.
    void document(const QJsonValue& value) const;
    // "qarlin-cli: <sentence>" on stderr; under JSON the first one is kept for finish().
    void error(const QString& sentence) const;
    // The run's exit status, after writing the error document when a JSON run failed without
    // printing its result. When stdout did not take everything written to it: one sentence on
    // stderr, and a run that would have succeeded fails (1).
    int finish(int exitCode) const;
    // Bytes on stdout as they are (an export).
    void bytes(const QByteArray& data) const;
    // A line on stderr without the prefix (progress, hints).
    void note(const QString& text) const;
    // Text written to stderr as it is (a progress bar redrawn with "\r"); the caller escapes what
    // it did not write itself.
    void rawError(const QString& text) const;
    // `text` with every C0 and C1 control character and DEL but the tab written as an escape
    // ("\x1b", "\u009b").
    static QString escapedControls(const QString& text);
    bool errorIsTerminal() const;

    // Columns a terminal gives the text: two for East Asian wide and full-width characters.
    static int displayWidth(QStringView text);
    // The text followed by blanks up to `width` columns.
    static QString padded(const QString& text, int width);

private:
    void writeOut(const QString& text) const;
    void writeOutBytes(const QByteArray& bytes) const;
    void writeErr(const QString& text) const;
    static void write(std::FILE* stream, const QString& text);
    // Notes the first error of stdout (its errno).
    void noteOutFailure() const;

    bool m_json;
    // Kept for the error document: the first error sentence, and whether a result was printed.
    mutable QString m_firstError;
    mutable bool m_documentWritten = false;
    // errno of the first write or flush of stdout that failed; 0 while none has.
    mutable int m_outErrno = 0;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_lineByLine;
};

} // namespace qarlin::cli
