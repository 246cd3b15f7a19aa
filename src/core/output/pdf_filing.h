// What a PDF for filing carries beyond its pages: the document's properties (title, author,
// subject, keywords, written into the print document's \info group, which the office program
// turns into the PDF's metadata), its outline (one bookmark per form, one per sheet of a form
// of several sheets, added to the finished PDF), the program as its producer, and the names of
// the files of a set saved one file per form.
#pragma once

#include "answers/answer_store.h"

#include <string>
#include <vector>

namespace tlw {

// Whose name a PDF gives as its author ("PdfAuthor" in the program's settings).
enum class PdfAuthor { Guardian, Attorney };

// The document's properties, UTF-8.
struct PdfProperties {
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
};

// One form of a print job: its caption as the print selection shows it ("15.8 Guardian's
// Account") and the number of sheets it printed.
struct PrintedForm {
    std::string caption;
    int sheets = 0;
};

// The properties of a PDF of the given forms of the client in `store`: title "<ward>: <form>"
// (the forms' list, joined by "; ", for a PDF of several), the guardian's or the attorney's
// name as author, subject "Guardianship of <ward>, case <number>, <county> County" (the parts
// that are empty left out), keywords naming the court, the forms, the county and the case.
PdfProperties PropertiesOfForms(const TAnswer& store, const std::vector<std::string>& captions, PdfAuthor author);

// Inserts the properties as an \info group into an RTF print document (after its colour
// table, else after its font table, else right after "{\rtf1"); the pages are not touched.
// Text beyond 7-bit ASCII is written as cp1252 (\'xx) where it can be, else as \uN.
void InsertRtfInfo(std::string& document, const PdfProperties& properties);

// The name of a form's own PDF: "<case number> <form caption>.pdf", the characters a file
// name cannot hold replaced, the case number left out when it is empty. UTF-8.
std::string PerFormPdfName(const std::string& caseNumber, const std::string& caption);

// A bookmark: its title (UTF-8), the page it opens (0 = the PDF's first page), and the
// bookmarks below it.
struct PdfBookmark {
    std::string title;
    int page = 0;
    std::vector<PdfBookmark> children;
};

// The outline of a PDF of these forms, in order: one bookmark per form at its first sheet,
// and below a form of several sheets one per sheet ("Page 2 of 4").
std::vector<PdfBookmark> OutlineOfForms(const std::vector<PrintedForm>& forms);

// The producer a finished PDF names: the program, and the office program that made the pages.
std::string PdfProducer(const std::string& officeProducer);

// Adds the outline to a PDF the office program wrote and names the program as its producer
// (in the document information and, when there is one, in the XMP metadata), by an
// incremental update: the bytes already there, the pages among them, stay as they are.
// With `properties`, the document information and the XMP metadata give those (a part of a
// larger document, whose own properties name the whole).
// False, with the reason in `why`, when the file is not a PDF of the kind the office program
// writes (one classic cross-reference table) or cannot be read or written; the file is then
// unchanged.
bool FinishPdf(const std::string& path, const std::vector<PdfBookmark>& outline, const PdfProperties* properties,
               std::string* why);

} // namespace tlw
