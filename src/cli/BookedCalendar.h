#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// Gives the booked command its calendar form: booked --ical [-o FILE] writes the booked
// programmes as iCalendar; without --ical the command runs as before.
void addCalendarExport(Command& booked);

} // namespace qarlin::cli
