/*
 * Turns the recorded attempts of a download and the failure met on this machine into translated
 * sentences for the user. detail() takes both from an UpdateService: describe() writes a route()
 * line and the outcome() lines for each attempt, then localCause() adds what stopped the update
 * locally. The functions are static and keep nothing between calls, so a text is only as complete
 * as the data at the moment of the call.
 */
#include "core/update/DownloadFailureText.h"

#include "core/platform/Settings.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

using Problem = DownloadAttempt::Problem;

// A negative length means none was read; the word takes the number's place in a sentence, so -1
// never appears as a byte count.
QString announcedText(const DownloadAttempt& attempt) {
    return attempt.announced < 0 ? DownloadFailureText::tr("no") : QString::number(attempt.announced);
}

} // namespace

QStringList DownloadFailureText::detail(const UpdateService& service) {
    const Download download = service.fetchesGuide()
                                  ? Download{service.location(), service.temporaryFolder(), Download::Subject::Guide,
                                             UpdateService::maxGuideBytes}
                                  : Download{service.location(), service.archivePath(), Download::Subject::Archive, 0};
    // A guide read from a file has no attempts: its cause is all there is.
    QStringList lines = describe(download, service.downloadAttempts());
    // Step::None gives an empty text, so a run that failed only on the network ends with its
    // attempts and gets no blank last line.
    if (const QString cause = localCause(service.localFailure()); !cause.isEmpty())
        lines.append(cause);
    return lines;
}

QString DownloadFailureText::route(const QString& url, const DownloadAttempt& attempt) {
    if (attempt.proxy.isEmpty())
        return tr("Tried %1 directly.").arg(url);
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls a URL containing "%1F" would have its "%1" replaced by the proxy.
    return tr("Tried %1 through the proxy %2.").arg(url, attempt.proxy);
}

// White space is only remembered and written before the next visible character, so it vanishes at
// both ends: "  a \n b " becomes "a b".
QString DownloadFailureText::printableStart(const QByteArray& body, std::uint64_t stored) {
    QString text;
    bool blank = false;
    for (const QChar c : QString::fromUtf8(body)) {
        if (c.isSpace()) {
            blank = !text.isEmpty();
            continue;
        }
        if (blank)
            text += u' ';
        blank = false;
        // An undecodable byte became U+FFFD; neither it nor a control character is shown.
        text += (c.isPrint() && c != QChar::ReplacementCharacter) ? c : u'.';
    }
    const bool cut = static_cast<std::uint64_t>(body.size()) < stored;
    return cut ? text + u"…"_s : text;
}

QStringList DownloadFailureText::outcome(const Download& download, const DownloadAttempt& attempt) {
    const bool guide = download.subject == Download::Subject::Guide;
    const QString status = QString::number(attempt.httpStatus);
    const QString stored = QString::number(attempt.stored);
    const QString announced = announcedText(attempt);
    QStringList lines;
    // A case that returns has told everything. HttpStatus and NoLength break instead and reach the
    // line after the switch that quotes the start of the body, since an error page often explains
    // itself.
    switch (attempt.problem) {
    case Problem::NoAnswer:
        lines << (attempt.networkError.isEmpty() ? tr("No answer came back.")
                                                 : tr("No answer came back: %1").arg(attempt.networkError));
        return lines;
    case Problem::HttpStatus: {
        // Status 404 with the reason "Not Found" gives "404 Not Found"; without a reason the
        // number stands alone, with no trailing blank.
        const QString answer = attempt.httpReason.isEmpty() ? status : status + u' ' + attempt.httpReason;
        lines << (guide ? tr("The answer was HTTP %1 instead of the guide.").arg(answer)
                        : tr("The answer was HTTP %1 instead of the schedule archive.").arg(answer));
        break;
    }
    case Problem::None:
        lines << tr("The download itself worked: the server sent all %1 bytes (HTTP %2).").arg(stored, status);
        return lines;
    case Problem::NoLength:
        lines << tr("The server answered HTTP %1 without announcing a length, so nothing was stored.").arg(status);
        break;
    case Problem::TooLarge:
        // The missing length is tested first, so the two sentences below that quote the announced
        // size always have a real number to show.
        if (attempt.announced < 0)
            lines << tr("The server answered HTTP %1 without announcing a length and sent more than the %2 "
                        "bytes a guide may have.")
                         .arg(status, QString::number(download.maxBytes));
        else if (guide)
            lines << tr("The server answered HTTP %1 announcing %2 bytes, more than the %3 bytes a guide may "
                        "have.")
                         .arg(status, announced, QString::number(download.maxBytes));
        else
            lines << tr("The server answered HTTP %1 announcing %2 bytes, more than a schedule archive may have.")
                         .arg(status, announced);
        return lines;
    case Problem::LocalFile:
        // Error number 0 means the system gave no reason, so that sentence names neither the path
        // nor a cause.
        lines << (attempt.fileError == 0
                      ? tr("The server answered HTTP %1, but its body could not be stored in the data folder.")
                            .arg(status)
                      : tr("The server answered HTTP %1, but its body could not be stored in %2: %3.")
                            .arg(status, download.localPath, qt_error_string(attempt.fileError)));
        return lines;
    case Problem::CutOff:
        // A stall has its own sentence and is tested first, so it wins even when networkError is
        // set as well.
        if (attempt.stalled)
            lines << tr("The server answered HTTP %1, then sent nothing more after %2 of %3 bytes.")
                         .arg(status, stored, announced);
        else if (attempt.networkError.isEmpty())
            lines << tr("The server answered HTTP %1, then broke off after %2 of %3 bytes.")
                         .arg(status, stored, announced);
        else
            lines << tr("The server answered HTTP %1, then broke off after %2 of %3 bytes: %4")
                         .arg(status, stored, announced, attempt.networkError);
        return lines;
    case Problem::Redirect:
        lines << (attempt.networkError.isEmpty()
                      ? tr("The server answered HTTP %1 with a redirect that could not be followed.").arg(status)
                      : tr("The server answered HTTP %1 with a redirect that could not be followed: %2")
                            .arg(status, attempt.networkError));
        return lines;
    }
    if (!attempt.bodyStart.isEmpty())
        lines << tr("The answer begins: %1").arg(printableStart(attempt.bodyStart, attempt.stored));
    return lines;
}

// The opening words tell how far the update came: "Nothing was downloaded" for the steps up to the
// start of the transfer, "downloaded but not installed" once the archive was there. Keep a new
// step on the right side of that line.
QString DownloadFailureText::localCause(const LocalFailure& failure) {
    using Step = LocalFailure::Step;
    const QString reason = failure.error == 0 ? QString() : qt_error_string(failure.error);
    // Without a default label, a compiler that checks switches over enums can point out a Step
    // that has no text yet. The return after the switch covers values outside the enumerators.
    switch (failure.step) {
    case Step::None:
        return {};
    case Step::TemporaryFolder:
        return tr("Nothing was downloaded: %1.").arg(failure.reason);
    case Step::ArchiveFile:
        return tr("Nothing was downloaded: %1 cannot be created: %2.").arg(failure.path, reason);
    case Step::Busy:
        return tr("Nothing was downloaded: another update is downloading into this data folder (%1 is "
                  "locked); try again when it has finished.")
            .arg(failure.path);
    // Library and Thread share their sentences with startCause(), so a failed start reads the same
    // whichever function reports it.
    case Step::Library:
        return startCause(HttpDownloader::StartProblem::Library);
    case Step::Thread:
        return startCause(HttpDownloader::StartProblem::Thread);
    case Step::StoreFolder:
        return tr("The archive was downloaded but not installed: no folder can be made in %1: %2.")
            .arg(failure.path, reason);
    case Step::Member:
        return tr("The archive was downloaded but not installed: %1 cannot be written into %2: %3.")
            .arg(failure.member, failure.path, reason);
    case Step::Move:
        return tr("The archive was downloaded but not installed: the week cannot be moved to %1.").arg(failure.path);
    case Step::Guide:
        return tr("The guide was not installed: %1.").arg(failure.reason);
    }
    return {};
}

QString DownloadFailureText::startCause(HttpDownloader::StartProblem problem) {
    switch (problem) {
    case HttpDownloader::StartProblem::None:
        return {};
    case HttpDownloader::StartProblem::Library:
        return tr("Nothing was downloaded: libcurl (libcurl.so.4) cannot be loaded or started.");
    case HttpDownloader::StartProblem::Thread:
        return tr("Nothing was downloaded: the download's thread cannot be started.");
    }
    return {};
}

// Both conditions must hold. A loopback address that differs from the default in port or path is
// the user's own server, and a default on another host is no demo; neither gets the hint.
bool DownloadFailureText::isDemoServer(const QString& url) {
    const QString host = QUrl(url).host();
    return url == Settings::defaultScheduleArchiveUrl() && (host == u"127.0.0.1" || host == u"localhost");
}

// Lines follow the order of the attempts. A proxied try without an answer (2 lines) and a direct
// 404 with a body (3 lines) give 5, and the demo hint would be the sixth. With no attempts the
// hint can still appear alone.
QStringList DownloadFailureText::describe(const Download& download, const std::vector<DownloadAttempt>& attempts) {
    QStringList lines;
    for (const DownloadAttempt& attempt : attempts) {
        lines << route(download.url, attempt);
        lines << outcome(download, attempt);
    }
    if (download.subject == Download::Subject::Archive && isDemoServer(download.url))
        lines << tr("%1 is the demo schedule server on this machine (qarlin-schedule-server); to fetch the "
                    "schedule from elsewhere, run: qarlin-cli config set ScheduleArchiveUrl URL")
                     .arg(download.url);
    return lines;
}

// Only the last attempt counts, because a run goes on to the next route after a failure: a proxied
// 502 followed by a fully stored direct 200 gives true. The empty list is refused first, as back()
// needs an element.
bool DownloadFailureText::endedWithSuccessAnswer(const std::vector<DownloadAttempt>& attempts) {
    if (attempts.empty())
        return false;
    const DownloadAttempt& last = attempts.back();
    return last.problem == Problem::None && last.httpStatus >= 200 && last.httpStatus < 300;
}

} // namespace qarlin
