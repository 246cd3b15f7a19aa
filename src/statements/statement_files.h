// Bank statement files into plain statements: OFX 1.x (SGML) and 2.x (XML) and QFX through
// the OFX library, QIF (bank and cash accounts), and CSV with a column layout the user maps
// once for a bank. This module is the only part of the program that sees the OFX library;
// everything it hands on is a tlw::Statement.
#pragma once

#include "account/statement.h"
#include "statements/csv_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tlw {

// No bank statement of a year comes near this; anything larger is refused unread.
inline constexpr std::uint64_t kStatementFileLimit = 50ull * 1024 * 1024;

enum class StatementFormat { Unknown, Ofx, Qif, Csv };

// What a file's bytes are, from their beginning (the name only breaks a tie).
StatementFormat SniffStatementFormat(std::string_view bytes, std::string_view fileName);

// The file's text as UTF-8: a UTF-8 byte order mark dropped, text that is not UTF-8 read as
// cp1252.
std::string StatementText(std::string_view bytes);

// Each reader: the statement, or nothing with a sentence naming the file and the line in
// `error`. A row that cannot be read is listed in the statement's problems and the rest is
// still read; a file with no row that can be read is refused.
std::optional<Statement> ReadOfx(std::string_view bytes, const std::string& file, std::string* error);
std::optional<Statement> ReadQif(std::string_view bytes, const std::string& file, std::string* error);
std::optional<Statement> ReadCsv(std::string_view bytes, const CsvLayout& layout, const std::string& file,
                                 std::string* error);

// Reads a statement file of any of the formats. A CSV file needs its layout: `layout` when
// given, else nothing with `needsLayout` set (the caller asks the user or looks up a saved
// layout by the file's header line). A FIFO, a device, a folder, an empty file or a file above
// the limit is refused before anything is read.
std::optional<Statement> ReadStatementFile(const std::string& path, const CsvLayout* layout, std::string* error,
                                           bool* needsLayout = nullptr);
// A statement that does not name its account (QIF, CSV) takes `account` for its
// transactions and balances; the window asks the user, the batch program uses the file's name.
void NameStatementAccount(Statement& statement, const std::string& account);
// The name a file's account goes by until the user names it: the file name without folder and
// extension ("checking 4471.csv" -> "checking 4471").
std::string AccountFromFileName(const std::string& path);

// The raw bytes of a statement file, with the same refusals; for the layout's first look.
std::optional<std::string> ReadStatementBytes(const std::string& path, std::string* error);

} // namespace tlw
