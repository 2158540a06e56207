// qmx_render IN.s3m OUT.wav [--rate 44100|22050|11025] [--mono] [--bits 8|16] [--grade 0|1|2] [--seconds N]
// qmx_render --length IN.s3m
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Turns an S3M module into a WAV file, or prints its playing time with --length. The options are
// parsed before the engine starts, so a usage error has nothing to shut down. Each path then calls
// start, does one piece of work and calls stop before it looks at the result. The samples and the
// error text are held in main's own objects, so they outlive the engine.
int usage()
{
    std::fprintf(stderr, "usage: qmx_render IN.s3m OUT.wav [--rate 44100|22050|11025] [--mono] [--bits 8|16] "
                         "[--grade 0|1|2] [--seconds N]\n       qmx_render --length IN.s3m\n");
    return 2;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    // Tested first, because these three arguments would otherwise pass as an input and an output
    // name.
    if (argc == 3 && std::strcmp(argv[1], "--length") == 0) {
        std::vector<std::uint8_t> bytes;
        if (!read_file(argv[2], bytes)) {
            std::fprintf(stderr, "qmx_render: cannot read %s\n", argv[2]);
            return 1;
        }
        if (!qmx_tool::start(error)) {
            std::fprintf(stderr, "qmx_render: %s\n", error.c_str());
            return 1;
        }
        std::uint32_t ms = 0;
        const bool ok = qmx_tool::length_ms(bytes, ms, error);
        qmx_tool::stop();
        if (!ok) {
            std::fprintf(stderr, "qmx_render: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::printf("length_ms=%u\n", ms);
        return 0;
    }
    if (argc < 3)
        return usage();
    qmx_tool::Options options;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Null for the last argument, so an option that lacks its value falls through to the usage
        // text.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--mono") {
            options.mono = true;
        } else if (a == "--rate" && value) {
            options.rate = unsigned(std::atoi(value));
            ++i;
            // atoi returns 0 for text that is not a number, and 0 is not an accepted rate.
            if (options.rate != 44100 && options.rate != 22050 && options.rate != 11025)
                return usage();
        } else if (a == "--bits" && value) {
            options.bits = std::atoi(value);
            ++i;
            if (options.bits != 8 && options.bits != 16)
                return usage();
        } else if (a == "--grade" && value) {
            options.grade = std::atoi(value);
            ++i;
            if (options.grade < 0 || options.grade > 2)
                return usage();
        } else if (a == "--seconds" && value) {
            options.seconds = std::atof(value);
            ++i;
            // Written as a negation so that a NaN from atof is refused too. A negative number must
            // not get through, since the renderer takes it to mean the whole song.
            if (!(options.seconds > 0))
                return usage();
        } else {
            return usage();
        }
    }
    // A bare tune.s3m has no parent path. Made absolute in /work it splits into /work and
    // tune.s3m, giving render_file a real directory to open.
    const std::filesystem::path in = std::filesystem::absolute(argv[1]);
    if (!qmx_tool::start(error)) {
        std::fprintf(stderr, "qmx_render: %s\n", error.c_str());
        return 1;
    }
    qmx_tool::Rendered rendered;
    const bool ok = qmx_tool::render_file(in.parent_path().string(), in.filename().string(), options, rendered, error);
    qmx_tool::stop();
    if (!ok) {
        std::fprintf(stderr, "qmx_render: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const auto wav = qmx_tool::wav_file(rendered, options);
    // Opened only after rendering has succeeded, so a failed render leaves an existing output file
    // alone.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    // A failed open leaves the stream in its failed state, so this test catches that as well.
    if (!out) {
        std::fprintf(stderr, "qmx_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
