#include "answers/continuation.h"

#include <algorithm>

namespace tlw {

std::string ContinuationFormName(int page) {
    switch (page) {
    case 4: return "Form 15.1";
    case 10: return "Form 15.6";
    case 11: return "Form 15.7";
    case 15: return "Form 15.81";
    case 21: return "Form 16.3";
    case 23: return "Form 16.4";
    case 33: return "Form 17.4";
    case 61: return "Form 27.5";
    default: return {};
    }
}

bool IsContinuationForm(int page) { return !ContinuationFormName(page).empty(); }

bool AddContinuationCopy(TAnswer& store, int page) {
    const int n = store.PgCt(page);
    if (n >= 100) return false;
    store.PgCt(page) = n + 1;
    if (const int second = SecondPageOf(page); second > 0) store.PgCt(second) = n + 1;
    return true;
}

namespace {
// Each answer keeps its override flag as it moves, so an overridden answer stays overridden
// at its new position and the pass leaves what the user typed there alone.
void ShiftDown(TAnswer& store, int page, int fields, int k, int n) {
    for (int c = k; c <= n - 2; ++c) {
        for (int f = 0; f < fields; ++f) {
            store.Set(page, c, f, store.Get(page, c + 1, f));
            store.SetOvRide(page, c, f, store.OvRide(page, c + 1, f));
        }
    }
    store.ClearPageCopy(page, n - 1);
}
} // namespace

void DeleteContinuationCopy(TAnswer& store, int page, int k) {
    const int n = std::min(store.PgCt(page), kCopyCount);
    if (n <= 0 || k < 0 || k >= n) return;
    ShiftDown(store, page, TAnswer::FieldCount(page), k, n);
    if (const int second = SecondPageOf(page); second > 0) ShiftDown(store, second, TAnswer::FieldCount(page), k, n);
    store.PgCt(page) = n - 1;
}

} // namespace tlw
