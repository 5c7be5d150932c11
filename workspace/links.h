#pragma once

#include <string_view>

// Addresses the application shows or opens, in one place.
namespace Quorvane::Links {

inline constexpr std::string_view feedbackAddress = "feedback@quorvane.app";
inline constexpr std::string_view feedbackSubject = "Vextrane Feedback";
inline constexpr std::string_view developerWebsite = "https://quorvane.app/";
inline constexpr std::string_view predecessorPage = "https://quorvane.app/vextrane/";
inline constexpr std::string_view mediaExtensionPage = "https://quorvane.app/braw/";

} // namespace Quorvane::Links
