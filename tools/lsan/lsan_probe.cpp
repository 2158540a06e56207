// Leaks on purpose for the suppression test: "system" loses a block the font library allocated,
// "ours" loses a block of its own.
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>

namespace {
void* volatile g_kept = nullptr;

[[gnu::noinline]] void lose_system_block()
{
    g_kept = FcPatternCreate();
    g_kept = nullptr;
}

[[gnu::noinline]] void lose_own_block()
{
    g_kept = std::malloc(123);
    g_kept = nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "system") == 0)
        lose_system_block();
    else if (argc > 1 && std::strcmp(argv[1], "ours") == 0)
        lose_own_block();
    return 0;
}
