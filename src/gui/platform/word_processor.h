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
// When watchFile names an existing file, the full word processor is started under a small
// shell that writes the word processor's exit status into that file if the file still exists
// when it ends: the caller watches it for a moment to learn of a word processor that ended at
// once with an error, then removes it.
bool StartProgramOnFile(const QString& program, const QString& filePath, const QString& folder,
                        qint64* pid = nullptr, const QString& watchFile = {});

} // namespace tlw::gui
