// OFX and QFX statements through the OFX library. The library reads files only and keeps
// global state, so each statement is written to a private scratch file and read under a lock.
#include "statements/statement_files.h"

#include <libofx/libofx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace tlw {

std::string StatementWhere(const std::string& file, std::string_view text, size_t offset);

namespace {

std::mutex gOfxLock;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The library gives a date as a moment; a statement's dates are calendar days, which the
// library places at noon or at the day's start in UTC: the UTC calendar day is the bank's.
// Nothing for a moment no calendar of ours holds (a damaged date gives years like 0 or 40000).
std::optional<Date> DayOf(time_t t) {
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::nullopt;
    // The library puts a date without time at 11:59 UTC, far from either edge of the day.
    const Date d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    if (d.year < 1900 || d.year > 9999 || !IsValidDate(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

long long Cents(double amount) { return std::llround(amount * 100.0); }

struct Collected {
    Statement* st = nullptr;
    std::string file;
    int transactions = 0;
};

std::string AccountOf(const OfxAccountData* account, const char* id, int idValid) {
    if (account && account->account_number_valid) return account->account_number;
    return idValid ? std::string(id) : std::string();
}

int OnTransaction(const struct OfxTransactionData data, void* user) {
    auto* c = static_cast<Collected*>(user);
    StatementTransaction t;
    t.file = c->file;
    if (!data.date_posted_valid || !data.amount_valid) {
        c->st->problems.push_back({c->file, 0,
                                   std::string("a transaction ") + (data.fi_id_valid ? std::string("(FITID ") + data.fi_id + ") " : "") +
                                       "has no " + (!data.date_posted_valid ? "date" : "amount")});
        return 0;
    }
    const std::optional<Date> day = DayOf(data.date_posted);
    if (!day) {
        c->st->problems.push_back({c->file, 0,
                                   std::string("a transaction ") + (data.fi_id_valid ? std::string("(FITID ") + data.fi_id + ") " : "") +
                                       "has a date that cannot be read"});
        return 0;
    }
    t.date = *day;
    if (!std::isfinite(data.amount) || std::fabs(data.amount) > 1e13) {
        c->st->problems.push_back({c->file, 0, "a transaction has an amount that cannot be read"});
        return 0;
    }
    t.cents = Cents(data.amount);
    if (data.name_valid) t.payee = data.name;
    if (data.memo_valid) t.memo = data.memo;
    if (t.payee.empty() && data.payee_id_valid) t.payee = data.payee_id;
    if (data.check_number_valid) t.checkNumber = data.check_number;
    if (data.fi_id_valid) t.fitid = data.fi_id;
    t.account = AccountOf(data.account_ptr, data.account_id, data.account_id_valid);
    c->st->transactions.push_back(std::move(t));
    ++c->transactions;
    return 0;
}

int OnStatement(const struct OfxStatementData data, void* user) {
    auto* c = static_cast<Collected*>(user);
    if (!data.ledger_balance_valid) return 0;
    StatementBalance b;
    b.account = AccountOf(data.account_ptr, data.account_id, data.account_id_valid);
    b.cents = Cents(data.ledger_balance);
    if (data.ledger_balance_date_valid) b.date = DayOf(data.ledger_balance_date);
    if (!std::isfinite(data.ledger_balance) || std::fabs(data.ledger_balance) > 1e13) return 0;
    c->st->balances.push_back(b);
    return 0;
}

// A private scratch copy the library can open by name, removed on every way out.
class ScratchFile {
public:
    explicit ScratchFile(std::string_view bytes) {
        const char* dir = std::getenv("TMPDIR");
        std::error_code ec;
        std::string folder = dir && *dir && std::filesystem::is_directory(dir, ec) ? dir : "/tmp";
        path_ = folder + "/tallowby-statement-XXXXXX";
        int fd = ::mkstemp(path_.data());  // 0600
        if (fd < 0) {
            path_.clear();
            return;
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        if (done != bytes.size()) {
            ::unlink(path_.c_str());
            path_.clear();
        }
    }
    ~ScratchFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

std::optional<Statement> ReadOfx(std::string_view bytes, const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Statement> {
        if (error) *error = why;
        return std::nullopt;
    };
    // What the library would take without a word: a page that is no OFX, a file cut short.
    const std::string lower = Lower(bytes.substr(0, std::min<size_t>(bytes.size(), kStatementFileLimit)));
    const size_t open = lower.find("<ofx>");
    if (open == std::string::npos) return fail(file + " is not an OFX statement (it has no <OFX> element).");
    const size_t close = lower.rfind("</ofx>");
    if (close == std::string::npos || close < open)
        return fail(StatementWhere(file, bytes, bytes.size()) + ": the OFX statement ends early (no </OFX>); download it again.");
    if (lower.find("<stmtrs>") == std::string::npos && lower.find("<ccstmtrs>") == std::string::npos)
        return fail(file + ": the OFX file holds no bank or card statement.");
    // Elements the statement must close before its end.
    for (const char* tag : {"banktranlist", "stmtrs", "stmttrnrs"}) {
        const std::string o = std::string("<") + tag + ">", c = std::string("</") + tag + ">";
        size_t opens = 0, closes = 0;
        for (size_t p = lower.find(o); p != std::string::npos; p = lower.find(o, p + 1)) ++opens;
        for (size_t p = lower.find(c); p != std::string::npos; p = lower.find(c, p + 1)) ++closes;
        if (opens != closes)
            return fail(file + ": the OFX statement is damaged (<" + Lower(tag) + "> is not closed); download it again.");
    }

    Statement st;
    st.file = file;
    Collected collected{&st, file, 0};
    {
        std::lock_guard<std::mutex> lock(gOfxLock);
        ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = 0;
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
        ScratchFile scratch(bytes);
        if (scratch.Path().empty()) return fail(file + ": no scratch file can be written to read it (is TMPDIR full?).");
        LibofxContextPtr ctx = libofx_get_new_context();
        ofx_set_transaction_cb(ctx, OnTransaction, &collected);
        ofx_set_statement_cb(ctx, OnStatement, &collected);
        libofx_proc_file(ctx, scratch.Path().c_str(), OFX);
        libofx_free_context(ctx);
    }
    if (st.transactions.empty() && st.balances.empty())
        return fail(file + ": no transaction can be read from the OFX statement.");
    // The statement's order is the bank's; keep it, but a file read twice gives the same rows.
    return st;
}

} // namespace tlw
