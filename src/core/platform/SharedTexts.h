#pragma once

// Texts that several parts of the program show, the core, the desktop program and the command
// line alike; each stands here once.

#include <QStringView>

#include <array>

namespace qarlin::texts {

// The product's name: the frame's and dialogs' titles, message boxes, the reminder's title.
inline constexpr QStringView productName = u"卡林";

// The short weekday names, Monday first: "周一" … "周日".
inline constexpr std::array<QStringView, 7> weekdayNames = {u"周一", u"周二", u"周三", u"周四",
                                                            u"周五", u"周六", u"周日"};

} // namespace qarlin::texts
