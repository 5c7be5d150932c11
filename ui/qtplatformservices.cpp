#include "qtplatformservices.h"

#include "qtconvert.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QSaveFile>
#include <QUrl>

namespace Quorvane {

void QtPlatformServices::showSavePanel(const std::string &proposedName, std::function<void(std::optional<std::filesystem::path>)> done)
{
    auto *dialog = new QFileDialog(m_window, QStringLiteral("Save XML"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // One type: Final Cut Pro XML.
    dialog->setNameFilter(QStringLiteral("Final Cut Pro XML (*.fcpxml)"));
    dialog->setDefaultSuffix(QStringLiteral("fcpxml"));
    dialog->selectFile(toQString(proposedName));
    auto answer = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &file) {
        if (*answer)
            std::exchange(*answer, {})(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] {
        if (*answer)
            std::exchange(*answer, {})(std::nullopt);
    });
    dialog->open();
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

} // namespace Quorvane
