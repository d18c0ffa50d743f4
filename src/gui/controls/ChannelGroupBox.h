#pragma once

#include "core/schedule/ChannelCatalog.h"

#include <QComboBox>

#include <vector>

namespace qarlin {
class ChannelList;
}

namespace qarlin::gui {

// The choice of channels a window shows: 全部频道, 收藏 while the channel list has favourites,
// then the catalog's groups (更多频道 among them when the user has channels of their own). Each
// item holds what it stands for, so 收藏 coming or going moves no choice.
//
//   ChannelGroupBox groups(catalog, parent);
//   groups.setChannelList(&channels);
//   connect(&groups, &ChannelGroupBox::channelsChosen, ...);   // then groups.channels()
class ChannelGroupBox final : public QComboBox {
    Q_OBJECT

public:
    explicit ChannelGroupBox(const ChannelCatalog& catalog, QWidget* parent = nullptr);

    // The favourites come from `channels` (null: 收藏 is not offered).
    void setChannelList(const ChannelList* channels);
    // The favourites changed: 收藏 comes or goes; while it is chosen, channelsChosen() follows
    // (every channel once no favourite is left).
    void favouritesChanged();

    // The chosen channels in catalog order.
    std::vector<const Channel*> channels() const;

Q_SIGNALS:
    // Another set of channels is chosen: by the user, or the favourites changed under 收藏.
    void channelsChosen();

private:
    void fill();

    const ChannelCatalog& m_catalog;
    const ChannelList* m_channels = nullptr;
};

} // namespace qarlin::gui
