// The statement memory belongs to the client: read with its file, written beside it with
// every save (Save As too), carried into the next account's client, gone with New; and an
// import is one step of the history.
#include "files/client_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

class StatementDocument : public ::testing::Test {
protected:
    // Each test gets its own copy of the fixture client in a fresh folder, so saves and statement
    // files never touch the fixture itself or another test.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-stdoc-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        client = (dir / "Client.gd6").string();
        // TLW_FIXTURES comes from the build; the file is copied so that the test can save over it.
        fs::copy_file(fs::path(TLW_FIXTURES) / "recalc" / "small_client.gd6", client);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Points the recovery folder inside the test folder, so nothing is written outside it.
    DocumentSettings Settings() const {
        DocumentSettings s;
        s.recoveryFolder = (dir / "Recovery").string();
        return s;
    }
    // A reviewed import of one deposit and one check.
    static ImportProposal Proposal(const std::string& description) {
        Statement st;
        StatementTransaction in;
        in.date = Date{2026, 2, 3};
        in.cents = 189000;
        in.payee = "SSA TREAS 310 XXSOC SEC";
        in.account = "0004471";
        in.fitid = "F1";
        // The check starts as a copy of the deposit, so it keeps the same date and account and
        // differs only in amount, payee, check number and id.
        StatementTransaction out = in;
        out.cents = -4900;
        out.payee = "CHECK 1043";
        out.checkNumber = "1043";
        out.fitid = "F2";
        st.transactions = {in, out};
        // The closing balance read back at the end of the first test comes from this entry.
        st.balances.push_back({"0004471", 123456, Date{2026, 2, 28}});
        // Passing empty worksheets, memory and the last argument means nothing is already known,
        // so both rows are proposed as new.
        auto p = ProposeImport({st}, {}, {}, {});
        // Only the first row, the deposit, gets a description; this is the text the memory must
        // remember for its payee.
        p.rows[0].description = description;
        return p;
    }
    fs::path dir;
    std::string client;
};

TEST_F(StatementDocument, WhatAnImportLearnsIsSavedBesideTheFileAndReadWithIt) {
    ClientDocument doc(Settings());
    ASSERT_TRUE(doc.Open(client).Ok());
    const int rowsBefore = doc.Sheets().ASchedList.RowCount();
    // Both transactions are taken, yet the asset worksheet gains just one row, so only one of the
    // two lands on that sheet.
    EXPECT_EQ(doc.ImportStatements(Proposal("Social Security benefit")), 2);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Sheets().ASchedList.RowCount(), rowsBefore + 1);
    ASSERT_EQ(doc.Save().status, SaveStatus::Saved);
    // The memory file takes the client's name with the .statements extension, in the same folder.
    ASSERT_TRUE(fs::exists(dir / "Client.statements"));

    ClientDocument again(Settings());
    doc.Close();
    const OpenResult opened = again.Open(client);
    ASSERT_TRUE(opened.Ok());
    EXPECT_TRUE(opened.statementMemoryError.empty());
    // The payee key lacks the "310" word of the payee text, so the memory stores this payee under
    // a form with that number left out.
    EXPECT_EQ(again.Statements().payees.at("SSA TREAS XXSOC SEC").description, "Social Security benefit");
    ASSERT_TRUE(again.Statements().accounts.at("0004471").closing);
    EXPECT_EQ(again.Statements().accounts.at("0004471").closing->cents, 123456);

    // Save As takes the memory to the new name.
    const std::string copy = (dir / "Copy.gd6").string();
    ASSERT_EQ(again.SaveAs(copy).status, SaveStatus::Saved);
    EXPECT_TRUE(fs::exists(dir / "Copy.statements"));
}

TEST_F(StatementDocument, TheNextAccountKnowsThisYearsPayeesAndNewForgetsThem) {
    ClientDocument doc(Settings());
    ASSERT_TRUE(doc.Open(client).Ok());
    doc.ImportStatements(Proposal("Social Security benefit"));
    auto store = std::make_unique<TAnswer>();
    // The new account starts from a fresh answer store and the current worksheets, under a new
    // file name in the same folder.
    doc.StartDerived(std::move(store), doc.Sheets(), (dir / "Second.gd6").string());
    EXPECT_EQ(doc.Statements().payees.count("SSA TREAS XXSOC SEC"), 1u);
    EXPECT_TRUE(doc.Statements().leftOut.empty()) << "last year's left-out rows are no question of the new year";
    doc.New();
    EXPECT_TRUE(doc.Statements().Empty());
}

TEST_F(StatementDocument, AnImportIsOneStepOfTheHistory) {
    ClientDocument doc(Settings());
    ASSERT_TRUE(doc.Open(client).Ok());
    const Worksheets before = doc.Sheets();
    doc.ImportStatements(Proposal("Social Security benefit"));
    // RecordStep is called after the import, so the undo step covers the import as a whole.
    ASSERT_TRUE(doc.RecordStep("Import Statements"));
    EXPECT_EQ(doc.UndoName(), "Import Statements");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Sheets(), before);
    // Undo returns to the opened state, so the document is no longer marked changed.
    EXPECT_FALSE(doc.Modified());
    // Undone, the same statement is offered again, not taken for imported before.
    auto p = Proposal("x");
    // The statement is rebuilt from the same source transactions and checked against the sheets
    // and memory as they are after the undo.
    auto proposed = ProposeImport({Statement{"", {p.rows[0].source, p.rows[1].source}, {}, {}}}, doc.Sheets(),
                                  doc.Statements(), {});
    // noteText is printed on failure, so a row that is not ticked shows the reason the proposal
    // gave.
    for (const auto& r : proposed.rows) EXPECT_TRUE(r.ticked) << r.noteText;
}

TEST_F(StatementDocument, AnUnreadableMemoryIsSaidAndTheClientStillOpens) {
    // A memory file that cannot be read must not stop the client from opening.
    std::ofstream(dir / "Client.statements") << "not a memory\n";
    ClientDocument doc(Settings());
    const OpenResult opened = doc.Open(client);
    ASSERT_TRUE(opened.Ok());
    // The message names the memory file, so the user can tell which file could not be read.
    EXPECT_NE(opened.statementMemoryError.find("Client.statements"), std::string::npos) << opened.statementMemoryError;
    EXPECT_TRUE(doc.Statements().Empty());
}

} // namespace
} // namespace tlw
