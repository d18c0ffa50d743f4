#pragma once

namespace qarlin::gui {

// The marks the listings page sets when the user booked or cancelled a programme there. The
// booking page reads and clears them (through BookingPages) without knowing the listings page.
//
// Two marks, since the page switch and the save clear them at different times:
// - bookingsChanged: the booked list's user rows are behind the listing flags; cleared once they
//   were refreshed or rebuilt.
// - bookingsUnsaved: "tv.qdx" is behind the listing flags; cleared only by a save that wrote them.
class BookingsChangedFlag {
public:
    virtual ~BookingsChangedFlag() = default;
    virtual bool bookingsChanged() const = 0;
    virtual void clearBookingsChanged() = 0;
    virtual bool bookingsUnsaved() const = 0;
    virtual void clearBookingsUnsaved() = 0;
};

} // namespace qarlin::gui
