#include "qtplatformservices.h"

#include "qtconvert.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QThreadPool>
#include <QFileDialog>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

namespace Quorvane {

namespace {

// Opens the dialog; done learns the chosen path once, or nothing when the dialog is cancelled.
void openWithAnswer(QFileDialog *dialog, std::function<void(std::optional<std::filesystem::path>)> done)
{
    auto answer = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &chosen) {
        if (*answer)
            std::exchange(*answer, {})(std::filesystem::path(chosen.toStdString()));
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] {
        if (*answer)
            std::exchange(*answer, {})(std::nullopt);
    });
    dialog->open();
}

void showSaveDialog(QWidget *window, const QString &title, const QStringList &filters, const QString &suffix,
                    const std::string &proposedName, const std::filesystem::path &folder,
                    std::function<void(std::optional<std::filesystem::path>)> done)
{
    auto *dialog = new QFileDialog(window, title);
    dialog->setObjectName("savePanel");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(suffix);
    // Beside the XML the editor opened, where the result belongs.
    if (!folder.empty())
        dialog->setDirectory(toQString(folder.string()));
    dialog->selectFile(toQString(proposedName));
    // The suffix follows the chosen type, so "Report" with JSON chosen becomes "Report.json".
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter.contains("*.json") ? QStringLiteral("json") : QStringLiteral("csv"));
    });
    openWithAnswer(dialog, std::move(done));
}

} // namespace

void QtPlatformServices::showSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                                       std::function<void(std::optional<std::filesystem::path>)> done)
{
    // One type: Final Cut Pro XML.
    showSaveDialog(m_window, QStringLiteral("Save XML"), { QStringLiteral("Final Cut Pro XML (*.fcpxml)") },
                   QStringLiteral("fcpxml"), proposedName, folder, std::move(done));
}

void QtPlatformServices::showReportSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                                             std::function<void(std::optional<std::filesystem::path>)> done)
{
    showSaveDialog(m_window, QStringLiteral("Save Report"),
                   { QStringLiteral("Comma-separated values (*.csv)"), QStringLiteral("JSON (*.json)") },
                   QStringLiteral("csv"), proposedName, folder, std::move(done));
}

std::optional<std::string> QtPlatformServices::writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    // QSaveFile writes beside the target and renames: an existing file is never left half-written.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return toStdString(file.errorString());
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const std::string reason = toStdString(file.errorString());
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return toStdString(file.errorString());
    return std::nullopt;
}

void QtPlatformServices::openURL(const std::string &url)
{
    QDesktopServices::openUrl(QUrl(toQString(url)));
}

void QtPlatformServices::showFolderPanel(const std::string &title, const std::filesystem::path &start,
                                         std::function<void(std::optional<std::filesystem::path>)> done)
{
    auto *dialog = new QFileDialog(m_window, toQString(title), toQString(start.string()));
    dialog->setObjectName("folderPanel");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    openWithAnswer(dialog, std::move(done));
}

void QtPlatformServices::runInBackground(std::function<void(const InterfacePost &post)> work)
{
    // The post needs nothing of this object: it may run after the window is gone, and then finds
    // no application to post to, or one that drops it with its receiver.
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        work([](std::function<void()> task) {
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
        });
    });
}

// The window's options, in the platform's settings store (QSettings: a file under ~/.config on
// Linux, the defaults database on a Mac).
std::optional<bool> QtPlatformServices::setting(const std::string &key) const
{
    const QSettings settings;
    const QVariant value = settings.value(QString::fromStdString(key));
    return value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

void QtPlatformServices::setSetting(const std::string &key, bool value)
{
    QSettings settings;
    settings.setValue(QString::fromStdString(key), value);
}

} // namespace Quorvane
