/*
 * Fills line items from their attributes and works out tab widths and command boxes for layout.
 * CCommandItem writes its captions, trims the second with CutCaption and only then measures, so
 * the box fits the cut text.
 */
#include "script/LineItem.h"

#include <algorithm>

#include "base/Sjis.h"

// Reaches the next stop beyond x: 40 gives width 24, and 32, already on a stop, gives a full 32.
// The correction is for negative x, whose remainder is negative.
void CTabItem::SetPosition(int x) {
    int into = x % 32;
    if (into < 0) into += 32;
    m_nWidth = 32 - into;
}

CRubyItem::CRubyItem(const CAttributeMap& attributes) {
    attr::Text(attributes, "TEXT", m_strText);
    attr::Text(attributes, "RUBY", m_strRuby);
}

CExpItem::CExpItem(const CAttributeMap& attributes) {
    attr::Expression(attributes, "EXP", m_strExp);
    attr::FlagOn(attributes, "OUTPUT", m_bOutput);
}

CKeywordItem::CKeywordItem(const CAttributeMap& attributes) { attr::Text(attributes, "KEYWORD", m_strKeyword); }

namespace {

// Caption lines longer than this are cut (at a character boundary) and
// end in "...".
constexpr std::size_t kCaptionMax = 96;
// The box is measured with a fixed cell: half-width characters 6 pixels
// wide, lines 14 pixels high, 4 pixels of margin.
constexpr int kCellWidth = 6;
constexpr int kLineHeight = 14;
constexpr int kMargin = 4;

void CutCaption(std::string& line) {
    if (line.size() <= kCaptionMax) return;
    std::size_t end = 0;
    while (end < line.size()) {
        std::size_t n = sjis::CharLength(line, end);
        // Keeps 3 of the 96 bytes for the dots. A two-byte character starting at byte 92 would end
        // at 94, past 93, and is dropped whole.
        if (end + n > kCaptionMax - 3) break;
        end += n;
    }
    line.resize(end);
    line += "...";
}

}  // namespace

CCommandItem::CCommandItem(const char* tag, const CAttributeMap& attributes) : m_pszTag(tag) {
    m_strCaption[0] = tag;
    std::string& line = m_strCaption[1];
    // At exactly 96 bytes the loop goes on, so a further attribute still brings the dots.
    for (std::size_t i = 0; i < attributes.GetCount() && line.size() <= kCaptionMax; ++i) {
        const std::string& key = attributes.GetKey(i);
        if (key.empty()) continue;
        if (!line.empty()) line += ' ';
        line += key;
        line += '=';
        const std::string& value = attributes.GetValue(i);
        bool quote = value.empty() || value.find_first_of(" \t\r\n>") != std::string::npos;
        if (quote) line += '"';
        line += value;
        if (quote) line += '"';
    }
    CutCaption(line);
    std::size_t longest = std::max(m_strCaption[0].size(), m_strCaption[1].size());
    // Sizes count bytes, so a two-byte character takes two cells. IMG with SRC=a.png: 9 * 6 + 8 =
    // 62 wide, 36 high.
    m_sizeBox = {static_cast<int>(longest) * kCellWidth + 2 * kMargin, 2 * kLineHeight + 2 * kMargin};
}
