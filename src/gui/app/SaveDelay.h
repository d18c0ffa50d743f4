#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace qarlin::gui {

// When a booking change made in the window is saved without being asked. The frame arms it at
// every change and saves when it is due; tests put a delay they fire by hand in its place.
class SaveDelay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A change was made: a save becomes due a little later.
    virtual void arm() = 0;
    // The changes reached the file another way: no save is due any more.
    virtual void cancel() = 0;
    virtual bool isArmed() const = 0;

Q_SIGNALS:
    void due();
};

// On the GUI thread's timers: due `quiet` after the last change, so a run of key presses is
// saved once, but never later than `ceiling` after the first change of the run, so that changes
// made without pause are not held back for good.
class TimerSaveDelay final : public SaveDelay {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultQuiet{2000};
    static constexpr std::chrono::milliseconds defaultCeiling{10000};

    explicit TimerSaveDelay(QObject* parent = nullptr, std::chrono::milliseconds quiet = defaultQuiet,
                            std::chrono::milliseconds ceiling = defaultCeiling);

    void arm() override;
    void cancel() override;
    bool isArmed() const override { return m_quiet.isActive(); }

private:
    void fire();

    QTimer m_quiet;
    QTimer m_ceiling;
};

} // namespace qarlin::gui
