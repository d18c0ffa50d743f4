#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qarlin {

// What a guide says about a programme beyond its start and title. Every field may be empty; a
// listing row without any has no details at all.
struct ProgramDetails {
    // Seconds from the start until the programme leaves the air, when the guide says.
    std::optional<std::int64_t> duration;
    QString subTitle;
    QString description;
    QStringList categories;
    QString episodeSystem; // the episode number's notation ("xmltv_ns", "onscreen" …)
    QString episode;
    QString ratingSystem;
    QString rating;

    bool isEmpty() const {
        return !duration && subTitle.isEmpty() && description.isEmpty() && categories.isEmpty() && episode.isEmpty() &&
               rating.isEmpty();
    }
    // The instant the programme that starts at `start` leaves the air, when known.
    std::optional<std::int64_t> stopAfter(std::int64_t start) const {
        return duration ? std::optional<std::int64_t>(start + *duration) : std::nullopt;
    }

    friend bool operator==(const ProgramDetails&, const ProgramDetails&) = default;
};

} // namespace qarlin
