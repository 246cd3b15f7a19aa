/*
 * Gives the current local date, which SetTodayForTesting can pin. It also checks dates under the
 * Gregorian leap rule and numbers them as day serials counted from 12/30/1899 through a day count
 * from 1970.
 */
#include "util/clock.h"

#include <chrono>
#include <ctime>

namespace tlw {
namespace {
std::optional<Date>& FixedToday() {
    static std::optional<Date> fixed;
    return fixed;
}

// Days from 1970-01-01 for a proleptic Gregorian date.
long DaysFromCivil(int y, unsigned m, unsigned d) {
    // Counting years from March puts February 29 at the end of a year; an era is a 400-year cycle
    // of 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}
} // namespace

// Days since 12/30/1899: 12/31/1899 is 1 and 1/1/1900 is 2.
int Date::Serial() const {
    return static_cast<int>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                            DaysFromCivil(1899, 12, 30));
}

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[month - 1];
    // 2000 is a leap year but 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) last = 29;
    return day <= last;
}

Date Today() {
    // A date pinned by SetTodayForTesting wins over the clock.
    if (FixedToday()) return *FixedToday();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetTodayForTesting(std::optional<Date> date) { FixedToday() = date; }

} // namespace tlw
