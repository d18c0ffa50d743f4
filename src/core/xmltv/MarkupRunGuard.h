#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace qarlin {

// Follows a document's text as an XML reader takes it apart and stops it at the first run that
// grows longer than the limit: a text, a tag with its attributes, a comment, a CDATA section, a
// processing instruction or the document type declaration. An XML reader holds such a run whole
// before it reports it, so this bounds its memory whatever characters the run holds; '<' and '>'
// end a run only where they end it for the reader (not inside an attribute value, a comment, a
// CDATA section or the internal subset of the document type). Text is counted in UTF-16 units,
// which the reader's buffers hold.
class MarkupRunGuard final {
public:
    enum class Run { Text, Tag, Comment, Cdata, Instruction, DocumentType };

    explicit MarkupRunGuard(qsizetype maxRun);

    // Follows the next piece of the document; false once a run is longer than the limit (then
    // longRun() and longRunLine() say which, and nothing more is taken).
    bool take(QStringView text);

    bool runTooLong() const { return m_tooLong; }
    Run longRun() const;
    std::int64_t longRunLine() const { return m_runLine; }
    // The line the text taken so far ends on (1 for the first).
    std::int64_t line() const { return m_line; }
    // "a comment", "a tag" …, for sentences.
    static QString describe(Run run);

private:
    enum class State {
        Text,
        Open,           // after '<'
        Bang,           // after "<!"
        BangDash,       // after "<!-"
        Comment,        // after "<!--"
        Cdata,          // after "<!["
        Instruction,    // after "<?"
        Tag,            // a start or end tag
        TagQuote,       // an attribute value inside a tag
        Doctype,        // "<!DOCTYPE" up to its internal subset
        DoctypeQuote,   // a quoted literal there
        Subset,         // the internal subset
        SubsetQuote,    // a quote at the subset's own level
        SubsetOpen,     // after '<' in the subset
        SubsetBang,     // after "<!" in the subset
        SubsetBangDash, // after "<!-" in the subset
        SubsetComment,  // a comment in the subset
        SubsetInstruction,
        SubsetDecl,      // a markup declaration in the subset
        SubsetDeclQuote, // a quoted literal in one
        AfterSubset,     // after the subset's ']'
    };

    void step(char16_t c);
    void endRun() {
        m_state = State::Text;
        m_run = 0;
    }
    static bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

    qsizetype m_maxRun;
    State m_state = State::Text;
    qsizetype m_run = 0;     // units of the current run
    int m_closers = 0;       // '-' or ']' just seen in a comment or CDATA section
    char16_t m_quote = 0;    // the quote that opened the current literal
    char16_t m_previous = 0; // the unit before this one inside a processing instruction
    std::int64_t m_line = 1;
    std::int64_t m_runLine = 1; // where the current run began
    State m_longState = State::Text;
    bool m_tooLong = false;
};

} // namespace qarlin
