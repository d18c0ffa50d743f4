#pragma once

namespace qarlin::gui {

// The failure box's detail is the sentences qarlin-cli update prints (DownloadFailureText),
// whose Chinese lives in qarlin-cli's translation. Loaded on the first failure, not at start:
// most runs never need it.
class UpdateFailureTexts final {
public:
    // Installs the translation once for the application's life; later calls do nothing.
    static void ensureLoaded();
};

} // namespace qarlin::gui
