/*
 * Reduces a display name to the key clips are matched by, using the shared path and name helpers.
 */
#include "stem.h"

#include "mediaasset.h"
#include "unicodetext.h"

namespace Quorvane {

std::string fileNameStem(std::string_view displayName)
{
    std::string component = lastPathComponent(displayName);
    const size_t dot = component.rfind('.');
    // A dot at index 0 stays, so ".hidden" keeps its whole name.
    if (dot != std::string::npos && dot != 0)
        component.erase(dot);
    return comparableName(component);
}

} // namespace Quorvane
