#pragma once

#include "core/xmltv/XmltvReader.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace qarlin {

// Walks an XMLTV document with expat's streaming parser and hands its channels and programmes
// to the sink, enforcing the reader's element limits and refusing any declaration of entities
// and any reference to an entity other than XML's own. Text arrives in pieces, decoded
// already whatever the document's encoding was (its declaration is not followed again).
class ExpatGuideParser final {
public:
    ExpatGuideParser(XmltvSink& sink, const XmltvLimits& limits);
    ~ExpatGuideParser();
    ExpatGuideParser(const ExpatGuideParser&) = delete;
    ExpatGuideParser& operator=(const ExpatGuideParser&) = delete;

    // Parses the next piece; `last` ends the document. False once the document is refused; then
    // error() says why, with the line.
    bool feed(QStringView piece, bool last);
    const QString& error() const;

private:
    class Walk;
    std::unique_ptr<Walk> m_walk;
};

} // namespace qarlin
