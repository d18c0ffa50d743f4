#pragma once

#include "core/update/HttpDownloader.h"
#include "core/update/UpdateService.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace qarlin {

// Sentences that tell why a download failed: per attempt the address and route tried and what
// came back (the HTTP status with the byte counts and the start of the body, or the network
// error), the cause on this machine when there was one, and for the demo server's address how to
// point the setting elsewhere.
//
// The sentences are English source texts translated with Qt Linguist (context
// DownloadFailureText): qarlin-cli's translation files hold them, and the desktop program loads
// their Chinese for its failure box.
class DownloadFailureText final {
    Q_DECLARE_TR_FUNCTIONS(DownloadFailureText)

public:
    // What was downloaded, and where to.
    struct Download {
        enum class Subject { Archive, Guide };
        QString url;
        QString localPath;
        Subject subject = Subject::Archive;
        std::uint64_t maxBytes = 0; // the cap of a body without a length
    };

    static QStringList describe(const Download& download, const std::vector<DownloadAttempt>& attempts);
    // Everything a failed run of `service` can tell, once its download stage is over (or its
    // start failed): what each attempt met, then the cause on this machine, if any.
    static QStringList detail(const UpdateService& service);
    // "Tried URL directly." / "Tried URL through the proxy P."
    static QString route(const QString& url, const DownloadAttempt& attempt);
    // What came back to one attempt, one or two sentences.
    static QStringList outcome(const Download& download, const DownloadAttempt& attempt);
    // Why an update stopped on this machine; empty for Step::None.
    static QString localCause(const LocalFailure& failure);
    // Why a download could not even start (the downloader's startProblem); empty for None.
    static QString startCause(HttpDownloader::StartProblem problem);
    // The body's first bytes as one printable line: controls and undecodable bytes become '.',
    // runs of white space one blank; "…" marks a cut.
    static QString printableStart(const QByteArray& body, std::uint64_t stored);
    // Whether `url` is the built-in default, a loopback address: the demo schedule server's.
    static bool isDemoServer(const QString& url);

    // True when the last attempt's answer was a success (2xx) with its whole body stored.
    static bool endedWithSuccessAnswer(const std::vector<DownloadAttempt>& attempts);
};

} // namespace qarlin
