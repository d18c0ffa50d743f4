// The desktop program "卡林": one per data folder; everything else lives in qarlin_app.
#include "core/platform/DataFolder.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"
#include "core/platform/SignalWatcher.h"
#include "gui/MessageBoxes.h"
#include "gui/app/DesktopApp.h"
#include "gui/app/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;

namespace {

QString dataFolderFromCommandLine() {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"卡林: 电视节目预告与预订"_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        u"data-dir"_s, u"The data folder (default: QARLIN_DATA_DIR, else ~/.local/share/Qarlin)."_s, u"folder"_s);
    parser.addOption(dataDir);
    parser.process(QCoreApplication::arguments());
    return DataFolder::resolve(parser.value(dataDir));
}

// Qt's own texts (the standard buttons of a message box) in Chinese like the program's, whatever
// the session's language; English where the translations are not installed.
void loadQtTranslations(QTranslator& translator) {
    if (translator.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

} // namespace

int main(int argc, char** argv) {
    InstanceLock::provideRuntimeFolder();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QARLIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QARLIN_APP_ID));
    QTranslator qtTexts;
    loadQtTranslations(qtTexts);
    const QString dataFolder = dataFolderFromCommandLine();

    // Declared before the program, so the lock is let go only after "tv.qdx" has been saved.
    SingleInstance instance(dataFolder);
    switch (instance.claim(QCoreApplication::arguments())) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedToRunning:
        return 1;
    case SingleInstance::Claim::RunningButSilent:
        QtMessageBoxes().show(nullptr, SingleInstance::silentRunningText(), texts::productName.toString(),
                              MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
        return 1;
    case SingleInstance::Claim::LockUnavailable:
        QtMessageBoxes().show(nullptr, instance.lockUnavailableText(), texts::productName.toString(),
                              MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
        return 1;
    }

    Settings settings;
    QtMessageBoxes zoneBox;
    if (DesktopApp::refusesZone(settings, zoneBox))
        return 1;
    DesktopOptions options;
    options.dataFolder = dataFolder;
    options.settings = &settings;
    DesktopApp desktop(std::move(options));
    desktop.start();
    instance.listen([&desktop] { desktop.activate(); });
    // A session that ends the program by a signal gets the same save as a closed frame: the loop
    // ends without the exit question (quit() would ask the frame) and the program is taken down
    // in order.
    SignalWatcher endSignals;
    QObject::connect(&endSignals, &SignalWatcher::interrupted, &application, [] { QCoreApplication::exit(0); });
    return QApplication::exec(); // 0 when the frame was closed or a signal ended the session
}
