#pragma once

namespace qarlin::gui {

// The mark the listings page sets when the user booked or cancelled a programme there. The
// booking page reads and clears it (through BookingPages) without knowing the listings page.
class BookingsChangedFlag {
public:
    virtual ~BookingsChangedFlag() = default;
    virtual bool bookingsChanged() const = 0;
    virtual void clearBookingsChanged() = 0;
};

} // namespace qarlin::gui
