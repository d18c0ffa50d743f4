#include "core/booking/BookingOverlaps.h"

#include <algorithm>
#include <numeric>

namespace qarlin {

bool BookingOverlaps::overlap(const BookedSpan& a, const BookedSpan& b) {
    if (a.start == b.start && a.channel == b.channel)
        return false;
    return a.start < b.end() && b.start < a.end();
}

namespace {

// Calls `pair(i, j)` once for every two spans that overlap. In start order, the spans still on the
// air when the next one starts are the only ones it can overlap.
template <typename Pair> void sweep(const std::vector<BookedSpan>& spans, Pair&& pair) {
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&spans](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
    std::vector<std::size_t> airing;
    for (const std::size_t i : order) {
        std::erase_if(airing, [&](std::size_t j) { return spans[j].end() <= spans[i].start; });
        for (const std::size_t j : airing)
            if (BookingOverlaps::overlap(spans[i], spans[j]))
                pair(i, j);
        airing.push_back(i);
    }
}

} // namespace

std::vector<std::vector<std::size_t>> BookingOverlaps::find(const std::vector<BookedSpan>& spans) {
    std::vector<std::vector<std::size_t>> partners(spans.size());
    sweep(spans, [&partners](std::size_t i, std::size_t j) {
        partners[i].push_back(j);
        partners[j].push_back(i);
    });
    for (std::vector<std::size_t>& list : partners)
        std::sort(list.begin(), list.end());
    return partners;
}

std::vector<bool> BookingOverlaps::marks(const std::vector<BookedSpan>& spans) {
    std::vector<bool> overlapping(spans.size(), false);
    sweep(spans, [&overlapping](std::size_t i, std::size_t j) { overlapping[i] = overlapping[j] = true; });
    return overlapping;
}

} // namespace qarlin
