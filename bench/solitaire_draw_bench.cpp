// Speed of the board drawing: a full redraw of a dealt 144-tile board into the off-screen picture and onto the screen picture.
#include <benchmark/benchmark.h>

#include <QImage>

#include "board_drawing.h"
#include "layouts.h"

namespace {

using namespace tilmorra;

// A plain tileset of the right shape: grey tiles, coloured faces, black and white masks.
QImage PlainTileset()
{
    QImage t(370, 568, QImage::Format_RGB32);
    t.fill(0xffffffffu);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 370; ++x)
            t.setPixel(x, y, qRgb(x & 0xff, y, 128));
    for (int y = 256; y < 312; ++y)
        for (int x = 0; x < 184; ++x)
            t.setPixel(x, y, x >= 138 ? 0xff000000u : qRgb(200, 190, 170));
    return t;
}

struct DealtBoard {
    Board board;
    bool bigWindow = true;
    BoardDrawing drawing{bigWindow};
    DrawRequest request;
    DealtBoard()
    {
        ClockSeededRandom random;
        random.Randomize();
        DealLayout(board, *BuiltinLayouts(kTraditional), random);
        drawing.PaiBuffer = PlainTileset();
        drawing.ChangeTexture();
        drawing.ImageFond.fill(qRgb(0, 128, 128));
        request.board = &board;
        request.highlights.Picks = {1, 0, 0, 0};
        request.highlights.Invert = true;
    }
};

void BM_FullRedraw(benchmark::State& state)
{
    auto d = std::make_unique<DealtBoard>();
    for (auto _ : state) {
        d->drawing.ClipRect = kWholeBoard;
        d->drawing.DrawBoard(d->request);
        d->drawing.CopyToScreen();
        benchmark::DoNotOptimize(d->drawing.Screen.constBits());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneTile(benchmark::State& state)
{
    auto d = std::make_unique<DealtBoard>();
    const TileCell& p = d->board.TilePos[1];
    for (auto _ : state) {
        d->drawing.ClipRect = d->drawing.TileRect(p.x, p.y, p.level);
        d->drawing.DrawBoard(d->request);
        d->drawing.CopyToScreen();
        benchmark::DoNotOptimize(d->drawing.Screen.constBits());
    }
}
BENCHMARK(BM_RedrawOneTile)->Unit(benchmark::kMicrosecond);

} // namespace
