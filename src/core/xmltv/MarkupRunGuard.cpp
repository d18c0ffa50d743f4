/*
 * Measures the runs of an XML document without building anything from them, and refuses the text
 * once a run exceeds m_maxRun. take() steps over stretches that cannot change the state in bulk
 * and hands the other units to step(), the state machine that decides where markup begins and
 * ends. State, run length and line live in members, so the document may be cut into pieces
 * anywhere, but the pieces have to come in order and one object follows one document. After a
 * refusal the members stay as they were, so longRun() and longRunLine() keep describing the run
 * that was too long.
 */
#include "core/xmltv/MarkupRunGuard.h"

using namespace Qt::StringLiterals;

namespace qarlin {

MarkupRunGuard::MarkupRunGuard(qsizetype maxRun) : m_maxRun(maxRun) {}

bool MarkupRunGuard::take(QStringView text) {
    if (m_tooLong)
        return false;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (m_state == State::Text && c != u'<') {
            // Most of a guide is text and tags: step over a text at once.
            qsizetype end = i;
            while (end < size && data[end] != u'<')
                ++end;
            // A run length of 0 means the text starts here; otherwise it continues from an earlier
            // piece and keeps the line it began on.
            if (m_run == 0)
                m_runLine = m_line;
            for (qsizetype j = i; j < end; ++j)
                m_line += data[j] == u'\n' ? 1 : 0;
            m_run += end - i;
            // A run of exactly m_maxRun units still passes.
            if (m_run > m_maxRun) {
                m_tooLong = true;
                m_longState = State::Text;
                return false;
            }
            // The loop's ++i then lands on `end`, the '<' or the end of this piece.
            i = end - 1;
            continue;
        }
        // The unit that ends the stretch, a quote or '>', is left for step(). In <a b="x>y"> the
        // '>' after x is passed over in TagQuote, and only the last one, met in Tag, ends the run.
        if ((m_state == State::Tag && !isQuote(c) && c != u'>') || (m_state == State::TagQuote && c != m_quote)) {
            // Inside a tag only a quote or its '>' changes anything: step over the rest at once.
            const bool quoted = m_state == State::TagQuote;
            qsizetype end = i;
            while (end < size && (quoted ? data[end] != m_quote : !isQuote(data[end]) && data[end] != u'>')) {
                m_line += data[end] == u'\n' ? 1 : 0;
                ++end;
            }
            m_run += end - i;
            if (m_run > m_maxRun) {
                m_tooLong = true;
                m_longState = m_state;
                return false;
            }
            i = end - 1;
            continue;
        }
        if (m_state == State::Text) {
            // The '<' ends the text and begins a piece of markup.
            m_run = 0;
            // The count restarts at 0 and the '<' itself is counted just below, so the text before
            // it adds nothing to the markup's length.
            m_runLine = m_line;
        }
        ++m_run;
        // step() may already move to another state, so the state the unit arrived in is remembered
        // to name the run.
        const State before = m_state;
        step(c);
        if (m_run > m_maxRun) {
            m_tooLong = true;
            m_longState = before;
            return false;
        }
        // Counted after the step, so a run that begins with the next unit gets the new line's
        // number.
        if (c == u'\n')
            ++m_line;
    }
    return true;
}

// Takes one unit and moves to the next state. Where a unit only rules out a special form, as the
// 'a' of "<a" does, the state is changed and the same unit is given to step() again, because it
// may itself be a quote or '>'. That goes one level deep, as the states chosen there do not pass
// units on.
void MarkupRunGuard::step(char16_t c) {
    switch (m_state) {
    case State::Text:
        if (c == u'<')
            m_state = State::Open;
        return;
    case State::Open:
        if (c == u'!') {
            m_state = State::Bang;
        } else if (c == u'?') {
            m_state = State::Instruction;
            m_previous = 0;
        } else {
            m_state = State::Tag;
            step(c);
        }
        return;
    case State::Bang:
        if (c == u'-') {
            m_state = State::BangDash;
        } else if (c == u'[') {
            m_state = State::Cdata;
            m_closers = 0;
        } else {
            m_state = State::Doctype;
            step(c);
        }
        return;
    case State::BangDash:
        if (c == u'-') {
            m_state = State::Comment;
            m_closers = 0;
        } else {
            m_state = State::Doctype;
            step(c);
        }
        return;
    case State::Comment:
    case State::SubsetComment:
    case State::Cdata: {
        // "-->" ends a comment, "]]>" a CDATA section; the opening "<!--" or "<![" does not count.
        const char16_t closer = m_state == State::Cdata ? u']' : u'-';
        // Longer rows of closers count as well, so "]]]>" ends a CDATA section. Another unit
        // resets the count: in "a--b->" it is 1 at the '>', and the comment goes on.
        if (c == closer) {
            ++m_closers;
        } else if (c == u'>' && m_closers >= 2) {
            if (m_state == State::SubsetComment)
                m_state = State::Subset;
            else
                endRun();
        } else {
            m_closers = 0;
        }
        return;
    }
    case State::Instruction:
    case State::SubsetInstruction:
        // m_previous is set to 0 on entry, so the '?' of the opening "<?" cannot serve as the
        // closing one and "<?>" stays open.
        if (c == u'>' && m_previous == u'?') {
            if (m_state == State::SubsetInstruction)
                m_state = State::Subset;
            else
                endRun();
        } else {
            m_previous = c;
        }
        return;
    case State::Tag:
        if (isQuote(c)) {
            // Only the same kind of quote closes the literal, so an apostrophe inside a
            // double-quoted value changes nothing.
            m_quote = c;
            m_state = State::TagQuote;
        } else if (c == u'>') {
            endRun();
        }
        return;
    case State::TagQuote:
        if (c == m_quote)
            m_state = State::Tag;
        return;
    case State::Doctype:
        if (isQuote(c)) {
            m_quote = c;
            m_state = State::DoctypeQuote;
        } else if (c == u'[') {
            m_state = State::Subset;
        } else if (c == u'>') {
            endRun();
        }
        return;
    case State::DoctypeQuote:
        if (c == m_quote)
            m_state = State::Doctype;
        return;
    case State::Subset:
        // Only a ']' at the subset's own level gets here; those in quotes, comments, instructions
        // and declarations are consumed in their own states. A '>' at this level changes nothing.
        if (c == u']') {
            m_state = State::AfterSubset;
        } else if (c == u'<') {
            m_state = State::SubsetOpen;
        } else if (isQuote(c)) {
            m_quote = c;
            m_state = State::SubsetQuote;
        }
        return;
    case State::SubsetQuote:
        if (c == m_quote)
            m_state = State::Subset;
        return;
    case State::SubsetOpen:
        if (c == u'!') {
            m_state = State::SubsetBang;
        } else if (c == u'?') {
            m_state = State::SubsetInstruction;
            m_previous = 0;
        } else {
            m_state = State::SubsetDecl;
            step(c);
        }
        return;
    case State::SubsetBang:
        if (c == u'-') {
            m_state = State::SubsetBangDash;
        } else {
            m_state = State::SubsetDecl;
            step(c);
        }
        return;
    case State::SubsetBangDash:
        if (c == u'-') {
            m_state = State::SubsetComment;
            m_closers = 0;
        } else {
            m_state = State::SubsetDecl;
            step(c);
        }
        return;
    case State::SubsetDecl:
        if (isQuote(c)) {
            m_quote = c;
            m_state = State::SubsetDeclQuote;
        } else if (c == u'>') {
            // Returns to the subset without endRun(): the whole document type declaration counts
            // as one run, so its inner declarations add up towards the limit.
            m_state = State::Subset;
        }
        return;
    case State::SubsetDeclQuote:
        if (c == m_quote)
            m_state = State::SubsetDecl;
        return;
    case State::AfterSubset:
        if (c == u'>')
            endRun();
        return;
    }
}

// Meaningful only once runTooLong() is true; before that m_longState still has its initial Text.
MarkupRunGuard::Run MarkupRunGuard::longRun() const {
    switch (m_longState) {
    case State::Text:
        return Run::Text;
    case State::Open:
    case State::Tag:
    case State::TagQuote:
        return Run::Tag;
    case State::Comment:
        return Run::Comment;
    case State::Cdata:
        return Run::Cdata;
    case State::Instruction:
        return Run::Instruction;
    // Takes in the states after "<!" and "<!-" too, where the kind of markup is not settled yet,
    // besides those of the document type and its subset.
    default:
        return Run::DocumentType;
    }
}

QString MarkupRunGuard::describe(Run run) {
    switch (run) {
    case Run::Text:
        return u"a text"_s;
    case Run::Tag:
        return u"a tag"_s;
    case Run::Comment:
        return u"a comment"_s;
    case Run::Cdata:
        return u"a CDATA section"_s;
    case Run::Instruction:
        return u"a processing instruction"_s;
    case Run::DocumentType:
        return u"the document type declaration"_s;
    }
    return {};
}

} // namespace qarlin
