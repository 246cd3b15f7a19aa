// pagegen: builds the installed page data from the page sources.
//   pagegen <source folder> <program folder>
// writes PSF/page<n>.ui, RTF/PAGE<n>.RTF, DAT/PAGE<n>.DAT and default.gd6 into the
// program folder. A source that fails its checks stops the build with file and line.
#include "page_source.h"
#include "writers.h"

#include "answers/answer_store.h"
#include "files/client_file.h"
#include "worksheets/worksheet_grid.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Writes only when the bytes differ, so that an unchanged file keeps its time stamp.
void WriteFile(const fs::path& path, const std::string& bytes) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pagegen <source folder> <program folder>\n";
        return 2;
    }
    try {
        const fs::path out = argv[2];
        for (const char* sub : {"PSF", "RTF", "DAT"})
            fs::create_directories(out / sub);
        const std::vector<pagegen::Page> pages = pagegen::ParseFolder(argv[1]);
        bool bad = false;
        for (const pagegen::Page& p : pages)
            for (const std::string& problem : pagegen::CheckPage(p)) {
                std::cerr << problem << "\n";
                bad = true;
            }
        if (bad) return 1;
        for (const pagegen::Page& p : pages) {
            const std::string n = std::to_string(p.number);
            if (p.hasScreen) WriteFile(out / "PSF" / ("page" + n + ".ui"), pagegen::WriteUi(p));
            WriteFile(out / "RTF" / ("PAGE" + n + ".RTF"), pagegen::WriteRtf(p));
            WriteFile(out / "DAT" / ("PAGE" + n + ".DAT"), pagegen::WriteDat(p));
        }
        // The template client file: a fresh store and one empty row in each worksheet.
        tlw::TAnswer store;
        tlw::Worksheets sheets;
        sheets.ASchedList.AppendRow();
        sheets.ESchedList.AppendRow();
        sheets.TSchedList.AppendRow();
        WriteFile(out / "default.gd6", tlw::WriteClientFile(store, sheets));
    } catch (const std::exception& e) {
        std::cerr << "pagegen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
