#pragma once

// The gallery's scenes of whole screens, one source file each; main() calls every one per scale.
#include "Gallery.h"

namespace qarlin::gui::gallery {

// The listings page filled with a sample week (PreviewPageScenes.cpp).
void renderPreviewPage(Gallery& gallery, const ScreenScale& scale);
// The tree with the favourites (收藏) on top and the user's channels (更多频道) last.
void renderChannelGroups(Gallery& gallery, const ScreenScale& scale);
// The booking page with a few rules and the booked list of a sample week (BookingPageScenes.cpp).
void renderBookingPage(Gallery& gallery, const ScreenScale& scale);
// DialogScenes.cpp: the wait dialog (two phases), help, About, the exit question and the box about
// a bookings file that could not be read.
void renderDialogs(Gallery& gallery, const ScreenScale& scale);
// The settings dialog, the first start's question and the failure box with its detail
// (SettingsScenes.cpp).
void renderSettingsDialogs(Gallery& gallery, const ScreenScale& scale);
// The main frame with both pages over a sample week, its pop-up menu and the on-now window
// (MainFrameScenes.cpp).
void renderMainFrame(Gallery& gallery, const ScreenScale& scale);
// The window "节目表格" on today and on a later day (GridScenes.cpp).
void renderProgrammeGrid(Gallery& gallery, const ScreenScale& scale);
// The group filters of 正在播出 and 节目表格 with 收藏 and 更多频道 (GroupFilterScenes.cpp).
void renderGroupFilters(Gallery& gallery, const ScreenScale& scale);

} // namespace qarlin::gui::gallery
