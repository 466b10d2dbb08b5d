#include "media/TokenLine.h"

namespace {

// The longest physical line read as one token line; the rest of a longer
// line continues as the next one.
constexpr size_t kMaxLineBytes = 259;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void SplitTokenLine(const std::string& line, std::vector<std::string>& tokens) {
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && IsSeparator(line[i])) ++i;
        if (i >= n) break;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) close = n;
            tokens.emplace_back(line, i + 1, close - i - 1);
            i = close + 1;  // what follows the closing quote starts the next token
        } else {
            size_t start = i;
            while (i < n && !IsSeparator(line[i])) ++i;
            tokens.emplace_back(line, start, i - start);
        }
    }
}

bool ReadTokenLine(CArchive& archive, std::vector<std::string>& tokens) {
    tokens.clear();
    std::string line;
    for (;;) {
        line.clear();
        bool any = false;
        uint8_t b;
        while (line.size() < kMaxLineBytes && archive.ReadByte(b)) {
            any = true;
            if (b == 0) {
                tokens.clear();
                return false;
            }
            if (b == '\n') break;
            line.push_back(static_cast<char>(b));
        }
        if (!any) return false;
        SplitTokenLine(line, tokens);
        if (!tokens.empty()) return true;
    }
}
