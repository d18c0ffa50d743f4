#pragma once

#include <QKeyCombination>
#include <QString>

#include <array>

namespace qarlin::gui {

// The frame's commands by their numbers (menu items, command bar buttons and accelerators).
enum class Command : int {
    Save = 57603,
    SaveAlias = 59283, // no menu item carries it; it saves like Save
    Book = 103,
    Unbook = 104,
    PreviousBooking = 32779,
    NextBooking = 32780,
    CurrentProgramme = 105,
    UpdateListings = 32776,
    Help = 57670,
    About = 57664,
    Exit = 57665,
    ProgrammeGrid = 107, // the window "节目表格"
    OnNow = 32781,       // the window "正在播出"
};

// The command bar's buttons after the "选单" menu button, in bar order; button i shows toolbar image i.
inline constexpr std::array<Command, 7> commandBarButtons{Command::Save,        Command::Book,
                                                          Command::Unbook,      Command::PreviousBooking,
                                                          Command::NextBooking, Command::CurrentProgramme,
                                                          Command::Help};

struct Accelerator {
    QKeyCombination keys;
    Command command;
};

// The accelerators the frame acts on. The table also names Ctrl+N/O/Z/X/C/V, which reach no
// handler; the focus navigation takes them without effect, except in the edit fields, which keep
// them as their editing keys. The help page's and the README's key tables list every key here,
// the menu keys and the reserved ones below; no key stands twice.
inline constexpr std::array<Accelerator, 6> frameAccelerators{
    Accelerator{Qt::CTRL | Qt::Key_Q, Command::Exit},
    Accelerator{Qt::CTRL | Qt::Key_S, Command::Save},
    Accelerator{QKeyCombination(Qt::Key_F1), Command::Help},
    Accelerator{Qt::CTRL | Qt::Key_R, Command::UpdateListings},
    Accelerator{QKeyCombination(Qt::Key_F5), Command::OnNow},
    Accelerator{QKeyCombination(Qt::Key_F6), Command::ProgrammeGrid},
};

// The keys that open the "选单" pop-up menu (Alt when pressed and released alone).
inline constexpr std::array<QKeyCombination, 2> menuKeys{QKeyCombination(Qt::Key_F10), QKeyCombination(Qt::Key_Alt)};

// Keys kept for the windows and commands that take them (the settings, finding).
inline constexpr std::array<QKeyCombination, 4> reservedKeys{Qt::CTRL | Qt::Key_Comma, Qt::CTRL | Qt::Key_F,
                                                             QKeyCombination(Qt::Key_F3), Qt::SHIFT | Qt::Key_F3};

// The key a command's menu item shows, empty for none.
QKeyCombination commandKey(Command command);

// The string-table text of a command ("保存", "预订" …).
QString commandText(Command command);

// Texts of the frame.
inline constexpr char16_t menuButtonText[] = u"选单";     // 59282
inline constexpr char16_t programmeMenuText[] = u"节目";  // sub-menu of the pop-up menu
inline constexpr char16_t previewTabText[] = u"节目预告"; // 129
inline constexpr char16_t bookingTabText[] = u"节目预订"; // 130

} // namespace qarlin::gui
