/*
 * Puts the record of an update's download attempts into sentences for the user. describe() goes
 * through the attempts in order and joins route(), the way taken, with outcome(), what came back,
 * then adds a hint if the address is the demo server's. outcome() picks its sentence by the
 * attempt's problem and may quote the body through printableStart().
 */
#include "cli/DownloadFailureText.h"

#include "cli/CliText.h"
#include "core/platform/Settings.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

using Problem = DownloadAttempt::Problem;

// A negative length means that none was announced, while 0 is a real length and is printed as a
// number.
QString announcedText(const DownloadAttempt& attempt) {
    return attempt.announced < 0 ? CliText::tr("no") : QString::number(attempt.announced);
}

} // namespace

QString DownloadFailureText::route(const QString& url, const DownloadAttempt& attempt) {
    if (attempt.proxy.isEmpty())
        return CliText::tr("Tried %1 directly.").arg(url);
    // Both texts go into one arg() call: with two, an escape such as %2F inside the URL would be
    // taken for the marker %2.
    return CliText::tr("Tried %1 through the proxy %2.").arg(url, attempt.proxy);
}

QString DownloadFailureText::printableStart(const QByteArray& body, std::uint64_t stored) {
    QString text;
    bool blank = false;
    for (const QChar c : QString::fromUtf8(body)) {
        if (c.isSpace()) {
            // White space is only remembered here and written ahead of the next visible character,
            // so it vanishes at both ends: "\n<p>\r\n  Hi\n" becomes "<p> Hi".
            blank = !text.isEmpty();
            continue;
        }
        if (blank)
            text += u' ';
        blank = false;
        // An undecodable byte became U+FFFD; neither it nor a control character is shown.
        text += (c.isPrint() && c != QChar::ReplacementCharacter) ? c : u'.';
    }
    // The body may be just the beginning of what was stored: 200 bytes out of 5000 get the mark,
    // 200 out of 200 do not.
    const bool cut = static_cast<std::uint64_t>(body.size()) < stored;
    return cut ? text + u"…"_s : text;
}

QStringList DownloadFailureText::outcome(const DownloadAttempt& attempt) {
    const QString status = QString::number(attempt.httpStatus);
    const QString stored = QString::number(attempt.stored);
    const QString announced = announcedText(attempt);
    QStringList lines;
    // Cases that return are complete with their own sentence. None and NoLength break instead, so
    // the start of the answer can follow.
    switch (attempt.problem) {
    case Problem::NoAnswer:
        lines << (attempt.networkError.isEmpty() ? CliText::tr("No answer came back.")
                                                 : CliText::tr("No answer came back: %1").arg(attempt.networkError));
        return lines;
    case Problem::None:
        // None describes the transfer, not the status: an error page with HTTP 404 that arrived
        // whole also lands here and takes the second sentence.
        if (attempt.httpStatus >= 200 && attempt.httpStatus < 300)
            lines << CliText::tr("The download itself worked: the server sent all %1 bytes (HTTP %2).")
                         .arg(stored, status);
        else
            lines << CliText::tr("The server answered HTTP %1 with %2 bytes (%3 announced) instead of the schedule "
                                 "archive.")
                         .arg(status, stored, announced);
        break;
    case Problem::NoLength:
        lines << CliText::tr("The server answered HTTP %1 without announcing a length, so nothing was stored.")
                     .arg(status);
        break;
    case Problem::TooLarge:
        lines << CliText::tr("The server answered HTTP %1 announcing %2 bytes, more than a schedule archive may have.")
                     .arg(status, announced);
        return lines;
    case Problem::LocalFile:
        lines << CliText::tr("The server answered HTTP %1, but its body could not be stored in the data folder.")
                     .arg(status);
        return lines;
    case Problem::CutOff:
        // A stall is tested first, so it is told as silence even when a network error text is set
        // too.
        if (attempt.stalled)
            lines << CliText::tr("The server answered HTTP %1, then sent nothing more after %2 of %3 bytes.")
                         .arg(status, stored, announced);
        else if (attempt.networkError.isEmpty())
            lines << CliText::tr("The server answered HTTP %1, then broke off after %2 of %3 bytes.")
                         .arg(status, stored, announced);
        else
            lines << CliText::tr("The server answered HTTP %1, then broke off after %2 of %3 bytes: %4")
                         .arg(status, stored, announced, attempt.networkError);
        return lines;
    case Problem::Redirect:
        lines
            << (attempt.networkError.isEmpty()
                    ? CliText::tr("The server answered HTTP %1 with a redirect that could not be followed.").arg(status)
                    : CliText::tr("The server answered HTTP %1 with a redirect that could not be followed: %2")
                          .arg(status, attempt.networkError));
        return lines;
    }
    if (!attempt.bodyStart.isEmpty())
        lines << CliText::tr("The answer begins: %1").arg(printableStart(attempt.bodyStart, attempt.stored));
    return lines;
}

// Both conditions must hold. Another loopback address set by the user gets no hint, nor would a
// default that pointed to a remote host.
bool DownloadFailureText::isDemoServer(const QString& url) {
    const QString host = QUrl(url).host();
    return url == Settings::defaultScheduleArchiveUrl() && (host == u"127.0.0.1" || host == u"localhost");
}

QStringList DownloadFailureText::describe(const QString& url, const std::vector<DownloadAttempt>& attempts) {
    QStringList lines;
    for (const DownloadAttempt& attempt : attempts) {
        lines << route(url, attempt);
        lines << outcome(attempt);
    }
    // Added once after the attempts, since they share the one URL; with no attempts it can be the
    // only line.
    if (isDemoServer(url))
        lines << CliText::tr("%1 is the demo schedule server on this machine (qarlin-schedule-server); to fetch the "
                             "schedule from elsewhere, run: qarlin-cli config set ScheduleArchiveUrl URL")
                     .arg(url);
    return lines;
}

bool DownloadFailureText::endedWithSuccessAnswer(const std::vector<DownloadAttempt>& attempts) {
    // back() must not be called on an empty vector, and without an attempt there was no answer.
    if (attempts.empty())
        return false;
    // Earlier attempts do not count: a cut-off one followed by a complete HTTP 200 gives true, the
    // reverse order false.
    const DownloadAttempt& last = attempts.back();
    return last.problem == Problem::None && last.httpStatus >= 200 && last.httpStatus < 300;
}

} // namespace qarlin::cli
