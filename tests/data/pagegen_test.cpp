// The page generator refuses sources that would install unsound data, and writes what a
// sound source says.
#include "page_source.h"
#include "writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes the text to a file under a temporary directory named after the process id, so test
// processes running at once never share a file; writing the same name again replaces the earlier
// text.
fs::path WriteSource(const std::string& name, const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("pagegen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller parses it.
    std::ofstream(p) << text;
    return p;
}

// Problems of a source, from the parser or the checks, as one text.
std::string Problems(const std::string& text) {
    // A source the parser refuses throws SourceError, whose message becomes the whole result; a
    // source that parses gives its check problems, one per line, so an empty result means the page
    // is sound.
    try {
        const pagegen::Page page = pagegen::ParsePage(WriteSource("page5.page", text).string());
        std::string all;
        for (const std::string& p : pagegen::CheckPage(page))
            all += p + "\n";
        // The interface is written only for a page that passed every check, and because this runs
        // inside the try, a SourceError raised while writing also comes back as a problem.
        if (all.empty()) pagegen::WriteUi(page);
        return all;
    } catch (const pagegen::SourceError& e) {
        return e.what();
    }
}

// Shared opening of every test source: page 5, a 1200-unit height (which the "too tall" case fills
// with a 1200-unit gap) and the screen and header parts that field lines follow.
const std::string kHead =
    "page 5\nform 15.2\ntitle Fiduciary's Acceptance\nheight 1200\nscreen\nheader\n";
// Starts the paper part, after which the print lines ("p", "row", "sig") refer to fields in
// braces.
const std::string kCaption = "paper\ncaption\ntitle\n";

// One refused source: what names the test, source is the full page text, and expected is a phrase
// that must appear somewhere in the problems.
struct Bad {
    const char* what;
    std::string source;
    const char* expected;
};

class RefusedSource : public ::testing::TestWithParam<Bad> {};

// The expected phrase may sit anywhere among several problems, and the full problem text is
// printed when it is absent.
TEST_P(RefusedSource, IsRefusedWithItsReason) {
    const std::string problems = Problems(GetParam().source);
    EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

// Each source differs from a sound page in a single point, such as a field past 50, a repeated
// field number, a user field or calculated field left off paper, an unknown reference, a row wider
// than 7.0 in or a repeated label.
INSTANTIATE_TEST_SUITE_P(
    Generator, RefusedSource,
    ::testing::Values(
        Bad{"beyond",
            kHead + "field 51 x text \"X\" \"x\"\nfield 4 first text \"F\" \"f\"\n" + kCaption +
                "p {x} {first}\n",
            "beyond the page's last field 50"},
        Bad{"twice",
            kHead + "field 4 a text \"A\" \"a\"\nfield 4 b text \"B\" \"b\"\n" + kCaption +
                "p {a}\n",
            "declared twice"},
        Bad{"unprinted",
            kHead + "field 4 a text \"A\" \"a\"\nfield 6 b text \"B\" \"b\"\n" + kCaption +
                "p {a}\n",
            "field 6 (b) is the user's but is printed nowhere"},
        Bad{"calc not printed",
            kHead + "field 4 a text \"A\" \"a\"\nfield 5 g text always \"G\"\n" + kCaption +
                "p {a}\n",
            "calculated field 5 (g) is not on paper"},
        Bad{"unknown ref", kHead + "field 4 a text \"A\" \"a\"\n" + kCaption + "p {a} {nobody}\n",
            "no field named 'nobody'"},
        Bad{"help", kHead + "field 4 helpful text \"A\" \"a\"\n" + kCaption + "p {helpful}\n",
            "bad field name 'helpful'"},
        Bad{"first field", kHead + "field 6 a text \"A\" \"a\"\n" + kCaption + "p {a}\n",
            "first-field tag 1004"},
        Bad{"too wide", kHead + "field 4 a text \"A\" \"a\"\n" + kCaption + "row 4.0:{a} | 3.5:x\n",
            "wider than the 7.0 in line"},
        Bad{"too tall", kHead + "gap 1200\nfield 4 a text \"A\" \"a\"\n" + kCaption + "p {a}\n",
            "units but the page is 1200 high"},
        Bad{"label unquoted", kHead + "field 4 a text Label\n" + kCaption + "p {a}\n",
            "unknown option Label"},
        Bad{"same label in a section",
            kHead + "section \"Signatures\"\nfield 4 a text \"Telephone\"\nfield 5 b text \"Telephone\"\n" +
                kCaption + "p {a} {b}\n",
            "field 5 has the label \"Telephone\" of field 4 in the same section"},
        Bad{"label wider than its field",
            kHead + "field 4 a text w=2 \"Date the guardian last saw the ward\"\n" + kCaption + "p {a}\n",
            "is wider than its field"},
        Bad{"same label and part",
            kHead + "section \"S\"\npart \"the attorney's\"\nfield 4 a text \"Name\"\nfield 5 b text \"Name\"\n" +
                kCaption + "p {a} {b}\n",
            "put a part line before one of them"}),
    [](const ::testing::TestParamInfo<Bad>& i) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_': "calc not printed" becomes "calc_not_printed".
        std::string n = i.param.what;
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Field 4 fills a 3.0 in row cell on its own, and field 5 is placed in prose with an explicit
// width of 1.25 in.
TEST(Generator, WritesOneWidthLineForEveryFieldAndTheCellsWidthForASoleBlank) {
    const pagegen::Page page = pagegen::ParsePage(
        WriteSource("page5.page",
                    kHead +
                        "field 4 bank text \"Bank\" \"bank\"\nfield 5 amount money \"Amount\"\n" +
                        kCaption + "row 1.5:Bank | 3.0:={bank}\np Paid {amount:1.25} today.\n")
            .string());
    ASSERT_TRUE(pagegen::CheckPage(page).empty());
    const std::string dat = pagegen::WriteDat(page);
    // One line for each field number 0 through 50, 51 in all, whether the field is declared or
    // not.
    EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), 51);
    // Each line ends with how the blank is filled and the field's label on screen.
    EXPECT_NE(dat.find("4 1 22 0.00 1.00 2.88 0 Bank\r\n"), std::string::npos)
        << dat; // 3.0 in less the cell's padding
    // A field placed in prose takes the width written after the colon in its reference.
    EXPECT_NE(dat.find("5 1 22 0.00 1.00 1.25 0 Amount\r\n"), std::string::npos) << dat;
    // An undeclared field number still gets a line, with zeros and no label.
    EXPECT_NE(dat.find("6 0 0 0.00 1.00 0.00 0\r\n"), std::string::npos) << dat;
    const std::string rtf = pagegen::WriteRtf(page);
    // The sole blank of a cell appears as a bare marker, while a blank inside prose is wrapped in
    // underlining.
    EXPECT_NE(rtf.find("/*4/"), std::string::npos);
    EXPECT_NE(rtf.find("\\ul /$5/\\ulnone "), std::string::npos);
}

TEST(Generator, MarksBlanksFilledByHandAndListLinesAndRefusesAnUnmarkedSignatureLine) {
    const pagegen::Page page = pagegen::ParsePage(
        WriteSource("page5.page",
                    kHead + "field 4 signer text byhand \"Signer\" \"name\"\n"
                            "grid 2 user item:5:1:text:6 \"Item\"\n" +
                        kCaption + "p {item[0]} {item[1]}\nsig {signer:3.5}//Signer\n")
            .string());
    ASSERT_TRUE(pagegen::CheckPage(page).empty());
    const std::string dat = pagegen::WriteDat(page);
    EXPECT_NE(dat.find(" 1 Signer\r\n"), std::string::npos) << dat;
    EXPECT_NE(dat.find(" 2 Item, line 2\r\n"), std::string::npos) << dat;

    const pagegen::Page unmarked = pagegen::ParsePage(
        WriteSource("page5.page", kHead + "field 4 signer text \"Signer\" \"name\"\n" + kCaption +
                                      "sig {signer:3.5}//Signer\n")
            .string());
    // The same signature line with byhand removed yields exactly one problem.
    const auto problems = pagegen::CheckPage(unmarked);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("must be marked byhand"), std::string::npos) << problems[0];
}

TEST(Generator, ProseCannotFormAMarkerOrBreakTheRtf) {
    const pagegen::Page page = pagegen::ParsePage(
        WriteSource("page5.page", kHead + "field 4 a text \"A\" \"a\"\n" + kCaption +
                                      "p {a} paid /$12/ and {braces} \\ too\n")
            .string());
    // {braces} is a reference to a field that does not exist: refused.
    EXPECT_FALSE(pagegen::CheckPage(page).empty());
    const pagegen::Page ok =
        pagegen::ParsePage(WriteSource("page5.page", kHead + "field 4 a text \"A\" \"a\"\n" +
                                                         kCaption + "p {a} paid /$12/ \\ too\n")
                               .string());
    ASSERT_TRUE(pagegen::CheckPage(ok).empty());
    const std::string rtf = pagegen::WriteRtf(ok);
    // The slash of prose "/$12/" is written as the RTF hex escape \'2f, so the printed text can
    // never read as a merge marker.
    EXPECT_EQ(rtf.find("/$12/"), std::string::npos);
    EXPECT_NE(rtf.find("\\'2f$12/"), std::string::npos);
    // A literal backslash in prose is doubled so RTF does not take it for a control word.
    EXPECT_NE(rtf.find("\\\\ too"), std::string::npos);
}

} // namespace

namespace {

TEST(Generator, SecondPagesCarryTheCaseNumberAloneAndEstimateBoxesTheirOwnTag) {
    const pagegen::Page page = pagegen::ParsePage(
        WriteSource("page5.page",
                    "page 5\ntitle Second page\nheight 1200\nscreen\nheader short\n"
                    "field 4 value text \"Value\" \"v\"\nfield 6 value_est estimate w=2 \"Estimated\"\n"
                    "paper\ncaption\np Worth {value:1.2} {value_est}\n")
            .string());
    const auto problems = pagegen::CheckPage(page);
    // The streamed front() is evaluated only when the assertion fails, and then the list is not
    // empty.
    ASSERT_TRUE(problems.empty()) << problems.front();
    const std::string ui = pagegen::WriteUi(page);
    // The case number is field 0 (a computed edit), the estimate box answers to 1006.
    EXPECT_NE(ui.find("<number>1000</number>"), std::string::npos);
    const size_t box = ui.find("<widget class=\"QCheckBox\"");
    ASSERT_NE(box, std::string::npos);
    // Searching from the check box's position keeps a 1006 that occurs earlier in the file from
    // satisfying the test.
    EXPECT_NE(ui.find("<number>1006</number>", box), std::string::npos);
    const std::string rtf = pagegen::WriteRtf(page);
    EXPECT_NE(rtf.find("CASE NO. \\ul /*0/\\ulnone "), std::string::npos);
    // A short header leaves out the court heading.
    EXPECT_EQ(rtf.find("PROBATE COURT OF"), std::string::npos);
    EXPECT_NE(rtf.find("/&6/"), std::string::npos);
}

} // namespace

namespace {

// Blocks of lines under two signature lines start level when the row is aligned at the
// top; other rows keep their cells aligned at the bottom, on the line they fill.
TEST(Generator, TopRowsAlignTheirCellsAtTheTop) {
    const pagegen::Page page = pagegen::ParsePage(
        WriteSource("page5.page",
                    kHead + "field 4 a text \"A\" \"a\"\nfield 5 b text \"B\" \"b\"\n" + kCaption +
                        "row 1.0:Date | 6.0:={a}\nrow top fs=20 3.5:-{a}//Signer | 3.5:-{b}\n")
            .string());
    ASSERT_TRUE(pagegen::CheckPage(page).empty());
    const std::string rtf = pagegen::WriteRtf(page);
    // Searching backward again from just before the last row start finds the row before it, so
    // each substring holds exactly one row.
    const size_t last = rtf.rfind("\\trowd"); // the signature row
    const size_t before = rtf.rfind("\\trowd", last - 1); // the date row
    ASSERT_NE(before, std::string::npos);
    const std::string dateRow = rtf.substr(before, last - before), signRow = rtf.substr(last);
    EXPECT_NE(dateRow.find("\\clvertalb"), std::string::npos);
    EXPECT_EQ(dateRow.find("\\clvertalt"), std::string::npos);
    EXPECT_NE(signRow.find("\\clvertalt"), std::string::npos);
    EXPECT_EQ(signRow.find("\\clvertalb"), std::string::npos);
}

} // namespace

// A part line sets the part of the fields after it, so two fields may share a label in one section
// when their parts differ.
TEST(Generator, APartTellsFieldsWithOneLabelApartUntilTheNextSection) {
    const std::string source =
        kHead + "section \"Signatures\"\npart \"the attorney's\"\nfield 4 a text \"Telephone\"\n" +
        "part \"the guardian's\"\nfield 5 b text \"Telephone\"\nsection \"Other\"\nfield 6 c text \"Telephone\"\n" +
        kCaption + "p {a} {b} {c}\n";
    // An empty result means the source parsed, passed every check and its interface was written.
    ASSERT_EQ(Problems(source), "");
    const pagegen::Page page = pagegen::ParsePage(WriteSource("page5.page", source).string());
    // at throws if the field number was never declared, so a lost field fails here rather than
    // reading a default.
    EXPECT_EQ(page.fields.at(4).part, "the attorney's");
    EXPECT_EQ(page.fields.at(5).part, "the guardian's");
    EXPECT_EQ(page.fields.at(6).part, "");  // a new section ends the part
    const std::string ui = pagegen::WriteUi(page);
    // Only the start of the interface is printed on failure, to keep the output short.
    EXPECT_NE(ui.find("<property name=\"part\" stdset=\"0\"><string>the guardian's</string>"), std::string::npos)
        << ui.substr(0, 2000);
}
