// The number, date and text routines on any text and any double: never a crash or
// undefined behaviour, and the results keep their documented shapes.
#include "calc/numeric.h"
#include "fuzz_support.h"
#include "output/text_render.h"
#include "util/clock.h"
#include "util/decimal.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace tlw;

namespace {

// Every comma is dropped so that money text with thousands separators can be handed to
// ParseDecimal, which the checks below require to accept it.
std::string WithoutCommas(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ',') out += c;
    return out;
}

} // namespace

// Reports are counted, not printed, and today is held fixed so the date routines give the same
// result on every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    SetTodayForTesting(Date{2026, 12, 12});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Cleaning must be idempotent: cleaning text already cleaned changes nothing.
    const std::string cleaned = CleanNumberText(text);
    TLW_FUZZ_CHECK(CleanNumberText(cleaned) == cleaned);

    for (double (*convert)(std::string_view) : {Str2Float_2, Str2Float_0, Str2Float_P}) {
        // Reset before each converter, so a report counts against that call alone.
        fuzz::ReportCount() = 0;
        const double x = convert(text);
        TLW_FUZZ_CHECK(std::isfinite(x));
        // A converter that reported a problem must give exactly zero.
        if (fuzz::ReportCount() > 0) TLW_FUZZ_CHECK(x == 0.0);
        TLW_FUZZ_CHECK(ParseDecimal(WithoutCommas(FormatMoney(x))).has_value());
    }
    fuzz::ReportCount() = 0;
    const int i = Str2Int(text);
    // Only when Str2Int reported nothing on nonempty text must its value match ParseInt32 of the
    // cleaned text.
    if (fuzz::ReportCount() == 0 && !text.empty()) TLW_FUZZ_CHECK(ParseInt32(cleaned) == i);

    // Any double, NaN and infinities included, from the first eight bytes.
    double x = 0;
    // Inputs shorter than eight bytes leave x at zero.
    if (size >= sizeof x) std::memcpy(&x, data, sizeof x);
    for (double v : {x, Str2Float_P(text)}) {
        const std::string words = NumberToWords(v);
        // For values from 1 to 999999999 the words must end in a space.
        if (v >= 1 && v <= 999999999.0) TLW_FUZZ_CHECK(!words.empty() && words.back() == ' ');
        const std::string money = FormatMoney(v);
        TLW_FUZZ_CHECK(!money.empty());
        // NaN and the infinities only need nonempty money text; finite values must also parse
        // back.
        if (std::isfinite(v)) TLW_FUZZ_CHECK(ParseDecimal(WithoutCommas(money)).has_value());
        (void)FormatWhole(v);
        (void)FormatPercentDisplay(v);
        (void)FormatReal23(v);
    }

    const std::optional<Date> shortDate = ParseShortDate(text);
    if (shortDate) TLW_FUZZ_CHECK(IsValidDate(shortDate->year, shortDate->month, shortDate->day));
    const std::string inWords = ConvertDate(text);
    // Text that is not a short date comes back from ConvertDate unchanged.
    if (!shortDate) TLW_FUZZ_CHECK(inWords == text);
    (void)NormalizeDateText(text);
    const Date d = Str2Date(text);
    // Str2Date gives either a valid date or the empty Date.
    TLW_FUZZ_CHECK(IsValidDate(d.year, d.month, d.day) || d == Date{});
    (void)ParseLeadingDecimal(text);
    (void)ParseLeadingInteger(text);
    // The round trip through CRLF2Bar and Bar2CRLF may grow the text at most threefold, plus one
    // byte.
    TLW_FUZZ_CHECK(Bar2CRLF(CRLF2Bar(text)).size() <= text.size() * 3 + 1);
    return 0;
}
