// Golden runs: a test's text dump compared with an expected file kept beside the test.
#include "golden.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace golden {

namespace {

// Splits at '\n' only, so a '\r' stays in its line and counts in the comparison. A missing final
// newline leaves no trace: "a" and "a\n" both give one line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Binary mode keeps the bytes as stored, so CR LF is not folded where the platform would translate
// it. An empty file still returns true; false means it could not be opened.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

} // namespace

bool UpdateRequested()
{
    const char* value = std::getenv(kUpdateVariable);
    // Unset, empty and "0" all mean no; other values, even "no", mean yes.
    return value && *value && std::string(value) != "0";
}

std::string Beside(const char* sourceFile, const std::string& name)
{
    return (std::filesystem::path(sourceFile).parent_path() / name).string();
}

std::string Difference(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return {};
    const std::vector<std::string> a = Lines(expected), b = Lines(actual);
    const std::size_t n = a.size(), m = b.size();
    // Longest common subsequence of lines, from the back, so the walk below goes forward.
    std::vector<std::vector<std::uint32_t>> common(n + 1, std::vector<std::uint32_t>(m + 1, 0));
    // The extra last row and column stay zero as the base case. Each cell needs its lower and
    // right neighbours, hence both loops count down; testing before the decrement keeps the
    // unsigned index from wrapping at 0.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);

    struct Edit {
        char kind;        // ' ', '-' or '+'
        std::size_t line; // in expected for ' ' and '-', in actual for '+'
        const std::string* text;
    };
    std::vector<Edit> edits;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            edits.push_back({' ', i, &a[i]});
            ++i, ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // Testing j == m first keeps common[i][j + 1] inside the row. On a tie the removal
            // goes first, so a changed line reads as "-" followed by "+".
            edits.push_back({'-', i, &a[i]});
            ++i;
        } else {
            edits.push_back({'+', j, &b[j]});
            ++j;
        }
    }
    constexpr std::size_t kContext = 2, kMostLines = 200;
    // Marks each change and up to two edits on either side, clipped at both ends. With changes at
    // indexes 3, 4 and 11 of 12 edits, 1 to 6 and 9 to 11 are shown.
    std::vector<bool> shown(edits.size(), false);
    for (std::size_t k = 0; k < edits.size(); ++k)
        if (edits[k].kind != ' ')
            for (std::size_t c = k >= kContext ? k - kContext : 0; c <= k + kContext && c < edits.size(); ++c)
                shown[c] = true;
    std::ostringstream out;
    std::size_t written = 0;
    bool gap = false;
    for (std::size_t k = 0; k < edits.size(); ++k) {
        if (!shown[k]) {
            gap = true;
            continue;
        }
        // Requiring written output first means that skipped lines at the very start get no "..."
        // mark.
        if (gap && written)
            out << "...\n";
        gap = false;
        if (++written > kMostLines) {
            out << "... (more differences)\n";
            break;
        }
        out << edits[k].kind << ' ' << edits[k].line + 1 << ": " << *edits[k].text << '\n';
    }
    // Unequal texts can split into equal lines, as "a" and "a\n" do. The message keeps the result
    // non-empty, which Matches relies on to detect a difference.
    if (out.str().empty())
        out << "the texts differ only in their line ends\n";
    return out.str();
}

::testing::AssertionResult Matches(const std::string& expectedFile, const std::string& actual)
{
    // Checked before any reading, so a missing file can be created. Its directory must already
    // exist.
    if (UpdateRequested()) {
        std::ofstream out(expectedFile, std::ios::binary | std::ios::trunc);
        out << actual;
        // Closing flushes the buffer, so a late write failure shows in the stream state tested
        // next.
        out.close();
        if (!out)
            return ::testing::AssertionFailure() << "could not write " << expectedFile;
        return ::testing::AssertionSuccess() << "rewrote " << expectedFile;
    }
    std::string expected;
    if (!ReadFile(expectedFile, expected))
        return ::testing::AssertionFailure() << "no expected file " << expectedFile << "; run the test with "
                                             << kUpdateVariable << "=1 to write it from this run";
    const std::string difference = Difference(expected, actual);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run differs from " << expectedFile << " (- expected, + this run; "
                                         << kUpdateVariable << "=1 rewrites it):\n"
                                         << difference;
}

} // namespace golden
