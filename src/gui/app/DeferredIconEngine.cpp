/*
 * Puts off building an icon until something paints it or asks for its sizes or pixmaps. Those
 * calls go through icon(), which runs the maker once and then answers from the stored result, held
 * in a block that clones share.
 */
#include "gui/app/DeferredIconEngine.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui {

DeferredIconEngine::DeferredIconEngine(std::function<QIcon()> make) : m_shared(std::make_shared<Shared>()) {
    m_shared->make = std::move(make);
}

const QIcon& DeferredIconEngine::icon() {
    if (!m_shared->made) {
        // Set before the maker runs, so even a null icon counts as made and is not tried again.
        m_shared->made = true;
        m_shared->icon = m_shared->make();
        // Frees whatever the maker captured.
        m_shared->make = nullptr;
    }
    return m_shared->icon;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // The explicit ratio 1.0 keeps QIcon from applying the application's device pixel ratio.
    return icon().pixmap(size, 1.0, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    return icon().pixmap(size, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::key() const {
    return u"DeferredIconEngine"_s;
}

QIconEngine* DeferredIconEngine::clone() const {
    // The clone takes the same block, so whichever copy is used first makes the icon for both.
    return new DeferredIconEngine(m_shared);
}

} // namespace qarlin::gui
