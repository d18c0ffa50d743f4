#pragma once

#include "gui/controls/ScreenScale.h"

#include "core/update/HttpDownloader.h"
#include "gui/update/UpdateMode.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QTimer;

namespace qarlin {
class ScheduleStore;
class UpdateService;
} // namespace qarlin

namespace qarlin::gui {

// The modal "please wait" box of an update run: a status line and a striped bar that moves every
// 200 ms. It owns the run's UpdateService: with Download the service downloads and installs a week
// first; then (in both modes) `reloadOnWorker` runs on the service's reload worker and
// `finishOnGui` on the GUI thread after it, before the dialog closes.
//
// exec() returns Accepted when the run ended by itself (updateResult() 1 success, 0 failure) and
// Rejected when the user cancelled the download (Escape or the window's close). Cancelling
// destroys the service at once, which stops the download; a report still queued is ignored.
// While the reload runs, Escape and close are ignored: the reload cannot be stopped half-way.
// One run per dialog: the frame makes a new one for every update.
class WaitDialog final : public QDialog {
    Q_OBJECT

public:
    enum class Stage { Starting, Downloading, Reloading, Ended };

    static constexpr int statusLabelId = 1017;
    static constexpr int animationPeriodMs = 200;
    static constexpr QColor barFrameColour{123, 145, 100};
    static constexpr QColor stripeColour{255, 126, 41};

    // Download: download and install first; ReloadOnly: reload only.
    WaitDialog(const ScheduleStore& store, QString archiveUrl, DownloadOptions options, UpdateMode mode,
               std::function<void()> reloadOnWorker, std::function<void()> finishOnGui, QWidget* owner,
               const ScreenScale& scale = ScreenScale::screen());
    // The same with the service made by the caller (a listings source other than the archive).
    WaitDialog(std::unique_ptr<UpdateService> service, UpdateMode mode, std::function<void()> reloadOnWorker,
               std::function<void()> finishOnGui, QWidget* owner, const ScreenScale& scale = ScreenScale::screen());
    ~WaitDialog() override;

    // 1 success, 0 failure (the frame shows the failure box).
    int updateResult() const { return m_result; }
    // After a failed run: what the download met or what failed here, one sentence a line (the
    // text qarlin-cli update prints); empty otherwise.
    const QString& failureDetail() const { return m_failureDetail; }
    Stage stage() const { return m_stage; }
    QString statusText() const;

    // The stripes' offset: 0, 2 … 12. stepAnimation() is the step of the child timer
    // "animationTimer", which runs every animationPeriodMs from the dialog's show to its end.
    int animationPhase() const { return m_phase; }
    void stepAnimation();
    // The bar's frame in the dialog's coordinates.
    QRect barRect() const;

Q_SIGNALS:
    // Every new text of the status line, in order.
    void statusShown(const QString& text);

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void showStatus(const QString& text);
    void downloadDone(bool ok);
    void beginReload();
    void reloadDone(bool ok);
    void finish(int code, int result);
    const QImage& stripes();

    ScreenScale m_scale;
    UpdateMode m_mode = UpdateMode::ReloadOnly;
    std::function<void()> m_reloadOnWorker;
    std::function<void()> m_finishOnGui;
    QLabel* m_status = nullptr;
    QTimer* m_animation = nullptr;
    QImage m_stripes; // the pattern at the bar's scale, made on first paint
    int m_phase = 0;
    int m_result = 0;
    QString m_failureDetail;
    Stage m_stage = Stage::Starting;
    bool m_started = false;
    std::unique_ptr<UpdateService> m_service;
};

} // namespace qarlin::gui
