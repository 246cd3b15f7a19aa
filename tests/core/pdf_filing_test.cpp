// The rules of PDFs for filing that need no office program: the file names and the page ranges
// of a set saved one file per form, the document's properties and their RTF, the outline of forms and sheets, and
// the incremental update that adds the outline to a PDF without touching its pages.
#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/pdf_export.h"
#include "output/pdf_filing.h"
#include "output/print_forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// One case of the per-form file name: the case number, the form's caption and the file name
// expected.
struct NameCase {
    const char* label;
    std::string caseNumber;
    std::string caption;
    std::string expected;
};

class PerFormName : public ::testing::TestWithParam<NameCase> {};

// The Plain case shows PerFormPdfName joining the case number and the caption with one space and
// appending ".pdf".
TEST_P(PerFormName, IsTheCaseNumberAndTheFormInOneFileName) {
    EXPECT_EQ(PerFormPdfName(GetParam().caseNumber, GetParam().caption), GetParam().expected);
}

// The expected names show the rules. Slashes, colons, backslashes and the other listed characters
// become "-". A line break becomes a space. An empty or blank case number is dropped along with
// its space. No expected name contains a slash.
INSTANTIATE_TEST_SUITE_P(
    Names, PerFormName,
    ::testing::Values(
        NameCase{"Plain", "2026 GA 0147", "15.8 Guardian's Account", "2026 GA 0147 15.8 Guardian's Account.pdf"},
        NameCase{"EmptyCaseNumber", "", "15.81 Bank Certificate", "15.81 Bank Certificate.pdf"},
        NameCase{"BlankCaseNumber", "   ", "15.9 Oath of Guardian", "15.9 Oath of Guardian.pdf"},
        NameCase{"SlashesInTheCaseNumber", "2026/GA:0147", "15.9 Oath of Guardian", "2026-GA-0147 15.9 Oath of Guardian.pdf"},
        NameCase{"SlashInTheCaption", "12", "27.0 Notice to Guardian: Comments/Complaints",
                 "12 27.0 Notice to Guardian- Comments-Complaints.pdf"},
        NameCase{"EveryForbiddenCharacter", "a\\b*c?d\"e<f>g|h", "Form", "a-b-c-d-e-f-g-h Form.pdf"},
        NameCase{"LineBreakInTheCaseNumber", "12\n34", "Form", "12 34 Form.pdf"},
        NameCase{"NoPathOutOfTheFolder", "../..", "Form", "-.. Form.pdf"}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.label); });

// OutlineOfForms takes each form's caption and page count, and numbers pages from 0 across the
// whole document.
TEST(PdfOutline, OneBookmarkPerFormAndOnePerSheetOfAFormOfSeveral) {
    // Traced through: the worksheet is page 0, and the three-page account starts at 0 + 1 = 1. The
    // form with no pages is left out. The certificate starts at 1 + 3 = 4, so its second page is
    // 5.
    const auto outline = OutlineOfForms({{"General Information Worksheet", 1},
                                         {"15.8 Guardian's Account", 3},
                                         {"Nothing printed", 0},
                                         {"15.81 Bank Certificate", 2}});
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[0].title, "General Information Worksheet");
    EXPECT_EQ(outline[0].page, 0);
    // A form of one page gets no sheet bookmarks.
    EXPECT_TRUE(outline[0].children.empty());
    EXPECT_EQ(outline[1].title, "15.8 Guardian's Account");
    EXPECT_EQ(outline[1].page, 1);
    ASSERT_EQ(outline[1].children.size(), 3u);
    // Each sheet is titled "Page k of n" and points to its own page; here that is 1 + 1 = 2.
    EXPECT_EQ(outline[1].children[1].title, "Page 2 of 3");
    EXPECT_EQ(outline[1].children[1].page, 2);
    EXPECT_EQ(outline[2].page, 4);
    EXPECT_EQ(outline[2].children.back().title, "Page 2 of 2");
    EXPECT_EQ(outline[2].children.back().page, 5);
}

// Fills a store with the answers that the document properties are built from.
class PdfPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        store->Set(1, 0, 0, "Delaware");
        store->Set(1, 0, 4, "2026 GA 0147");
        store->Set(1, 0, 14, "Eleanor Whitcombe");
        store->Set(1, 0, 23, "Thomas Whitcombe");
        store->Set(1, 0, 29, "Ruth Alder, Esq.");
    }
    std::unique_ptr<TAnswer> store = std::make_unique<TAnswer>();
};

// The title puts the ward's name before the forms, and the author follows the PdfAuthor choice.
// The keywords carry the form number taken from the caption.
TEST_F(PdfPropertiesTest, NameTheWardTheFormsTheCaseAndTheChosenAuthor) {
    const PdfProperties p = PropertiesOfForms(*store, {"15.8 Guardian's Account"}, PdfAuthor::Guardian);
    EXPECT_EQ(p.title, "Eleanor Whitcombe: 15.8 Guardian's Account");
    EXPECT_EQ(p.author, "Thomas Whitcombe");
    EXPECT_EQ(p.subject, "Guardianship of Eleanor Whitcombe, case 2026 GA 0147, Delaware County");
    EXPECT_EQ(p.keywords, "guardianship, probate court, form 15.8, Delaware County, case 2026 GA 0147");
    EXPECT_EQ(PropertiesOfForms(*store, {"15.8 Guardian's Account"}, PdfAuthor::Attorney).author, "Ruth Alder, Esq.");
    const PdfProperties several =
        PropertiesOfForms(*store, {"General Information Worksheet", "15.81 Bank Certificate"}, PdfAuthor::Guardian);
    // Several forms are joined with "; " in the title.
    EXPECT_EQ(several.title, "Eleanor Whitcombe: General Information Worksheet; 15.81 Bank Certificate");
    EXPECT_EQ(several.keywords.find("form General"), std::string::npos);  // a worksheet has no form number
}

// Each missing answer drops just its own part of the subject and keywords, and a blank case number
// counts as missing.
TEST_F(PdfPropertiesTest, LeaveOutWhatIsEmpty) {
    store->Set(1, 0, 4, "  ");
    store->Set(1, 0, 0, "");
    const PdfProperties p = PropertiesOfForms(*store, {"15.9 Oath of Guardian"}, PdfAuthor::Guardian);
    EXPECT_EQ(p.subject, "Guardianship of Eleanor Whitcombe");
    EXPECT_EQ(p.keywords, "guardianship, probate court, form 15.9");
    store->Set(1, 0, 14, "");
    // Without the ward's name, the title is the forms alone, with no colon.
    EXPECT_EQ(PropertiesOfForms(*store, {"15.9 Oath of Guardian"}, PdfAuthor::Guardian).title, "15.9 Oath of Guardian");
}

// InsertRtfInfo adds an \info group with one subgroup for each non-empty property; the empty third
// field gets no subgroup.
TEST(RtfInfo, GoesAfterTheColourTableWithItsTextEscaped) {
    std::string document = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n{\\colortbl;\\red0\\green0\\blue0;}\r\n\\paperw12240 x}";
    InsertRtfInfo(document, {"Zo\xc3\xab {O'Hara} \\ \xe2\x80\x94 \xe4\xb8\xad", "A", "", "k"});
    // The group lands right after the colour table, ahead of the line break that followed it.
    EXPECT_EQ(document,
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n{\\colortbl;\\red0\\green0\\blue0;}"
              "{\\info{\\title Zo\\'eb \\{O'Hara\\} \\\\ \\'97 \\u20013?}{\\author A}{\\keywords k}}\r\n\\paperw12240 x}");
}

TEST(RtfInfo, WithoutAColourTableFollowsTheFontTable) {
    // With no colour table, the group goes right after the font table.
    std::string document = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}x}";
    InsertRtfInfo(document, {"T", "", "", ""});
    EXPECT_EQ(document, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}x}");
}

// A small PDF as the office program writes one: one classic cross-reference table, the
// document information, XMP metadata; `pages` pages in one page tree.
std::string SmallPdf(int pages, bool xrefStream = false) {
    // Object numbers: 1 is the catalog, 2 the page tree, 3 the document information, 4 the XMP
    // metadata, and the pages follow from 5.
    std::vector<std::string> objects;  // object n is objects[n - 1]
    std::string kids;
    // Three pages give kids 5, 6 and 7, which is why a bookmark to the third page points at object
    // 7.
    for (int p = 0; p < pages; ++p) kids += std::to_string(5 + p) + " 0 R ";
    // The title's apostrophe is escaped twice; FinishPdf is expected to mend this kind of
    // metadata.
    const std::string xmp = "<x:xmpmeta><rdf:RDF><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Zo&amp;apos;s"
                            "</rdf:li></rdf:Alt></dc:title><pdf:Keywords>guardianship</pdf:Keywords><pdf:Producer>Office 1</pdf:Producer>"
                            "</rdf:RDF></x:xmpmeta>";
    objects.push_back("<</Type/Catalog/Pages 2 0 R\n/ViewerPreferences<</DisplayDocTitle true\n>>\n/Lang(en-US)"
                      "/MarkInfo<</Marked true>>/Metadata 4 0 R>>");
    objects.push_back("<</Type/Pages\n/Kids[ " + kids + "]\n/Count " + std::to_string(pages) + ">>");
    objects.push_back("<</Title<FEFF005A006F00270073>\n/Producer<FEFF004F0066006600690063006500200031>>>");
    objects.push_back("<</Type/Metadata/Subtype/XML/Length " + std::to_string(xmp.size()) + ">>\nstream\n" + xmp +
                      "\nendstream");
    for (int p = 0; p < pages; ++p) objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>");
    std::string pdf = "%PDF-1.6\n";
    std::vector<size_t> offsets;
    for (size_t n = 0; n < objects.size(); ++n) {
        // Records each object's byte offset for the cross-reference table.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n\n";
    }
    // Where the cross-reference section starts; startxref must hold this value.
    const size_t xref = pdf.size();
    if (xrefStream) {
        // This variant uses a cross-reference stream instead of a table, which is a kind FinishPdf
        // refuses.
        pdf += std::to_string(objects.size() + 1) + " 0 obj\n<</Type/XRef>>\nstream\nendstream\nendobj\n";
    } else {
        // One subsection starting at object 0, whose entry is the free-list head with generation
        // 65535.
        pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        char entry[32];
        for (size_t o : offsets) {
            // Each entry is ten digits of offset, five of generation, "n", and a space before the
            // newline: twenty bytes in all.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
            pdf += entry;
        }
        // /DocChecksum is in the trailer so the test can check that the update leaves it out.
        pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R\n/Info 3 0 R\n/ID [ <AB>\n<AB> ]\n"
               "/DocChecksum /00>>\n";
    }
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The set one file per form: the whole printed once and each form on its own, each form's
// pages within the whole, its own name, properties and outline.
TEST(PrintFormsForFiling, GivesEachFormItsPagesOfTheWholeItsNameAndItsProperties) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    // TLW_BIN_DIR comes from the build and names the folder holding the demo client file.
    ASSERT_TRUE(ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets));
    // The process id keeps parallel runs from sharing the scratch folder, which is removed at the
    // end.
    const fs::path scratch = fs::temp_directory_path() / ("tlw-filingset-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    MergeState state;
    std::vector<PdfJob> jobs;
    std::string error;
    ASSERT_TRUE(PrintFormsForFiling(*store, sheets, state, InstalledPrintFolders(TLW_BIN_DIR "/"), {11, 12, 37},
                                    "demo.gd6", PdfAuthor::Attorney, scratch.string(), "/filed", jobs, &error))
        << error;
    struct Expected {
        std::string pdf;
        int firstPage, pageCount;
    };
    // The page ranges run on through the whole: 1 + 4 = 5, then 5 + 1 = 6.
    const std::vector<Expected> expected = {{"/filed/2026 GA 0147 15.8 Guardian's Account.pdf", 1, 4},
                                            {"/filed/2026 GA 0147 15.81 Bank Certificate.pdf", 5, 1},
                                            {"/filed/2026 GA 0147 27.5 Annual Registration.pdf", 6, 2}};
    ASSERT_EQ(jobs.size(), expected.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(expected[i].pdf);
        EXPECT_EQ(jobs[i].pdf, expected[i].pdf);
        EXPECT_EQ(jobs[i].whole, (scratch / "forms.rtf").string());
        EXPECT_EQ(jobs[i].firstPage, expected[i].firstPage);
        EXPECT_EQ(jobs[i].pageCount, expected[i].pageCount);
        // Every form's job asks to be finished after conversion.
        EXPECT_TRUE(jobs[i].finish);
        ASSERT_TRUE(jobs[i].properties);
        // rfind from position 0 checks that the title starts with the ward's name.
        EXPECT_EQ(jobs[i].properties->title.rfind("Eleanor Margaret Whitcombe: ", 0), 0u);
        ASSERT_FALSE(jobs[i].outline.empty());
        // 28 is the length of that prefix, so the first bookmark is the form part of the title.
        EXPECT_EQ(jobs[i].outline[0].title, jobs[i].properties->title.substr(28));
        // The form's own document, for a conversion without the whole, names just this form.
        const auto own = ReadWholeFile(jobs[i].document);
        ASSERT_TRUE(own);
        EXPECT_NE(own->find("{\\title " + jobs[i].properties->title + "}"), std::string::npos);
    }
    // The four-page account gets one sheet bookmark per page.
    EXPECT_EQ(jobs[0].outline[0].children.size(), 4u);
    // The whole names every form of the set.
    const auto whole = ReadWholeFile((scratch / "forms.rtf").string());
    ASSERT_TRUE(whole);
    // The whole's title lists all three captions, joined with "; ".
    EXPECT_NE(whole->find("15.8 Guardian's Account; 15.81 Bank Certificate; 27.5 Annual Registration"),
              std::string::npos);
    fs::remove_all(scratch);
}

class FinishPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-finishpdf-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& bytes) {
        const fs::path p = dir / "made.pdf";
        // Binary mode keeps the bytes exactly as written, so the offsets SmallPdf computed stay
        // true on disk.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path dir;
};

// FinishPdf takes the path, the outline, optional properties and an optional place for a refusal's
// reason, and appends an incremental update.
TEST_F(FinishPdfTest, AddsTheOutlineAfterTheBytesThatWereThere) {
    const std::string original = SmallPdf(3);
    const fs::path pdf = Write(original);
    std::string why;
    ASSERT_TRUE(FinishPdf(pdf.string(), OutlineOfForms({{"15.8 Guardian's Account", 2}, {"15.81 Bank", 1}}), nullptr, &why)) << why;
    const std::string finished = Read(pdf);
    // The original bytes must be an unchanged prefix of the finished file; the update is
    // everything that follows.
    ASSERT_EQ(finished.compare(0, original.size(), original), 0) << "the pages' bytes stay as they were";
    const std::string update = finished.substr(original.size());
    EXPECT_NE(update.find("/Outlines "), std::string::npos);
    EXPECT_NE(update.find("/PageMode /UseOutlines"), std::string::npos);
    // The catalog is rewritten in the update with its old entries kept.
    EXPECT_NE(update.find("/Lang (en-US)"), std::string::npos) << "the catalog keeps its entries";
    // /Prev points at the old table. The offset of "xref" is one past its leading newline, the
    // same value SmallPdf put in startxref.
    EXPECT_NE(update.find("/Prev " + std::to_string(original.find("\nxref\n") + 1)), std::string::npos);
    // The update's trailer does not carry the old checksum.
    EXPECT_EQ(update.find("/DocChecksum"), std::string::npos);
    // The bookmarks open the pages: the second form its third page, object 7.
    EXPECT_NE(update.find("/Dest[7 0 R/Fit]"), std::string::npos);
    // A negative count folds the entry; here it hides the form's two sheets.
    EXPECT_NE(update.find("/Count -2"), std::string::npos) << "the sheets folded under their form";
    // "Page 1 of 2" in UTF-16BE.
    EXPECT_NE(update.find("<FEFF0050006100670065002000310020006F006600200032>"), std::string::npos);
    EXPECT_EQ(finished.substr(finished.size() - 6), "%%EOF\n");
    EXPECT_TRUE(LooksLikePdf(pdf.string()));
}

TEST_F(FinishPdfTest, NamesTheProgramAsProducerAndMendsTheMetadataTwiceEscaped) {
    const fs::path pdf = Write(SmallPdf(1));
    // Both the properties and the reason may be null.
    ASSERT_TRUE(FinishPdf(pdf.string(), {}, nullptr, nullptr));
    // SmallPdf is deterministic, so its size marks where the update starts.
    const std::string update = Read(pdf).substr(SmallPdf(1).size());
    EXPECT_NE(update.find("<pdf:Producer>Tallowby"), std::string::npos);
    // The new producer entry keeps the old producer in brackets.
    EXPECT_NE(update.find("(pages by Office 1)</pdf:Producer>"), std::string::npos);
    // The new metadata undoes the title's double escape.
    EXPECT_NE(update.find("<rdf:li xml:lang=\"x-default\">Zo's</rdf:li>"), std::string::npos);
    EXPECT_NE(update.find("/Producer <FEFF00540061006C006C006F0077006200790"), std::string::npos);
    EXPECT_EQ(update.find("/Outlines"), std::string::npos);  // no forms, no outline
}

TEST_F(FinishPdfTest, APartGivesItsOwnPropertiesInTheInformationAndTheMetadataAlike) {
    const fs::path pdf = Write(SmallPdf(1));
    PdfProperties part;
    part.title = "Zoë Smith: 15.81 Bank";
    part.author = "";  // none: the whole's author is taken away, not left standing
    part.subject = "Guardianship of Zoë Smith";
    part.keywords = "guardianship, form 15.81";
    std::string why;
    ASSERT_TRUE(FinishPdf(pdf.string(), {}, &part, &why)) << why;
    const std::string update = Read(pdf).substr(SmallPdf(1).size());
    const size_t info = update.find("/Title ");
    ASSERT_NE(info, std::string::npos);
    // The information object is cut at the first "endobj" after its title.
    const std::string infoObject = update.substr(0, update.find("endobj", info));
    // "Zoë" in UTF-16BE, and the metadata saying the same words.
    EXPECT_NE(infoObject.find("<FEFF005A006F00EB0020"), std::string::npos);
    // An empty author removes the entry instead of writing an empty one.
    EXPECT_EQ(infoObject.find("/Author"), std::string::npos);
    EXPECT_NE(update.find("<rdf:li xml:lang=\"x-default\">Zoë Smith: 15.81 Bank</rdf:li>"), std::string::npos);
    EXPECT_NE(update.find("<pdf:Keywords>guardianship, form 15.81</pdf:Keywords>"), std::string::npos);
    EXPECT_TRUE(LooksLikePdf(pdf.string()));
}

TEST_F(FinishPdfTest, RefusesAPdfOfAnotherKindAndLeavesItAsItWas) {
    // A cross-reference stream, a file with no cross-reference at all and an empty file are each
    // refused with a reason and left unchanged, byte for byte.
    for (const std::string& bytes : {SmallPdf(1, true), std::string("%PDF-1.7 new\n%%EOF\n"), std::string("")}) {
        const fs::path pdf = Write(bytes);
        std::string why;
        EXPECT_FALSE(FinishPdf(pdf.string(), OutlineOfForms({{"Form", 1}}), nullptr, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Read(pdf), bytes);
    }
    // Finished once, it is not finished again (a second update would stack outlines).
    const fs::path pdf = Write(SmallPdf(1));
    ASSERT_TRUE(FinishPdf(pdf.string(), OutlineOfForms({{"Form", 1}}), nullptr, nullptr));
    const std::string once = Read(pdf);
    // The second call is refused, and the file stays as the first call left it.
    EXPECT_FALSE(FinishPdf(pdf.string(), OutlineOfForms({{"Form", 1}}), nullptr, nullptr));
    EXPECT_EQ(Read(pdf), once);
}

TEST_F(FinishPdfTest, APdfWhoseBookmarksCannotBeAddedIsKeptAndTheCallerTold) {
    std::ofstream(dir / "a.rtf") << "{\\rtf1 x}";
    std::ofstream(dir / "Old.pdf") << "%PDF-1.4 old\n%%EOF\n";
    ErrorRecorder errors;
    PdfOptions options;
    options.office = "/fake/soffice";
    std::vector<std::string> told;
    // This is called with the final path when the outline could not be added, and it must be given
    // a reason.
    options.unfinished = [&told](const std::string& pdf, const std::string& why) {
        EXPECT_FALSE(why.empty());
        told.push_back(pdf);
    };
    // The PDF this writes has no cross-reference table, so the outline cannot be added to it.
    auto run = [](const std::vector<std::string>& argv, std::chrono::milliseconds) {
        for (size_t i = 0; i + 1 < argv.size(); ++i)
            if (argv[i] == "--outdir") std::ofstream(fs::path(argv[i + 1]) / "a.pdf") << "%PDF-1.7 new\n%%EOF\n";
        return ProcessOutcome{ProcessOutcome::Status::Exited, 0, ""};
    };
    // Aggregate order: the document, the final PDF, whether to finish it, and the outline.
    PdfJob job{(dir / "a.rtf").string(), (dir / "Old.pdf").string(), true, OutlineOfForms({{"Form", 1}})};
    // A PDF that could not be finished still counts as written and replaces the old file.
    EXPECT_EQ(ConvertToPdf({job}, options, run), std::vector<bool>{true});
    EXPECT_EQ(Read(dir / "Old.pdf"), "%PDF-1.7 new\n%%EOF\n");
    EXPECT_EQ(told, std::vector<std::string>{(dir / "Old.pdf").string()});
    // No report is made; the caller is told through options.unfinished instead.
    EXPECT_TRUE(errors.Empty());
}

} // namespace
} // namespace tlw
