#pragma once

#include "gui/MessageBoxes.h"

#include <QList>
#include <QString>

#include <deque>

namespace qarlin::gui::test {

// Answers the program's message boxes from a script and records what was asked. With the
// script empty, show() answers OK and askText() cancels.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        QString detail = {}; // showDetailed's
    };
    struct Asked {
        QString caption;
        QString prompt;
        QString initial;
    };

    std::deque<bool> showAnswers;
    std::deque<std::optional<QString>> textAnswers;
    QList<Shown> shown;
    QList<Asked> asked;

    bool show(QWidget*, const QString& text, const QString& caption, Icon icon, Buttons buttons) override {
        shown.append({text, caption, icon, buttons});
        if (showAnswers.empty())
            return true;
        bool answer = showAnswers.front();
        showAnswers.pop_front();
        return answer;
    }

    bool showDetailed(QWidget* owner, const QString& text, const QString& detail, const QString& caption, Icon icon,
                      Buttons buttons) override {
        const bool answer = show(owner, text, caption, icon, buttons);
        shown.last().detail = detail;
        return answer;
    }

    std::optional<QString> askText(QWidget*, const QString& caption, const QString& prompt,
                                   const QString& initial) override {
        asked.append({caption, prompt, initial});
        if (textAnswers.empty())
            return std::nullopt;
        // Taken field by field: copying the optional whole trips GCC's maybe-uninitialized check.
        const bool answered = textAnswers.front().has_value();
        const QString text = textAnswers.front().value_or(QString());
        textAnswers.pop_front();
        return answered ? std::optional<QString>(text) : std::nullopt;
    }
};

} // namespace qarlin::gui::test
