#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qarlin::gui {

// Icon resources by their numbers.
enum class IconId : int {
    Program = 128,
    MarkBooked = 203,  // booked, not started yet
    MarkRule = 207,    // booked by a rule
    MarkStarted = 209, // booked, already started
    BoxClear = 210,
    BoxTicked = 211,
    PageTab = 214,         // unselected page tab, 120 × 30
    PageTabSelected = 215, // selected page tab, 122 × 30
};

// Bitmap resources by their numbers.
enum class BitmapId : int {
    WaitStripes = 221, // 189 × 9
};

// The seven 16 × 16 button images of the menu bar, by their place in the bar.
enum class ToolBarImage : int {
    Save = 0,
    Book = 1,
    Unbook = 2,
    PreviousBooking = 3,
    NextBooking = 4,
    CurrentProgramme = 5,
    Help = 6,
};
inline constexpr int toolBarImageCount = 7;

// The program's own images (SVG, in the Qt resource system).
class Artwork final {
public:
    static QString path(IconId id);
    static QString path(BitmapId id);
    static QString path(ToolBarImage image);

    static QIcon icon(IconId id) { return QIcon(path(id)); }
    static QIcon icon(ToolBarImage image) { return QIcon(path(image)); }
    // makeScaledIcon() of icon(id), drawn once per size and kept in the pixmap cache (every
    // list of a page shows the same marks).
    static QPixmap scaledIcon(IconId id, int width, int height);

    // The image at `path` drawn to exactly `size` pixels, stretched; null when it cannot be read.
    static QImage render(const QString& path, QSize size);
};

// A copy of `source` of exactly width × height pixels (device pixel ratio 1), or a null pixmap
// when the icon is empty or the size is not positive. A source that has no image of that size
// is drawn stretched.
QPixmap makeScaledIcon(const QIcon& source, int width, int height);

} // namespace qarlin::gui
