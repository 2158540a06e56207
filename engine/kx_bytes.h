// Little-endian fields over a bounded buffer: the one way binary files are read and written.
// Reading past the end never touches memory outside the buffer: it gives 0 and marks the reader short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Fields at a fixed place in a buffer the caller has already checked the size of.
inline std::uint16_t kx_get_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t kx_get_le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void kx_put_le16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void kx_put_le32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> 8 * i);
}

// A cursor over (data, size). Once short it stays short and every later read gives 0.
class kx_byte_reader {
public:
    kx_byte_reader() = default;
    kx_byte_reader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size)
    {
        if (!data_)
            size_ = 0;
    }

    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    std::size_t left() const { return size_ - pos_; }
    bool at_end() const { return pos_ == size_; }
    // No read has run past the end.
    bool ok() const { return !short_; }
    bool short_of_data() const { return short_; }
    const std::uint8_t* data() const { return data_; }
    // The next byte to be read (the end when none is left).
    const std::uint8_t* here() const { return data_ + pos_; }

    // Moves to an absolute position; past the end marks the reader short and leaves it at the end.
    bool seek(std::size_t at)
    {
        if (at > size_) {
            pos_ = size_;
            short_ = true;
            return false;
        }
        pos_ = at;
        return true;
    }
    bool skip(std::size_t n) { return take(n) != nullptr; }

    // The next n bytes, or null (and short) when fewer are left.
    const std::uint8_t* take(std::size_t n)
    {
        if (n > left()) {
            pos_ = size_;
            short_ = true;
            return nullptr;
        }
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    // Copies the next n bytes; on a short read the destination is zeroed.
    bool bytes(void* out, std::size_t n)
    {
        const std::uint8_t* p = take(n);
        if (!p) {
            if (n)
                std::memset(out, 0, n);
            return false;
        }
        if (n)
            std::memcpy(out, p, n);
        return true;
    }
    // The next four bytes equal the four characters.
    bool tag(const char (&four)[5])
    {
        const std::uint8_t* p = take(4);
        return p && std::memcmp(p, four, 4) == 0;
    }
    // A reader of the next n bytes, which this one skips; short (with what there is) when fewer are left.
    kx_byte_reader sub(std::size_t n)
    {
        const std::size_t have = n <= left() ? n : left();
        kx_byte_reader inner(here(), have);
        if (have < n)
            inner.short_ = true;
        skip(n);
        return inner;
    }

    std::uint8_t u8()
    {
        const std::uint8_t* p = take(1);
        return p ? *p : 0;
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16()
    {
        const std::uint8_t* p = take(2);
        return p ? kx_get_le16(p) : 0;
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32()
    {
        const std::uint8_t* p = take(4);
        return p ? kx_get_le32(p) : 0;
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool short_ = false;
};

// Appends little-endian fields to a growing buffer, its own or the caller's; patch_* rewrite a field
// already written.
class kx_byte_writer {
public:
    kx_byte_writer() : out_(&own_) {}
    explicit kx_byte_writer(std::vector<std::uint8_t>& target) : out_(&target) {}
    kx_byte_writer(const kx_byte_writer&) = delete;
    kx_byte_writer& operator=(const kx_byte_writer&) = delete;

    std::vector<std::uint8_t>& bytes() { return *out_; }
    const std::vector<std::uint8_t>& bytes() const { return *out_; }
    const std::uint8_t* data() const { return out_->data(); }
    std::size_t size() const { return out_->size(); }
    // The bytes as a string, for tests that keep their files in strings.
    std::string_view view() const { return {reinterpret_cast<const char*>(out_->data()), out_->size()}; }

    kx_byte_writer& u8(std::uint32_t v)
    {
        out_->push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    kx_byte_writer& u16(std::uint32_t v)
    {
        u8(v);
        return u8(v >> 8);
    }
    kx_byte_writer& u32(std::uint32_t v)
    {
        u16(v);
        return u16(v >> 16);
    }
    kx_byte_writer& s16(std::int32_t v) { return u16(static_cast<std::uint32_t>(v) & 0xFFFF); }
    kx_byte_writer& s32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    kx_byte_writer& fill(std::size_t n, std::uint8_t value = 0)
    {
        out_->insert(out_->end(), n, value);
        return *this;
    }
    kx_byte_writer& raw(const void* data, std::size_t n)
    {
        // Grown first and copied into after: the copy's bound is the size just made, which GCC 12 sees
        // (through insert it warns of an overflow that cannot happen).
        if (n) {
            const std::size_t at = out_->size();
            out_->resize(at + n);
            std::memcpy(out_->data() + at, data, n);
        }
        return *this;
    }
    kx_byte_writer& raw(std::string_view text) { return raw(text.data(), text.size()); }

    // Rewrites a field inside what is written already (ignored when it does not fit).
    void patch_u16(std::size_t at, std::uint32_t v)
    {
        if (at + 2 <= out_->size())
            kx_put_le16(out_->data() + at, v);
    }
    void patch_u32(std::size_t at, std::uint32_t v)
    {
        if (at + 4 <= out_->size())
            kx_put_le32(out_->data() + at, v);
    }

private:
    std::vector<std::uint8_t> own_;
    std::vector<std::uint8_t>* out_;
};

// The 44-byte header of a plain PCM WAV file (RIFF, WAVE, a 16-byte "fmt " chunk, the "data" header);
// data_size bytes of samples follow it.
inline kx_byte_writer& kx_put_wav_header(kx_byte_writer& out, int channels, std::uint32_t rate, int bits,
                                         std::uint32_t data_size)
{
    const auto block = static_cast<std::uint32_t>(channels * bits / 8);
    out.raw("RIFF").u32(36 + data_size).raw("WAVEfmt ").u32(16);
    out.u16(1).u16(static_cast<std::uint32_t>(channels)).u32(rate).u32(rate * block).u16(block);
    out.u16(static_cast<std::uint32_t>(bits));
    return out.raw("data").u32(data_size);
}
