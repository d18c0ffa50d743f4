/*
 * Gives each command its label and its key; keys come from the table the frame acts on, so a menu
 * cannot show a different one.
 */
#include "gui/app/Commands.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui {

QString commandText(Command command) {
    switch (command) {
    case Command::Save:
    case Command::SaveAlias:
        return u"保存"_s;
    case Command::Book:
        return u"预订"_s;
    case Command::Unbook:
        return u"取消预订"_s;
    case Command::PreviousBooking:
        return u"上一个预订"_s;
    case Command::NextBooking:
        return u"下一个预订"_s;
    case Command::CurrentProgramme:
        return u"当前节目"_s;
    case Command::UpdateListings:
        return u"更新节目表"_s;
    case Command::Help:
        return u"帮助"_s;
    case Command::About:
        return u"关于..."_s;
    case Command::Exit:
        return u"退出"_s;
    case Command::ProgrammeGrid:
        return u"节目表格"_s;
    case Command::OnNow:
        return u"正在播出"_s;
    }
    // Every enumerator returns above, so only a number outside the enum gets here.
    return {};
}

QKeyCombination commandKey(Command command) {
    for (const Accelerator& accelerator : frameAccelerators)
        if (accelerator.command == command)
            return accelerator.keys;
    // Book has no accelerator, for example, so its key is empty.
    return {};
}

} // namespace qarlin::gui
