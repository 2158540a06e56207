// Output converters: a bus chunk (signed 32-bit left and right) to 8 or 16 bits, mono or stereo, signed
// or unsigned, either byte order and either side first, into one output or two.
#include "qmx_internal.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qmx {

namespace {

// Index bits: 0 16-bit, 1 stereo, 2 signed, 3 byte-swapped, 4 exchanged.
template <int index> struct format {
    static constexpr bool wide = index & 1;
    static constexpr bool stereo = index & 2;
    static constexpr bool is_signed = index & 4;
    static constexpr bool swapped = wide && (index & 8);
    static constexpr bool exchanged = stereo && (index & 16);
};

inline std::int32_t mono16(std::int32_t l, std::int32_t r)
{
    // The sum in 64 bits: two loud sides must not wrap.
    return std::int32_t(std::clamp<std::int64_t>((std::int64_t(l) + r) >> 9, -32768, 32767));
}
inline std::int32_t side16(std::int32_t v) { return std::clamp(v, -0x800000, 0x7FFFFF) >> 8; }
inline std::int32_t side8(std::int32_t v) { return std::clamp(v >> 16, -128, 127); }

template <int index> inline std::uint8_t* store(std::uint8_t* out, std::int32_t sample)
{
    using f = format<index>;
    if constexpr (f::wide) {
        std::uint16_t word = std::uint16_t(sample + (f::is_signed ? 0 : 0x8000));
        if constexpr (f::swapped) {
            out[0] = std::uint8_t(word >> 8);
            out[1] = std::uint8_t(word);
        } else {
            out[0] = std::uint8_t(word);
            out[1] = std::uint8_t(word >> 8);
        }
        return out + 2;
    } else {
        out[0] = std::uint8_t(sample + (f::is_signed ? 0 : 0x80));
        return out + 1;
    }
}

template <int index> void sides(const std::int32_t* bus, std::int32_t& l, std::int32_t& r)
{
    using f = format<index>;
    if constexpr (f::stereo) {
        l = f::wide ? side16(bus[0]) : side8(bus[0]);
        r = f::wide ? side16(bus[1]) : side8(bus[1]);
        if constexpr (f::exchanged)
            std::swap(l, r);
    } else {
        l = mono16(bus[0], bus[1]);
        if constexpr (!f::wide)
            l >>= 8;
        r = l;
    }
}

template <int index> void convert(std::uint32_t frames, const std::int32_t* bus, std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < frames; ++i, bus += 2) {
        std::int32_t l, r;
        sides<index>(bus, l, r);
        out = store<index>(out, l);
        if constexpr (format<index>::stereo)
            out = store<index>(out, r);
    }
}

template <int index>
void convert_split(std::uint32_t frames, const std::int32_t* bus, std::uint8_t* left, std::uint8_t* right)
{
    for (std::uint32_t i = 0; i < frames; ++i, bus += 2) {
        std::int32_t l, r;
        sides<index>(bus, l, r);
        left = store<index>(left, l);
        right = store<index>(right, r);
    }
}

// Byte swapping applies to 16-bit output and the exchange to stereo output only: an entry with a bit
// that does not apply holds the routine without it.
constexpr int canonical(int i) { return i & ~((i & 1) ? 0 : 8) & ~((i & 2) ? 0 : 16); }

template <int... i> constexpr auto make_table(std::integer_sequence<int, i...>)
{
    return std::array<convert_routine, 32>{convert<canonical(i)>...};
}
template <int... i> constexpr auto make_split_table(std::integer_sequence<int, i...>)
{
    return std::array<convert_split_routine, 32>{convert_split<canonical(i)>...};
}

constexpr auto table1 = make_table(std::make_integer_sequence<int, 32>{});
constexpr auto table2 = make_split_table(std::make_integer_sequence<int, 32>{});

} // namespace

const convert_routine* const convert_table = table1.data();
const convert_split_routine* const convert_split_table = table2.data();

} // namespace qmx
