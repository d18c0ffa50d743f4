#pragma once

#include "cli/CommandLine.h"

#include <optional>

namespace qarlin::cli {

// The calendar form of the booked command: booked --ical [-o FILE] writes the booked programmes
// as iCalendar.
QList<QCommandLineOption> calendarOptions();
// Runs the calendar form when --ical is given (and refuses -o without it); nullopt when the
// command is the plain list.
std::optional<int> runCalendarExport(Session& session, const CommandLine& commandLine);

} // namespace qarlin::cli
