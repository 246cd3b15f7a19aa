// Splits file bytes into text lines ended by CR LF (a lone CR or LF also ends a line),
// counting them for messages.
#pragma once

#include <string_view>

namespace tlw {

class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
    // The next line without its end; false at the end of the file.
    bool Next(std::string_view& line) {
        if (pos_ >= bytes_.size()) return false;
        const size_t start = pos_;
        size_t end = start;
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
        line = bytes_.substr(start, end - start);
        pos_ = end;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\r') {
            ++pos_;
            if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        } else if (pos_ < bytes_.size() && bytes_[pos_] == '\n') {
            ++pos_;
        }
        ++lineNo_;
        return true;
    }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // The number of lines read so far (the last line returned is this one).
    long LineNumber() const { return lineNo_; }
    // Lines left, at most: used to refuse counts the file could not hold.
    size_t BytesLeft() const { return bytes_.size() - pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    long lineNo_ = 0;
};

} // namespace tlw
