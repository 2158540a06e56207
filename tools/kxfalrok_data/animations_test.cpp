// The attract animations as the game's FLI/FLC player decodes them from the files beside the program:
// every frame the one that was drawn, the palette the game's, the chunk kinds the player knows, and
// the loop back to the first frame.
#include "animations.h"
#include "names.h"
#include "palette.h"

#include "kx_bytes.h"
#include "kx_error.h"
#include "kx_fli.h"
#include "kx_list.h"
#include "kx_mem.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

using kxdata::Bytes;

Bytes read_plain(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::ifstream in(std::string(KXFALROK_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The subchunk kinds of every frame chunk, in file order.
std::vector<std::set<int>> chunk_kinds(const Bytes& file)
{
    std::vector<std::set<int>> kinds;
    for (std::size_t at = KX_FLI_HEADER; at + 16 <= file.size();) {
        const std::uint32_t size = kx_get_le32(&file[at]);
        if (size < 6 || at + size > file.size())
            break;
        if (kx_get_le16(&file[at + 4]) == KX_FLI_CHUNK_FRAME) {
            std::set<int> k;
            const int count = kx_get_le16(&file[at + 6]);
            std::size_t sub = at + 16;
            for (int i = 0; i < count && sub + 6 <= at + size; ++i) {
                k.insert(kx_get_le16(&file[sub + 4]));
                sub += kx_get_le32(&file[sub]);
            }
            kinds.push_back(k);
        }
        at += size;
    }
    return kinds;
}

// With KX_ATTRACT_PNG=dir the decoded frames are written there as pictures, to look at them.
void save_frame(const kx_fli& fli, const std::string& name, std::size_t k)
{
    const QByteArray dir = qgetenv("KX_ATTRACT_PNG");
    if (dir.isEmpty())
        return;
    QImage image(fli.frame_buffer, fli.width, fli.height, fli.width, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(fli.palette[3 * i], fli.palette[3 * i + 1], fli.palette[3 * i + 2]));
    image.setColorTable(colours);
    std::string file = name;
    for (char& c : file)
        if (c == '\\' || c == '.')
            c = '_';
    image.save(QString::fromStdString(dir.toStdString() + "/" + file + "_" + std::to_string(k) + ".png"));
}

class Animations : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "animations_test";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QGuiApplication::instance())
            app_ = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override
    {
        kx_error_init(&config_);
        kx_list_init(&config_);
        kx_mem_init(&config_);
    }
    void TearDown() override
    {
        kx_fli_free(&fli_);
        EXPECT_EQ(kx_mem_shutdown(), 1);
        kx_list_shutdown();
        kx_error_shutdown();
    }

    static inline QGuiApplication* app_ = nullptr;
    kx_module_config config_{0};
    kx_fli fli_{};
};

TEST_F(Animations, BothAnimationsPlayTheirDrawnFramesInTheGamePaletteAndLoop)
{
    struct Case {
        const char* name;
        std::vector<kxdata::Frame> frames;
        int type, delay, colour_kind, delta_kind;
    };
    const Case cases[] = {
        {kxdata::kAttractAnimations[0], kxdata::title_frames(), KX_FLI_TYPE_FLC, 60, KX_FLI_COLOUR_256,
         KX_FLI_WORD_DELTA},
        {kxdata::kAttractAnimations[1], kxdata::board_frames(), KX_FLI_TYPE_FLI, 4 * 1000 / 70, KX_FLI_COLOUR_64,
         KX_FLI_BYTE_DELTA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = read_plain(c.name);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file, c.type == KX_FLI_TYPE_FLC ? kxdata::title_animation() : kxdata::board_animation());
        const auto kinds = chunk_kinds(file);
        ASSERT_EQ(kinds.size(), c.frames.size() + 1); // and the ring frame
        EXPECT_EQ(kinds[0], (std::set<int>{c.colour_kind, KX_FLI_BYTE_RUN}));
        for (std::size_t k = 1; k < kinds.size(); ++k)
            EXPECT_EQ(kinds[k], std::set<int>{c.delta_kind}) << "frame " << k;

        ASSERT_EQ(kx_fli_open_memory(&fli_, file.data(), file.size(), c.name), 1);
        EXPECT_EQ(fli_.width, kxdata::kAttractWidth);
        EXPECT_EQ(fli_.height, kxdata::kAttractHeight);
        EXPECT_EQ(fli_.type, c.type);
        EXPECT_EQ(static_cast<int>(fli_.delay), c.delay);
        EXPECT_GE(fli_.delay * c.frames.size(), 3000u) << "a few seconds";
        EXPECT_LE(fli_.delay * c.frames.size(), 8000u);
        for (std::size_t k = 0; k < c.frames.size(); ++k) {
            ASSERT_EQ(kx_fli_next_frame(&fli_, 1), 1);
            ASSERT_TRUE(std::equal(c.frames[k].begin(), c.frames[k].end(), fli_.frame_buffer)) << "frame " << k;
            save_frame(fli_, c.name, k);
            if (k == 0) {
                ASSERT_EQ(fli_.palette_changed, 1);
                const auto rgb = kxdata::palette_bytes(kxdata::game_palette());
                for (int i = 0; i < 768; ++i) // 64 levels keep the top six bits
                    ASSERT_EQ(fli_.palette[i], c.type == KX_FLI_TYPE_FLI ? rgb[i] & 0xFC : rgb[i]) << i;
            }
        }
        // The frames move: every one differs from the one before.
        for (std::size_t k = 1; k < c.frames.size(); ++k)
            EXPECT_NE(c.frames[k], c.frames[k - 1]) << "frame " << k;
        // After the last frame the first one comes again.
        ASSERT_EQ(kx_fli_next_frame(&fli_, 1), 1);
        EXPECT_EQ(fli_.frame_index, 1);
        EXPECT_TRUE(std::equal(c.frames[0].begin(), c.frames[0].end(), fli_.frame_buffer));
        kx_fli_free(&fli_);
    }
}

// The board shows the game's pieces falling and rows going: locked blocks of several colours, and at
// least one frame with more blocks than the next (rows cleared or blocks exploded).
TEST_F(Animations, TheBoardAnimationShowsPiecesLandingAndRowsGoing)
{
    const auto frames = kxdata::board_frames();
    auto block_pixels = [](const kxdata::Frame& f) {
        int n = 0;
        for (std::uint8_t v : f)
            n += v >= kxdata::PAL_PIECE && v < kxdata::PAL_PIECE + kxdata::PAL_PIECE_COUNT * kxdata::PAL_RAMP;
        return n;
    };
    std::set<int> ramps;
    for (const auto& frame : frames)
        for (std::uint8_t v : frame)
            if (v >= kxdata::PAL_PIECE && v < kxdata::PAL_PIECE + kxdata::PAL_PIECE_COUNT * kxdata::PAL_RAMP)
                ramps.insert((v - kxdata::PAL_PIECE) / kxdata::PAL_RAMP);
    EXPECT_GE(ramps.size(), 5u);
    bool fewer = false;
    for (std::size_t k = 1; k < frames.size(); ++k)
        fewer = fewer || block_pixels(frames[k]) + 200 < block_pixels(frames[k - 1]);
    EXPECT_TRUE(fewer);
}

} // namespace
