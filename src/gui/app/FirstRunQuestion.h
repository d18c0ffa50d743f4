#pragma once

namespace qarlin {
class ScheduleStore;
class Settings;
} // namespace qarlin

namespace qarlin::gui {

// Whether the start asks where the listings are to come from: only when no week is installed
// (neither this one nor the next), the source is still the built-in default (no archive address
// and no guide in the settings file: the demo configuration of `make run` counts as chosen), and
// the question was not asked before, whatever its answer.
class FirstRunQuestion final {
public:
    static bool due(const Settings& settings, const ScheduleStore& store);
    // Remembers in the settings file that it was asked.
    static void markAsked(Settings& settings);
};

} // namespace qarlin::gui
