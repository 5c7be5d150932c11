/*
 * Closing the last window quits the application everywhere except macOS, where it keeps running.
 */
#include "appdelegate.h"

#include <QApplication>

namespace Quorvane {

void AppDelegate::install(QApplication &application)
{
#ifdef Q_OS_MACOS
    application.setQuitOnLastWindowClosed(false);
#else
    application.setQuitOnLastWindowClosed(true);
#endif
}

} // namespace Quorvane
