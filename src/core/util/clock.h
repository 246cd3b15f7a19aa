// Today's date from one clock that tests can set.
#pragma once

#include <optional>

namespace tlw {

struct Date {
    int year = 1899;
    int month = 12;
    int day = 30;
    // Days since 12/30/1899 (the platform's date serial), for ordering and arithmetic.
    int Serial() const;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date& a, const Date& b) { return a.Serial() <=> b.Serial(); }
};

bool IsValidDate(int year, int month, int day);

// Today's local date, or the date a test has set.
Date Today();
void SetTodayForTesting(std::optional<Date> date);

} // namespace tlw
