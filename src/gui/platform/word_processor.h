// Finding and starting the word processor that receives the printed document.
#pragma once

#include <QString>

namespace tlw::gui {

// The full word processor's program (LibreOffice: soffice or libreoffice on the PATH or in
// its usual install folders), or an empty text.
QString FindFullWordProcessor();
// True when the full word processor is installed.
bool WordInstalled();

// Starts "WINWORD.EXE" (the full word processor) or "WORDPAD.EXE" (the desktop's handler for
// RTF files) on the document, detached, in the folder. False when it cannot be started.
// When pid is given, it receives the started process's id (the word processor's launcher).
bool StartProgramOnFile(const QString& program, const QString& filePath, const QString& folder,
                        qint64* pid = nullptr);

} // namespace tlw::gui
