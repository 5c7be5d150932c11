#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one place where the core's UTF-8 strings become Qt strings and back.
namespace Quorvane {

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStdString(const QString &text)
{
    return text.toStdString();
}

} // namespace Quorvane
