// One page's source: its fields (index, kind, meaning, whether the recalculation writes
// them), where they stand on screen, and the paper form's text with the answers in its
// blanks. The screen layout, the RTF template and the width file are all generated from
// this one description, so a field's index and kind cannot disagree between them.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pagegen {

// What a field holds, which decides its control on screen and its marker on paper.
enum class Kind {
    Text,     // edit kind 1, printed fitted (*)
    Money,    // edit kind 2, printed as money ($)
    Money4,   // edit kind 4, printed as money (#)
    Percent,  // edit kind 3, printed as a percentage (%)
    Number,   // edit kind 5, printed as stored (~)
    AsIs,     // edit kind 1, printed as stored (~)
    Rate,     // edit kind 1 holding a decimal fraction typed as such, printed as a percentage (%)
    Memo,     // several lines (QPlainTextEdit), printed with line breaks (+)
    Check,    // check box (&)
    Estimate, // check box marking an amount as estimated, Tag 1000 + field (&)
    Radio,    // radio button (&)
    Combo,    // combo box holding its item index (~)
    Label,    // calculated text shown as a label (*)
};

// Who writes the field.
enum class Calc {
    User,     // the user's own answer
    Always,   // rewritten by every recalculation pass
    Kept,     // written by the pass unless the user has overridden it
    Printout, // filled by the print path just before the page is merged
};

struct Field {
    int index = -1;
    std::string name; // unique within the page; arrays are name[i]
    Kind kind = Kind::Text;
    Calc calc = Calc::User;
    std::string label;     // what the field is, as the user reads it
    std::string prompt;    // ghost prompt of an edit
    std::string part;      // whose or which row a field is, where its label alone repeats
                           // in its section ("the attorney's", "next of kin 2"); told to a
                           // screen reader after the label
    int section = 0;       // the screen section it stands in (1, 2, ...; 0 before any)
    int width = 0;         // columns of the 12-column screen grid (0: the kind's default)
    int column = -1;       // first column on screen (-1: next free one)
    int lines = 0;         // memo height in lines
    double paperWidth = 0; // default width of an inline blank on paper, inches
    char marker = 0; // paper marker character override (e.g. '%' for a rate typed as a decimal)
    std::vector<std::string> items; // combo items
    bool noPrint = false;           // shown on screen only (never for user fields that matter)
    bool byHand = false;            // its blank is filled by hand or by the court after printing
    bool listLine = false;          // a line of a list (a grid row): an unused line is no blank
    bool onScreen = false;          // set when placed on the screen
    bool compact = false;           // grid row: no caption above the control
    bool newRow = false;            // start a new screen row before this field
    int sourceLine = 0;
};

struct ScreenItem {
    enum class Type { Section, Field, Break, Note, GridHead, Gap };
    Type type = Type::Field;
    std::string text;                                 // section title, note text
    int field = -1;                                   // Field
    std::vector<std::pair<std::string, int>> columns; // GridHead: caption, screen width
    int amount = 0;                                   // Gap: pixels
};

struct PaperLine {
    std::string directive; // caption, title, p, c, h, b, row, rowb, rowh, gap, sig, judge, rule
    std::string text;
    int sourceLine = 0;
};

struct Page {
    int number = -1;
    std::string form;       // "15.01"; empty for pages without a form number
    std::string title;      // "Judgment Entry Setting Hearing"
    std::string paperTitle; // upper-case title on paper (defaults to the title upper-cased)
    std::string intro;      // a line under the title on screen
    int height = 0;         // screen height in layout units
    bool hasScreen = true;
    std::map<int, Field> fields;
    std::map<std::string, int> byName;
    std::vector<ScreenItem> screen;
    std::vector<PaperLine> paper;
    std::string sourcePath;

    const Field* Find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &fields.at(it->second);
    }
};

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one page source; throws SourceError naming the file and line.
Page ParsePage(const std::string& path);

// The page sources of a folder (files page<n>.page), in page order.
std::vector<Page> ParseFolder(const std::string& folder);

// The marker character that prints a field.
char MarkerOf(const Field& f);
// The edit kind (0..5) of a field shown in an edit box, or -1 for other controls.
int EditKindOf(Kind k);
// The control's Tag for a field.
int TagOf(const Field& f);
const char* KindName(Kind k);

// Splits a line into words; a double-quoted string is one word, returned with a leading
// \x01 that tells it from an option word.
std::vector<std::string> Tokenize(const std::string& line, int sourceLine, const std::string& path);

// Inline field references of a paper text: {name}, {name:2.5}, {name[3]}.
struct InlineRef {
    size_t begin = 0, end = 0; // the braces' span in the text
    std::string name;
    double width = 0; // explicit width, 0 when none
};
std::vector<InlineRef> FindRefs(const std::string& text);

} // namespace pagegen
