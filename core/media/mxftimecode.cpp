/*
 * Finds the first TimecodeComponent set in raw MXF bytes and reads its rounded timecode base and
 * its drop-frame flag. mxfTimecodeBase tries every byte offset as the start of a key, decodes the
 * BER length that follows it, and walks the set as entries of a 2-byte tag, a 2-byte size and a
 * value. A set without a positive rounded base is passed over, and the search goes on at the next
 * offset.
 */
#include "mxftimecode.h"

#include <array>

namespace Quorvane {

namespace {

// The key of a TimecodeComponent set (SMPTE 377M), bytes 5 and 6 left out: they say how its
// length and local tags are coded.
constexpr std::array<uint8_t, 16> timecodeComponentKey = {
    0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x14, 0x00,
};

bool isTimecodeComponent(std::string_view bytes, size_t at)
{
    for (size_t i = 0; i < timecodeComponentKey.size(); ++i) {
        if (i == 5 || i == 6)
            continue;
        if (static_cast<uint8_t>(bytes[at + i]) != timecodeComponentKey[i])
            return false;
    }
    return static_cast<uint8_t>(bytes[at + 5]) == 0x53; // 2-byte local tags and lengths
}

uint64_t bigEndian(std::string_view bytes, size_t at, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

} // namespace

std::optional<MXFTimecodeBase> mxfTimecodeBase(std::string_view bytes)
{
    // The bound at + 17 keeps the 16 key bytes and the first length byte inside bytes, which
    // isTimecodeComponent and the read below rely on.
    for (size_t at = 0; at + 17 <= bytes.size(); ++at) {
        if (bytes[at] != 0x06 || !isTimecodeComponent(bytes, at))
            continue;
        // BER length: short form, or 0x8N and N bytes.
        size_t position = at + 16;
        uint64_t length = static_cast<uint8_t>(bytes[position++]);
        // Long form, for example 0x82 0x01 0x00: count is 2, length is 256, and the value starts 3
        // bytes after the key. A count of 0, or one above 8, which a uint64_t cannot hold, skips
        // this candidate.
        if (length & 0x80) {
            const size_t count = length & 0x7f;
            if (count == 0 || count > 8 || position + count > bytes.size())
                continue;
            length = bigEndian(bytes, position, count);
            position += count;
        }
        // Comparing with a subtraction keeps a very large length from overflowing position +
        // length.
        if (length > bytes.size() - position)
            continue;
        const size_t end = position + static_cast<size_t>(length);
        MXFTimecodeBase base;
        while (position + 4 <= end) {
            const uint64_t tag = bigEndian(bytes, position, 2);
            const size_t size = static_cast<size_t>(bigEndian(bytes, position + 2, 2));
            position += 4;
            // An entry that runs past the set ends the walk, keeping whatever was read before it.
            if (position + size > end)
                break;
            if (tag == 0x1502 && size == 2)
                base.rounded = static_cast<int>(bigEndian(bytes, position, 2));
            else if (tag == 0x1503 && size >= 1)
                base.isDropFrame = bytes[position] != 0;
            position += size;
        }
        if (base.rounded > 0)
            return base;
    }
    return std::nullopt;
}

} // namespace Quorvane
