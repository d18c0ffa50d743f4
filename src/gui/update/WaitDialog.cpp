#include "gui/update/WaitDialog.h"

#include "gui/booking/DialogUnits.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/DialogPlacement.h"
#include "gui/update/UpdateFailureTexts.h"

#include "core/platform/SharedTexts.h"
#include "core/update/DownloadFailureText.h"
#include "core/update/UpdateService.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// The bar in pixels at 96 dots per inch, and the window of the 189 × 9 pattern it shows: 175
// columns from column 15 − phase, so the stripes move right as the phase grows.
constexpr int barLeft = 11;
constexpr int barTop = 30;
constexpr int barWidth = 177;
constexpr int barHeight = 11;
constexpr int patternWidth = 189;
constexpr int patternPeriod = 15; // the stripes repeat every 15 columns
constexpr int windowWidth = 175;
constexpr int windowStart = 15;
constexpr int lastPhase = 12;

} // namespace

WaitDialog::WaitDialog(const ScheduleStore& store, QString archiveUrl, DownloadOptions options, UpdateMode mode,
                       std::function<void()> reloadOnWorker, std::function<void()> finishOnGui, QWidget* owner,
                       const ScreenScale& scale)
    : WaitDialog(std::make_unique<UpdateService>(store, std::move(archiveUrl), std::move(options)), mode,
                 std::move(reloadOnWorker), std::move(finishOnGui), owner, scale) {}

WaitDialog::WaitDialog(std::unique_ptr<UpdateService> service, UpdateMode mode, std::function<void()> reloadOnWorker,
                       std::function<void()> finishOnGui, QWidget* owner, const ScreenScale& scale)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_scale(scale), m_mode(mode),
      m_reloadOnWorker(std::move(reloadOnWorker)), m_finishOnGui(std::move(finishOnGui)),
      m_service(std::move(service)) {
    setObjectName(u"WaitDialog"_s);
    // Without a frame there is no caption to name the dialog: screen readers hear the program's
    // name, then the status line.
    setAccessibleName(texts::productName.toString());
    setModal(true);
    setFont(m_scale.dialogFont(9));
    const DialogUnits units(font());

    m_status = new QLabel(QString::fromUtf16(UpdateService::waitingText), this);
    m_status->setObjectName(u"status"_s + QString::number(statusLabelId));
    m_status->setGeometry(units.rect(7, 7, 112, 8));

    m_animation = new QTimer(this);
    m_animation->setObjectName(u"animationTimer"_s);
    m_animation->setInterval(animationPeriodMs);
    connect(m_animation, &QTimer::timeout, this, &WaitDialog::stepAnimation);

    // The bar must fit even with a dialog font smaller than the usual one.
    const QRect bar = barRect();
    setFixedSize(std::max(units.x(132), bar.right() + 1 + m_scale.scaleX(barLeft)),
                 std::max(units.y(36), bar.bottom() + 1 + m_scale.scaleY(barLeft)));

    // The service's workers report queued: the GUI thread takes each report in order, with its
    // own copy, and no worker waits for it. Queued also when a report comes from this thread (a
    // reload that cannot start), so a stage never ends inside the call that began it.
    connect(m_service.get(), &UpdateService::statusText, this, &WaitDialog::showStatus, Qt::QueuedConnection);
    connect(m_service.get(), &UpdateService::downloadDone, this, &WaitDialog::downloadDone, Qt::QueuedConnection);
    connect(m_service.get(), &UpdateService::reloadDone, this, &WaitDialog::reloadDone, Qt::QueuedConnection);
    // An update that downloads is one the user (or the week's start) asked for: a fresh archive
    // replaces a week already installed.
    m_service->setReplaceInstalledWeek(m_mode == UpdateMode::Download);
}

WaitDialog::~WaitDialog() {
    // Cancels a download and waits for the workers while everything they report to still exists.
    m_service.reset();
}

QString WaitDialog::statusText() const {
    return m_status->text();
}

QRect WaitDialog::barRect() const {
    return {m_scale.scaleX(barLeft), m_scale.scaleY(barTop), m_scale.scaleX(barWidth), m_scale.scaleY(barHeight)};
}

void WaitDialog::showEvent(QShowEvent* event) {
    if (!m_started) {
        m_started = true;
        centreOverOwner(*this, parentWidget());
        start();
    }
    QDialog::showEvent(event);
}

void WaitDialog::start() {
    if (m_stage != Stage::Starting)
        return; // cancelled before it was shown
    m_animation->start();
    if (m_mode == UpdateMode::ReloadOnly) {
        beginReload();
        return;
    }
    if (m_service->startUpdate() != 0) {
        // A download that cannot even start is a failed update, not a user's cancel: the frame
        // then tells the user (a bad address, an unwritable data folder).
        QMetaObject::invokeMethod(
            this, [this] { finish(Accepted, 0); }, Qt::QueuedConnection);
        return;
    }
    m_stage = Stage::Downloading;
}

void WaitDialog::showStatus(const QString& text) {
    if (m_stage == Stage::Ended)
        return;
    m_status->setText(text);
    m_status->repaint();
    Q_EMIT statusShown(text);
}

void WaitDialog::downloadDone(bool ok) {
    if (m_stage != Stage::Downloading)
        return;
    if (!ok) {
        finish(Accepted, 0);
        return;
    }
    beginReload();
}

void WaitDialog::beginReload() {
    m_stage = Stage::Reloading;
    showStatus(QString::fromUtf16(UpdateService::reloadingText));
    std::function<void()> reload = m_reloadOnWorker ? m_reloadOnWorker : [] {};
    m_service->startReload(std::move(reload));
}

void WaitDialog::reloadDone(bool ok) {
    if (m_stage != Stage::Reloading)
        return;
    if (ok && m_finishOnGui)
        m_finishOnGui();
    finish(Accepted, ok ? 1 : 0);
}

void WaitDialog::finish(int code, int result) {
    if (m_stage == Stage::Ended)
        return;
    // Read while the service is there: its download stage is over (or never started).
    if (code == Accepted && result == 0 && m_service != nullptr) {
        UpdateFailureTexts::ensureLoaded();
        m_failureDetail = DownloadFailureText::detail(*m_service).join(u'\n');
    }
    m_result = result;
    m_stage = Stage::Ended;
    m_animation->stop();
    done(code);
}

void WaitDialog::reject() {
    // Escape and the window's close both come here. The reload cannot be stopped half-way.
    if (m_stage == Stage::Reloading)
        return;
    if (m_stage == Stage::Ended) {
        QDialog::reject();
        return;
    }
    m_service.reset(); // stops the download and joins its worker; nothing more is reported
    finish(Rejected, 0);
}

void WaitDialog::stepAnimation() {
    m_phase += 2;
    if (m_phase > lastPhase + 1)
        m_phase = 0;
    update(barRect());
}

const QImage& WaitDialog::stripes() {
    const QRect inner = barRect().adjusted(1, 1, -1, -1);
    if (!m_stripes.isNull() || inner.isEmpty())
        return m_stripes;
    // The pattern at the bar's scale, one period longer: the window at phase 0 reaches one column
    // past the pattern's end, where the stripes simply go on.
    const double factor = inner.width() / static_cast<double>(windowWidth);
    const int width = static_cast<int>(std::lround(patternWidth * factor));
    const int period = static_cast<int>(std::lround(patternPeriod * factor));
    const QImage pattern = Artwork::render(Artwork::path(BitmapId::WaitStripes), QSize(width, inner.height()));
    m_stripes = QImage(width + period, inner.height(), QImage::Format_RGB32);
    m_stripes.fill(Qt::white);
    QPainter painter(&m_stripes);
    painter.drawImage(0, 0, pattern);
    painter.drawImage(QPoint(width, 0), pattern, QRect(width - period, 0, period, pattern.height()));
    return m_stripes;
}

void WaitDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    // The thin border of a window without a caption.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect bar = barRect();
    painter.setPen(barFrameColour);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const QRect inner = bar.adjusted(1, 1, -1, -1);
    const QImage& pattern = stripes();
    if (pattern.isNull())
        return;
    const double factor = inner.width() / static_cast<double>(windowWidth);
    const int from = static_cast<int>(std::lround((windowStart - m_phase) * factor));
    painter.drawImage(inner.topLeft(), pattern, QRect(from, 0, inner.width(), inner.height()));
}

} // namespace qarlin::gui
