// Builds the user manual from its Markdown source: tlw6.pdf in the program folder and the
// local help pages help/tlw6/default.htm (contents), tutorial.htm and shrinkfont.htm.
//   tlw-manual MANUAL.md TUTORIAL.md SHRINKFONT.md PROGRAM_FOLDER
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

namespace {

// Reads the whole file as UTF-8 text; a file that cannot be opened ends the program with status 1,
// so callers never see a missing file as empty text.
QString Read(const char* path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tlw-manual: cannot read %s\n", path);
        std::exit(1);
    }
    return QString::fromUtf8(f.readAll());
}

// Style sheet put into the head of every help page, since the HTML made from the Markdown carries
// little styling of its own.
const char* const kCss = "body { font-family: Arial, 'Liberation Sans', sans-serif; max-width: 46em; margin: 2em auto; "
                         "line-height: 1.45; color: #222; } h1, h2 { color: #2a4d69; } code { background: #f2f2f2; } "
                         "table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 3px 8px; }";

// Returns false only when the file cannot be opened; the page title and the style block go in by
// replacing each "<head>" tag in Qt's generated HTML.
bool WriteHtml(const QString& markdown, const QString& title, const QString& path) {
    QTextDocument doc;
    doc.setMarkdown(markdown);
    QString html = doc.toHtml();
    html.replace("<head>", "<head><title>" + title + "</title><style>" + kCss + "</style>");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(html.toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: tlw-manual MANUAL.md TUTORIAL.md SHRINKFONT.md PROGRAM_FOLDER\n");
        return 2;
    }
    const QString manual = Read(argv[1]);
    const QString tutorial = Read(argv[2]);
    const QString shrink = Read(argv[3]);
    const QString program = QString(argv[4]);
    // Creating help/tlw6 also creates the program folder if it is missing, and it comes before the
    // PDF writer opens tlw6.pdf there.
    QDir().mkpath(program + "/help/tlw6");

    QPdfWriter pdf(program + "/tlw6.pdf");
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    // Letter pages with 20 mm margins on every side.
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    pdf.setTitle("Tallowby User Manual");
    pdf.setCreator("Tallowby");
    QTextDocument doc;
    QFont body("Liberation Sans");
    body.setPointSize(11);
    // The default font is set before the Markdown is loaded, so text without a font of its own
    // prints in 11-point.
    doc.setDefaultFont(body);
    doc.setMarkdown(manual);
    doc.print(&pdf);

    // The || chain stops at the first page that cannot be written, so the pages after it are not
    // attempted.
    if (!WriteHtml(manual, "Tallowby Help", program + "/help/tlw6/default.htm") ||
        !WriteHtml(tutorial, "Tallowby Tutorial", program + "/help/tlw6/tutorial.htm") ||
        !WriteHtml(shrink, "Shrinking fonts", program + "/help/tlw6/shrinkfont.htm")) {
        std::fprintf(stderr, "tlw-manual: cannot write the help pages\n");
        return 1;
    }
    return 0;
}
