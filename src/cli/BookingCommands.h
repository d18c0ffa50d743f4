#pragma once

#include "cli/CommandLine.h"

#include <vector>

namespace qarlin::cli {

// book, unbook, rules, booked: the bookings and rules of "tv.qdx".
std::vector<Command> bookingCommands();

} // namespace qarlin::cli
