/*
 * Drives the settings dialog and the first-run dialog without showing them, and checks what their
 * apply() leaves in the settings file. A test builds a dialog over the fixture's Settings, picks a
 * source, fills fields looked up by settings key, and calls apply(). The outcome is then read from
 * the dialog's problem text, from the Settings getters, or from the ini file through stored(). Two
 * table-driven suites share the fixture: one takes its rows from the support code, the other from
 * the table below.
 */
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/FirstRunDialog.h"

#include "core/platform/Settings.h"
#include "support/SettingValueCases.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

using namespace Qt::StringLiterals;
using qarlin::Settings;
using qarlin::gui::SettingsDialog;
using qarlin::test::SettingValueCase;

namespace {

// GoogleTest builds a new fixture for each test and each table row, so no test may count on a
// setting written by another.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Returns nullopt for an absent key, which keeps "never written" apart from "written as an
    // empty text". The Settings getters alone could not show that a default was left unwritten.
    std::optional<QString> stored(const QString& key) const {
        const QSettings file(settings.filePath(), QSettings::IniFormat);
        return file.contains(key) ? std::optional(file.value(key).toString()) : std::nullopt;
    }

    // Must stay above `settings`: members are initialised in declaration order, and the settings
    // path is built from this folder. Destruction runs in reverse, so the folder also outlives the
    // settings.
    qarlin::test::TempDataFolder data;
    Settings settings{data.filePath(u"Qarlin.conf"_s)};
};

// The values qarlin-cli config set is checked with (tests/support): the dialog accepts what it
// accepts and writes the same normalised text, and for a refused value names the field and
// writes nothing.
class SettingsDialogValues : public SettingsDialogTest, public ::testing::WithParamInterface<SettingValueCase> {};

TEST_P(SettingsDialogValues, AreCheckedAsConfigSetChecksThem) {
    const SettingValueCase& c = GetParam();
    SettingsDialog dialog(settings, nullptr, qarlin::gui::ScreenScale(96, 96));
    // Kept because an unchanged field is not written. If a field opened with 10 and the row typed
    // 10, stored() would give nullopt and value_or() below would compare this text instead.
    const QString opened = dialog.field(c.key)->text();
    // An empty guide address goes with the archive choice, because the guide choice refuses to
    // apply without a guide.
    if (c.key == Settings::xmltvSourceKey)
        dialog.chooseGuide(!c.value.isEmpty());
    // The channel map is tried with the guide choice on and a guide filled in, so that the result
    // depends on the map's value and not on an absent guide.
    if (c.key == Settings::xmltvChannelMapKey) {
        dialog.chooseGuide(true);
        dialog.field(Settings::xmltvSourceKey)->setText(qarlin::test::typed(u"xmltv/small-guide.xml"_s));
    }
    dialog.field(c.key)->setText(qarlin::test::typed(c.value));
    EXPECT_EQ(dialog.apply(), c.accepted) << dialog.problem().toStdString();
    if (c.accepted) {
        EXPECT_EQ(stored(c.key).value_or(opened), qarlin::test::typed(c.stored));
        EXPECT_TRUE(dialog.problem().isEmpty());
    } else {
        EXPECT_FALSE(stored(c.key).has_value());
        EXPECT_FALSE(dialog.problem().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsDialogValues, ::testing::ValuesIn(qarlin::test::settingValueCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only what the user changed is written: a default stays a default (so a first start can still
// tell that no source was chosen), and choosing the archive again clears the guide.
TEST_F(SettingsDialogTest, WritesOnlyWhatChangedAndTheArchiveChoiceClearsTheGuide) {
    {
        // This dialog lives in its own block, so the one opened later has to take its state from
        // the settings.
        SettingsDialog dialog(settings, nullptr, qarlin::gui::ScreenScale(96, 96));
        EXPECT_FALSE(dialog.guideChosen());
        dialog.chooseGuide(true);
        dialog.field(Settings::xmltvSourceKey)->setText(u"https://epg.example/guide.xml"_s);
        dialog.field(Settings::reminderLeadMinutesKey)->setText(u"5"_s);
        ASSERT_TRUE(dialog.apply()) << dialog.problem().toStdString();
        // The list comparison is sensitive to order: the guide source has to be reported before
        // the reminder lead time.
        EXPECT_EQ(dialog.changedKeys(), (QStringList{Settings::xmltvSourceKey, Settings::reminderLeadMinutesKey}));
    }
    EXPECT_FALSE(stored(Settings::scheduleArchiveUrlKey).has_value());
    EXPECT_FALSE(stored(Settings::xmltvChannelMapKey).has_value());
    EXPECT_EQ(settings.xmltvSource(), u"https://epg.example/guide.xml"_s);
    EXPECT_EQ(settings.reminderLeadMinutes(), 5);

    SettingsDialog again(settings, nullptr, qarlin::gui::ScreenScale(96, 96));
    EXPECT_TRUE(again.guideChosen());
    again.chooseGuide(false);
    ASSERT_TRUE(again.apply());
    // The test never empties the guide field itself; switching to the archive is enough for
    // apply() to count the source as changed.
    EXPECT_EQ(again.changedKeys(), QStringList{Settings::xmltvSourceKey});
    // QString() equals any empty string, so this holds whether the key was removed or stored
    // empty.
    EXPECT_EQ(settings.xmltvSource(), QString());
}

// The guide choice wants a guide; the file chooser fills the field it belongs to.
TEST_F(SettingsDialogTest, TheGuideChoiceWantsAGuideAndBrowseFillsIt) {
    const QString guide = qarlin::test::fixturePath(u"xmltv/small-guide.xml"_s);
    QString asked;
    // The last argument stands in for the file chooser: it records the caption and returns the
    // fixture path. It captures by reference, so `asked` and `guide` are declared before the
    // dialog.
    SettingsDialog dialog(settings, nullptr, qarlin::gui::ScreenScale(96, 96),
                          [&](QWidget*, const QString& caption, const QString&) {
                              asked = caption;
                              return guide;
                          });
    dialog.chooseGuide(true);
    EXPECT_FALSE(dialog.apply());
    EXPECT_FALSE(dialog.problem().isEmpty());
    // The button is found by object name, the settings key followed by "Browse", so the two have
    // to change together.
    dialog.findChild<QPushButton*>(Settings::xmltvSourceKey + u"Browse"_s)->click();
    EXPECT_EQ(asked, u"选择 XMLTV 节目指南"_s);
    EXPECT_EQ(dialog.field(Settings::xmltvSourceKey)->text(), guide);
    // The same dialog applies after its earlier refusal, so a refused apply() must leave it
    // usable.
    EXPECT_TRUE(dialog.apply()) << dialog.problem().toStdString();
    EXPECT_EQ(settings.xmltvSource(), guide);
}

} // namespace

namespace {

// The first start's answers: each choice writes its setting (the demo server's address too, so it
// counts as chosen); a refused value keeps the dialog open and writes nothing.
struct FirstRunAnswer {
    const char* name;
    qarlin::gui::FirstRunDialog::Choice choice;
    // Ignored for Demo, which has no field to fill.
    QString typed; // into the choice's field
    bool accepted;
    QString key; // what is written
    // Compared only for accepted rows, after the same typed() call as the input, so a row can give
    // both in the same form.
    QString stored;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure would print the row as raw bytes.
void PrintTo(const FirstRunAnswer& c, std::ostream* os) {
    *os << c.name;
}

class FirstRunAnswers : public SettingsDialogTest, public ::testing::WithParamInterface<FirstRunAnswer> {};

TEST_P(FirstRunAnswers, WriteTheChosenSource) {
    using Choice = qarlin::gui::FirstRunDialog::Choice;
    const FirstRunAnswer& c = GetParam();
    qarlin::gui::FirstRunDialog dialog(settings, nullptr, qarlin::gui::ScreenScale(96, 96));
    if (c.choice != Choice::Demo)
        dialog.field(c.choice == Choice::Guide ? Settings::xmltvSourceKey : Settings::scheduleArchiveUrlKey)
            ->setText(qarlin::test::typed(c.typed));
    dialog.choose(c.choice);
    EXPECT_EQ(dialog.apply(), c.accepted);
    const std::optional<QString> value = stored(c.key);
    if (c.accepted) {
        // There is no fallback to a default here: the key must really be in the file. For Demo the
        // stored text equals the built-in address, yet sourceIsDefault() must turn false.
        EXPECT_EQ(value, std::optional(qarlin::test::typed(c.stored)));
        EXPECT_FALSE(settings.sourceIsDefault());
    } else {
        EXPECT_FALSE(value.has_value());
        EXPECT_FALSE(dialog.problem().isEmpty());
        EXPECT_TRUE(settings.sourceIsDefault());
    }
}

// Refused rows leave `stored` empty, as it is not compared. The names become test name suffixes,
// so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, FirstRunAnswers,
                         ::testing::Values(FirstRunAnswer{"Demo",
                                                          qarlin::gui::FirstRunDialog::Choice::Demo,
                                                          {},
                                                          true,
                                                          Settings::scheduleArchiveUrlKey,
                                                          Settings::defaultScheduleArchiveUrl()},
                                           FirstRunAnswer{"Archive", qarlin::gui::FirstRunDialog::Choice::Archive,
                                                          u"https://tv.example/showtime.zip"_s, true,
                                                          Settings::scheduleArchiveUrlKey,
                                                          u"https://tv.example/showtime.zip"_s},
                                           FirstRunAnswer{"ArchiveEmpty",
                                                          qarlin::gui::FirstRunDialog::Choice::Archive,
                                                          {},
                                                          false,
                                                          Settings::scheduleArchiveUrlKey,
                                                          {}},
                                           FirstRunAnswer{"GuideFile", qarlin::gui::FirstRunDialog::Choice::Guide,
                                                          u"xmltv/small-guide.xml"_s, true, Settings::xmltvSourceKey,
                                                          u"xmltv/small-guide.xml"_s},
                                           FirstRunAnswer{"GuideMissing",
                                                          qarlin::gui::FirstRunDialog::Choice::Guide,
                                                          u"xmltv/none.xml"_s,
                                                          false,
                                                          Settings::xmltvSourceKey,
                                                          {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 以后再说 keeps the built-in default.
TEST_F(SettingsDialogTest, LaterKeepsTheDefault) {
    qarlin::gui::FirstRunDialog dialog(settings, nullptr, qarlin::gui::ScreenScale(96, 96));
    // click() runs directly connected slots before it returns, so the result can be read without
    // an event loop.
    dialog.findChild<QPushButton*>(u"later"_s)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(settings.sourceIsDefault());
}

} // namespace
