// The failure box of an update keeps the designed sentence and adds, in Chinese, what happened:
// the address and what came back, or the cause on this machine.
#include "FrameFixture.h"

#include "cli/ScheduleServerProcess.h"
#include "gui/probe/WidgetProbe.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {
namespace {

struct FailureCase {
    const char* name;
    // The first two sources fail while fetching from an address, the last two while installing a
    // guide read from a local file.
    enum class Source { ClosedArchive, MissingArchive, BrokenGuide, UnwritableStore } source;
    // Every piece is in the box's detail; "{source}" stands for the address or file configured.
    std::vector<const char16_t*> told;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateFailureDetail : public FrameFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Set in the constructor, so it is in force before the test body builds the window.
    UpdateFailureDetail() { dialogs.realUpdates = true; }
};

TEST_P(UpdateFailureDetail, TheBoxSaysWhatHappened) {
    // The server is started in all four cases, though only MissingArchive points the settings at
    // it.
    const qarlin::test::ScheduleServerProcess missing({u"--not-found"_s}, 2);
    ASSERT_FALSE(missing.url().isEmpty()) << missing.errorText().toStdString();
    QString source;
    switch (GetParam().source) {
    case FailureCase::Source::ClosedArchive:
        source = qarlin::test::ScheduleServerProcess::closedUrl();
        ASSERT_TRUE(settings.setScheduleArchiveUrl(source));
        break;
    case FailureCase::Source::MissingArchive:
        source = missing.url();
        ASSERT_TRUE(settings.setScheduleArchiveUrl(source));
        break;
    case FailureCase::Source::BrokenGuide:
        source = data.write(u"guide.xml"_s, "<tv>\n<programme start=\"soon\" channel=\"a\"/></tv>");
        ASSERT_TRUE(settings.setXmltvSource(source));
        break;
    case FailureCase::Source::UnwritableStore:
        // programs/ is a file: no week folder can be made.
        data.write(u"programs"_s, "");
        // This guide is well formed and has a channel and a programme, so the failure can come
        // only from storing it.
        source = data.write(u"guide.xml"_s, "<tv><channel id=\"a\"><display-name>CCTV-1</display-name></channel>"
                                            "<programme start=\"20110413190000 +0800\" channel=\"a\">"
                                            "<title>新闻联播</title></programme></tv>");
        ASSERT_TRUE(settings.setXmltvSource(source));
        break;
    }
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    app().start();
    ASSERT_TRUE(waitForUpdates(1));
    // A failed update still ends its dialog as accepted; the failure shows in the box, not in the
    // dialog's result.
    ASSERT_EQ(outcomes.front(), std::make_pair(int(QDialog::Accepted), 0));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, u"更新节目失败，请检查网络连接是否正确并重试！"_s);
    EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    const QString& detail = boxes.shown[0].detail;
    // The address or path is known only at run time, so the placeholder is filled in here, after
    // the source was chosen.
    for (const char16_t* piece : GetParam().told)
        EXPECT_TRUE(detail.contains(QString::fromUtf16(piece).replace(u"{source}"_s, source)))
            << QString::fromUtf16(piece).toStdString() << " not in: " << detail.toStdString();
}

// The last case looks for "/programs" and not for the source: there the guide is fine, and the
// place that could not be written is what the user must learn.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateFailureDetail,
    ::testing::Values(
        FailureCase{"NobodyListens", FailureCase::Source::ClosedArchive, {u"已直接尝试 {source}。"}},
        FailureCase{"NotFound", FailureCase::Source::MissingArchive, {u"{source}", u"HTTP 404"}},
        FailureCase{"GuideLine", FailureCase::Source::BrokenGuide, {u"节目指南未安装", u"{source}", u"line 2"}},
        FailureCase{"StoreNotWritable", FailureCase::Source::UnwritableStore, {u"节目指南未安装", u"/programs"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qarlin::gui::test
