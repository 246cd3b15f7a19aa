// A ward's name as the file name Save As proposes.
#include "util/file_names.h"

#include <gtest/gtest.h>

using namespace tlw;

// One Save As case: the text typed as a ward's name, the exact file name FileNameFromText must
// return for it, and a label that only names the generated test.
struct NameCase {
    const char* label;
    const char* typed;
    const char* expected;
};

class FileNameFromTextTest : public ::testing::TestWithParam<NameCase> {};

// Each case compares the whole result, so a change to one rule shows up in its own case; for
// example "Smith Jr." loses only its final dot, while "//" becomes "--" rather than "Untitled".
TEST_P(FileNameFromTextTest, GivesOneFileName) {
    EXPECT_EQ(FileNameFromText(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameFromTextTest,
    ::testing::Values(NameCase{"plain", "Mary Ellen Smith", "Mary Ellen Smith"},
                      NameCase{"trimmed", "  Mary Smith \t", "Mary Smith"},
                      NameCase{"slashes", "Smith/Jones \\ Doe", "Smith-Jones - Doe"},
                      NameCase{"reserved", "A:B*C?D\"E<F>G|H", "A-B-C-D-E-F-G-H"},
                      NameCase{"line break inside", "Mary\r\nSmith", "Mary  Smith"},
                      NameCase{"accents kept", "Zo\xc3\xab Ni\xc3\xb1o", "Zo\xc3\xab Ni\xc3\xb1o"},
                      NameCase{"trailing dots", "Smith Jr.", "Smith Jr"},
                      NameCase{"leading dot", ". Smith", "Smith"},
                      NameCase{"empty", "", "Untitled"},
                      NameCase{"blanks", "   ", "Untitled"},
                      NameCase{"only dots", "..", "Untitled"},
                      NameCase{"only separators", "//", "--"}),
    [](const ::testing::TestParamInfo<NameCase>& param) {
        // Test names given to gtest may hold only letters, digits and underscores, so the blanks
        // in labels such as "line break inside" become underscores; no label here has any other
        // such character.
        std::string name = param.param.label;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });
