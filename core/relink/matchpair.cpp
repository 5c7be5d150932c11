/*
 * Makes random version 4 UUIDs and writes them as text: create fills sixteen bytes from a
 * per-thread 64-bit Mersenne Twister and stamps the version and variant bits, and toString prints
 * the same bytes in order as grouped upper-case hex.
 */
#include "matchpair.h"

#include <random>

namespace Quorvane {

Uuid Uuid::create()
{
    // Seeded once per thread from the system's entropy source.
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        std::seed_seq seed { device(), device(), device(), device(), device(), device(), device(), device() };
        return std::mt19937_64(seed);
    }());
    Uuid uuid;
    // Two 64-bit draws fill the bytes, low byte first: bytes 0–7 come from the first draw and
    // bytes 8–15 from the second.
    for (size_t i = 0; i < 16; i += 8) {
        uint64_t bits = generator();
        for (size_t k = 0; k < 8; ++k, bits >>= 8)
            uuid.m_bytes[i + k] = static_cast<uint8_t>(bits);
    }
    uuid.m_bytes[6] = static_cast<uint8_t>((uuid.m_bytes[6] & 0x0F) | 0x40); // version 4
    uuid.m_bytes[8] = static_cast<uint8_t>((uuid.m_bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

std::string Uuid::toString() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give byte groups of 4-2-2-2-6.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[m_bytes[i] >> 4];
        text += hex[m_bytes[i] & 0x0F];
    }
    return text;
}

} // namespace Quorvane
