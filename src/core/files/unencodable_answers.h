// Answers the client file cannot hold as typed. The file is cp1252: a character the code
// page lacks is written as "?". Before a client is saved, the caller lists such answers so
// that the user learns which fields would change (and can change them first); nothing here
// changes the answers.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <string>
#include <string_view>
#include <vector>

namespace tlw {

// Where an answer lives: a page field, or a cell of one of the three worksheets.
enum class AnswerPlace { Page, AssetWorksheet, ExpenseWorksheet, TimeWorksheet };

struct UnencodableAnswer {
    AnswerPlace place = AnswerPlace::Page;
    // A page answer: page number, copy index, field index (the field's tag on screen).
    int page = 0;
    int copy = 0;
    int field = 0;
    // A worksheet cell: row and column index of the grid (see worksheet_grid.h).
    int row = 0;
    int column = 0;
    // The characters that would become "?", in UTF-8, each once, in order of first
    // appearance. A malformed UTF-8 byte shows as U+FFFD.
    std::string characters;
    friend bool operator==(const UnencodableAnswer&, const UnencodableAnswer&) = default;
};

// The characters of `text` that cp1252 lacks, each once, in order of first appearance
// (UTF-8); empty when the text saves unchanged.
std::string UnencodableCharacters(std::string_view text);

// Every answer that saving would change, in file order: pages by number, copies, fields;
// then the asset, expense and time worksheets, row by row, column by column. Only what the
// client file holds is looked at: page copies 0..PgCt of each page whose count is not
// negative (pages 22, 24 and 34 take the counts of 21, 23 and 33, as on save), and every
// worksheet cell.
std::vector<UnencodableAnswer> FindUnencodableAnswers(const TAnswer& store, const Worksheets& worksheets);

// "page 1, copy 0, field 3: ễ" or "asset worksheet, row 2, column 1: ễ": one line for a
// program without page labels (the batch program).
std::string DescribeUnencodableAnswer(const UnencodableAnswer& answer);

} // namespace tlw
