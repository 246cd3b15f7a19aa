// Copies of the continuation forms: adding one at the end and deleting one, the copies
// after it moving down. A two-page form (16.3, 16.4, 17.4) moves both of its pages.
#pragma once

#include "answers/answer_store.h"

#include <string>

namespace tlw {

// The name used in messages ("Form 15.6"), or "" for a page that is no continuation form.
std::string ContinuationFormName(int page);
bool IsContinuationForm(int page);

// Adds a copy at the end; false when the form already has 100 copies.
bool AddContinuationCopy(TAnswer& store, int page);

// Removes copy k: the copies after it move down by one with their answers and override
// flags, the last copy is emptied and the count drops by one. A count of 0 changes nothing.
void DeleteContinuationCopy(TAnswer& store, int page, int k);

} // namespace tlw
