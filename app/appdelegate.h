#pragma once

class QApplication;

namespace Quorvane {

// The application's answers to the desktop: no untitled window, no reopening a closed window.
// On macOS the application stays running with no window, as Mac applications do; elsewhere
// nothing could bring the window back, so closing it quits.
class AppDelegate
{
public:
    static void install(QApplication &application);
    static bool shouldOpenUntitledFile() { return false; }
    static bool shouldHandleReopen(bool /*hasVisibleWindows*/) { return false; }
};

} // namespace Quorvane
