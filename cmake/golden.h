// Golden runs: a test's text dump compared with an expected file kept beside the test.
//
//   GOLDEN_EXPECT("deal.golden", dump);   // the file beside the test's own source file
//
// On a difference the test fails with the differing lines, expected ("-") against produced ("+").
// With GOLDEN_UPDATE=1 in the environment the expected file is written from the dump instead
// (and the test passes), for a change that means to alter the output: review the diff, then commit.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace golden {

// The name of the variable that makes Matches rewrite the expected files.
inline constexpr const char* kUpdateVariable = "GOLDEN_UPDATE";

// True when the environment asks for the expected files to be rewritten.
bool UpdateRequested();

// The path of `name` in the directory of `sourceFile` (pass __FILE__).
std::string Beside(const char* sourceFile, const std::string& name);

// The lines of expected and actual that differ, each with its line number (in expected, or in
// actual for a "+" line), and a few lines of context around them; empty when the two are equal.
std::string Difference(const std::string& expected, const std::string& actual);

// Compares actual with the contents of expectedFile, or rewrites the file when asked to.
::testing::AssertionResult Matches(const std::string& expectedFile, const std::string& actual);

} // namespace golden

#define GOLDEN_EXPECT(name, actual) EXPECT_TRUE(::golden::Matches(::golden::Beside(__FILE__, name), actual))
