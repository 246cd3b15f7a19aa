// The fee computations: the guardian fee lines of page 45 and the attorney fee in words.
#include "calc/form_rules.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "output/text_render.h"
#include "util/decimal.h"

namespace tlw {

std::string FeeInWords(double fee) {
    // Spell the amount the figures show: rounded to cents as FormatMoney rounds, so that
    // 99.975 reads "Ninety Nine Dollars and Ninety Eight Cents" beside 99.98, and cents
    // that round to 100 carry into the dollars (99.9975 reads One Hundred Dollars).
    const double shown = RoundDecimal(fee, 2);
    const std::string fixed = FormatFixed(shown, 2);  // "99.98", "-0.50"
    const int cents = fixed.size() >= 2 ? (fixed[fixed.size() - 2] - '0') * 10 + (fixed.back() - '0') : 0;
    // A fee under one dollar has no word for the dollars ("Dollars and Fifty Cents").
    return NumberToWords(shown) + "Dollars and " + NumberToWords(cents) + "Cents";
}

namespace {
constexpr int kFeePage = 45;
constexpr int kFeeLines = 9;
// Line k: rate 4 + 4k, amount 5 + 4k, fee 6 + 4k.
int RateField(int k) { return 4 + 4 * k; }
int AmountField(int k) { return 5 + 4 * k; }
int FeeField(int k) { return 6 + 4 * k; }
} // namespace

void ComputeGuardianFees(TAnswer& store) {
    for (int k = 0; k < kFeeLines; ++k) {
        const std::string rateText = store.Get(kFeePage, 0, RateField(k));
        double rate = 0;
        if (!rateText.empty()) {
            // The rate is a decimal fraction as typed: no "%", "$" or "," is cleaned away.
            if (std::optional<double> r = ParseDecimal(rateText)) {
                rate = *r;
            } else {
                ReportError(29050, rateText);
                store.Set(kFeePage, 0, RateField(k), {});
            }
        }
        store.Set(kFeePage, 0, FeeField(k), FormatMoney(Str2Float_2(store.Get(kFeePage, 0, AmountField(k))) * rate));
    }
    // Subtotals and the total add the fees as written, so each adds the amounts above it.
    auto fee = [&](int field) { return Str2Float_2(store.Get(kFeePage, 0, field)); };
    store.Set(kFeePage, 0, 50, FormatMoney(fee(6) + fee(10) + fee(14)));
    store.Set(kFeePage, 0, 51, FormatMoney(fee(18) + fee(22) + fee(26)));
    store.Set(kFeePage, 0, 52, FormatMoney(fee(30) + fee(34) + fee(38)));
    store.Set(kFeePage, 0, 40, FormatMoney(fee(50) + fee(51) + fee(52)));
}

} // namespace tlw
