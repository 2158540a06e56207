// Tests of the converters, the voice mixing and the mix schedule.
#include "qmx_test_support.h"

#include <cmath>
#include <numeric>

namespace {

using qmx_mix_test = qmx_test;

TEST_F(qmx_mix_test, smoke_a_note_sounds)
{
    s3m::Song song = basic_song();
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 64, s3m::NO_COMMAND, 0};
    ASSERT_NE(start(song), nullptr);
    const auto out = mix16(4410);
    int peak = 0;
    for (auto s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);
}

} // namespace
