#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>
#include <memory>

namespace qarlin::gui {

// An icon whose images are made on first use: `make` runs when the icon is first drawn or
// measured, and the icon it returns answers from then on. Until then nothing is read.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    struct Shared {
        std::function<QIcon()> make;
        QIcon icon;
        bool made = false;
    };

    explicit DeferredIconEngine(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    const QIcon& icon();

    std::shared_ptr<Shared> m_shared; // copies of the icon share what was made
};

} // namespace qarlin::gui
