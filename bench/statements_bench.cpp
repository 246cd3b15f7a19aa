// A busy ward's year of bank statements: 10,000 transactions across an OFX file (through the
// OFX library), a QIF file and a CSV file, read and proposed as worksheet rows against the
// sample client (its worksheets and a memory of last year's 10,000 imported transactions).
// Compare BM_ReadAndPropose with BM_ReadBytesOnce: the review is ready in a small multiple of
// reading the files' bytes, and far under half a second.
#include "account/statement_import.h"
#include "calc/recalc.h"
#include "files/client_file.h"
#include "statements/statement_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#ifndef TLW_BIN_DIR
// Without a build definition the folder is relative to the working directory, so the run must
// start where build/bin/demo.gd6 can be found.
#define TLW_BIN_DIR "build/bin"
#endif

namespace {

namespace fs = std::filesystem;
// The three counts add up to 10,000; BM_ReadStatements reports that sum as its counter, and
// BM_ReadAndPropose expects exactly that many proposed rows.
constexpr int kOfx = 4000, kQif = 3000, kCsv = 3000;

// Each file picks its payee with i % 10 at a different offset (0, 3 and 7), and the client's
// memory learns all ten names.
const char* const kPayees[] = {"SSA TREAS 310 XXSOC SEC", "STRS PENSION DIR DEP", "WILLOW CREEK ASSISTED LIVING",
                               "DELAWARE PHARMACY #221", "KROGER #455", "AEP OHIO ELECTRIC", "DEL-CO WATER",
                               "BUCKEYE FIDELITY SURETY", "CHECK", "ATM WITHDRAWAL"};

// Turns an index into a 2026 date as YYYYMMDD, with 28 days a month so every day exists; for
// example i = 30 gives month 1 + (30 / 28) % 12 = 2 and day 1 + 30 % 28 = 3, so "20260203". Dates
// repeat after 336 indexes.
std::string Day(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "2026%02d%02d", 1 + (i / 28) % 12, 1 + i % 28);
    return buf;
}

struct Files {
    fs::path dir, ofx, qif, csv;
};

const Files& TheFiles() {
    // The files are written on the first call only and shared by every benchmark; the process id
    // in the folder name keeps runs that happen at the same time apart.
    static const Files files = [] {
        Files f;
        f.dir = fs::temp_directory_path() / ("tlw-statements-bench-" + std::to_string(::getpid()));
        fs::create_directories(f.dir);
        f.ofx = f.dir / "checking.ofx";
        f.qif = f.dir / "savings.qif";
        f.csv = f.dir / "card.csv";
        {
            std::ofstream o(f.ofx, std::ios::binary);
            // The SGML header and one checking statement for account 0004471, which is also the
            // account of every remembered transaction in TheClient's memory.
            o << "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
                 "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
                 "<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n"
                 "<BANKACCTFROM>\r\n<BANKID>041215663\r\n<ACCTID>0004471\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
                 "<BANKTRANLIST>\r\n<DTSTART>20260101\r\n<DTEND>20261231\r\n";
            // When i % 3 is 0 the row is a credit with a positive amount, otherwise a debit with a
            // minus sign; cents are not padded, so i = 5 gives "-15.5". FITIDs start with B, while
            // the remembered ones start with A.
            for (int i = 0; i < kOfx; ++i)
                o << "<STMTTRN>\r\n<TRNTYPE>" << (i % 3 ? "DEBIT" : "CREDIT") << "\r\n<DTPOSTED>" << Day(i)
                  << "120000\r\n<TRNAMT>" << (i % 3 ? "-" : "") << 10 + i % 977 << "." << i % 100 << "\r\n<FITID>B"
                  << i << "\r\n<NAME>" << kPayees[i % 10] << "\r\n</STMTTRN>\r\n";
            o << "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1000.00\r\n<DTASOF>20261231\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
                 "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
        }
        {
            std::ofstream q(f.qif, std::ios::binary);
            // Each QIF record is a date, an amount, a payee and a check number 2000 + i, ended by
            // a caret line.
            q << "!Type:Bank\n";
            for (int i = 0; i < kQif; ++i) {
                const std::string d = Day(i);
                // Characters 4–5 and 6–7 of the YYYYMMDD string give MM/DD; every fourth amount (i
                // % 4 == 0) is positive.
                q << "D" << d.substr(4, 2) << "/" << d.substr(6, 2) << "/2026\nT" << (i % 4 ? "-" : "") << 5 + i % 311
                  << ".25\nP" << kPayees[(i + 3) % 10] << "\nN" << 2000 + i << "\n^\n";
            }
        }
        {
            std::ofstream c(f.csv, std::ios::binary);
            // The five header columns match the positions that CardLayout gives; check number and
            // balance stay empty on every row.
            c << "Date,Description,Amount,Check Number,Balance\n";
            for (int i = 0; i < kCsv; ++i) {
                const std::string d = Day(i);
                c << d.substr(4, 2) << "/" << d.substr(6, 2) << "/2026,\"" << kPayees[(i + 7) % 10] << "\","
                  << (i % 5 ? "-" : "") << 1 + i % 97 << ".10,,\n";
            }
        }
        // atexit takes only a plain function, so the lambda captures nothing and builds the folder
        // path again from the process id.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("tlw-statements-bench-" + std::to_string(::getpid())), ec);
        });
        return f;
    }();
    return files;
}

tlw::CsvLayout CardLayout() {
    tlw::CsvLayout l;
    l.name = "card";
    l.date = 0, l.description = 1, l.amount = 2, l.check = 3, l.balance = 4;
    return l;
}

// Reads OFX, QIF and CSV in that order; a file that cannot be read stops the program with its
// error instead of timing an empty result.
std::vector<tlw::Statement> ReadAll() {
    const Files& f = TheFiles();
    const tlw::CsvLayout layout = CardLayout();
    std::vector<tlw::Statement> out;
    for (const fs::path& p : {f.ofx, f.qif, f.csv}) {
        std::string error;
        auto st = tlw::ReadStatementFile(p.string(), &layout, &error);
        if (!st) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        out.push_back(std::move(*st));
    }
    return out;
}

struct Client {
    tlw::TAnswer store;
    tlw::Worksheets sheets;
    tlw::StatementMemory memory;
};

const Client& TheClient() {
    // Built once on the first call and kept for the whole process. Page 12 fields 7 and 8 are set
    // to the first and last day of 2026, the year of every generated date.
    static Client* client = [] {
        auto* c = new Client;
        std::ifstream in(TLW_BIN_DIR "/demo.gd6", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        tlw::ReadClientFile(bytes, c->store, c->sheets);
        tlw::Calculate(c->store, c->sheets);
        c->store.Set(12, 0, 7, "1/1/2026");
        c->store.Set(12, 0, 8, "12/31/2026");
        // Last year's import: every payee learned, every transaction remembered.
        for (int i = 0; i < 10000; ++i)
            c->memory.imported.push_back({"0004471", "A" + std::to_string(i), tlw::Date{2025, 1 + i % 12, 1 + i % 28},
                                          -100 - i, tlw::PayeeKey(kPayees[i % 10]), tlw::WorksheetKind::Expense});
        for (const char* p : kPayees) c->memory.payees[tlw::PayeeKey(p)] = {std::string("Learned ") + p, tlw::WorksheetKind::Expense, 1};
        return c;
    }();
    return *client;
}

// The baseline only reads each file's bytes into a string, with no parsing.
void BM_ReadBytesOnce(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const fs::path& p : {f.ofx, f.qif, f.csv}) {
            std::ifstream in(p, std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(in)), {});
            bytes += all.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ReadStatements(benchmark::State& state) {
    for (auto _ : state) {
        auto all = ReadAll();
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["transactions"] = kOfx + kQif + kCsv;
}

void BM_ReadAndPropose(benchmark::State& state) {
    const Client& c = TheClient();
    const tlw::AccountPeriod period = tlw::PeriodOfAccount(c.store);
    for (auto _ : state) {
        // Each iteration reads the files again, so the time includes reading as well as proposing.
        auto proposal = tlw::ProposeImport(ReadAll(), c.sheets, c.memory, period);
        if (proposal.rows.size() != kOfx + kQif + kCsv) state.SkipWithError("not every transaction was proposed");
        benchmark::DoNotOptimize(proposal.rows.data());
    }
}

} // namespace

BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndPropose)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
