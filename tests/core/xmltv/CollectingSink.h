#pragma once

#include "core/xmltv/XmltvReader.h"

#include <utility>
#include <vector>

namespace qarlin::test {

// Keeps every channel and programme a reader hands over, in order.
class CollectingSink final : public XmltvSink {
public:
    void channel(const XmltvChannel& channel) override { channels.push_back(channel); }
    bool programme(XmltvProgramme&& programme) override {
        programmes.push_back(std::move(programme));
        return true;
    }
    std::vector<XmltvChannel> channels;
    std::vector<XmltvProgramme> programmes;
};

} // namespace qarlin::test
