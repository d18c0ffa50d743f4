/*
 * Fills a combo box whose items carry a number for the channels they stand for, and turns the
 * current number back into channel pointers. Each refill goes through one silent rebuild that
 * restores the choice by that number. Listeners are told separately, when the user picks or the
 * favourites change while chosen.
 */
#include "gui/controls/ChannelGroupBox.h"

#include "gui/preview/PreviewPage.h"

#include "core/schedule/ChannelList.h"

#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

const QString allChannels = u"全部频道"_s;

// What an item holds: a group's index in the catalog, or one of these.
constexpr int allChoice = -1;
// Negative, so it cannot meet a group index, which starts at 0.
constexpr int favouritesChoice = -2;

} // namespace

ChannelGroupBox::ChannelGroupBox(const ChannelCatalog& catalog, QWidget* parent)
    : QComboBox(parent), m_catalog(catalog) {
    fill();
    connect(this, &QComboBox::currentIndexChanged, this, &ChannelGroupBox::channelsChosen);
}

void ChannelGroupBox::setChannelList(const ChannelList* channels) {
    m_channels = channels;
    favouritesChanged();
}

void ChannelGroupBox::fill() {
    const QVariant chosen = currentData();
    const QSignalBlocker quiet(this);
    clear();
    addItem(allChannels, allChoice);
    if (m_channels != nullptr && m_channels->hasFavourites())
        addItem(PreviewPage::favouritesGroupName, favouritesChoice);
    int index = 0;
    for (const ChannelGroup& group : m_catalog.groups())
        addItem(group.name, index++);
    // Group 0 sits at row 2 with favourites and row 1 without, so the row is looked up by data; a
    // vanished choice gives -1, hence row 0.
    setCurrentIndex(std::max(0, findData(chosen)));
}

void ChannelGroupBox::favouritesChanged() {
    // Read before fill(), which may fall back to the first item.
    const bool showingFavourites = currentData().toInt() == favouritesChoice;
    fill();
    if (showingFavourites)
        Q_EMIT channelsChosen();
}

std::vector<const Channel*> ChannelGroupBox::channels() const {
    std::vector<const Channel*> chosen;
    const auto& groups = m_catalog.groups();
    const int choice = currentData().toInt();
    if (choice == favouritesChoice && m_channels != nullptr) {
        chosen = m_channels->favourites();
    } else if (choice >= 0 && choice < static_cast<int>(groups.size())) {
        for (const Channel& channel : groups[static_cast<std::size_t>(choice)].channels)
            chosen.push_back(&channel);
    } else {
        // Also reached when favourites are chosen without a list.
        m_catalog.forEachChannel([&chosen](const Channel& channel) { chosen.push_back(&channel); });
    }
    return chosen;
}

} // namespace qarlin::gui
