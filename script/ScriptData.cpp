/*
 * Keeps the rows of a parsed script and the items of its text lines, and answers questions about
 * labels and block nesting. GetIndex turns the rows' depths into running sums P, from which the
 * lookups at the end read their answers. The index is built at the first question and dropped when
 * a row is inserted or deleted, so a run of edits costs one rebuild.
 */
#include "script/ScriptData.h"

#include <algorithm>

CLineItem* CTextLine::GetItem(int i) const {
    if (i < 0 || i >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(i)].get();
}

// SetPosition has to come before GetExtent, since a tab's width depends on where it starts. A
// command box of 62 by 36 followed by a tab gives 62 + 2 + 8 = 72 wide and 36 high; an empty line
// gives 8 by 24.
void CTextLine::RecalcLayout() {
    int x = 0;
    int h = 0;
    for (const auto& item : m_items) {
        item->SetPosition(x);
        CSize size = item->GetExtent();
        x += size.cx;
        h = std::max(h, size.cy);
    }
    m_nWidth = x + 8;
    m_nHeight = h != 0 ? h : 24;
}

// Takes ownership of the item; an index out of range appends, and the result is still true.
bool CTextLine::InsertItem(int index, std::unique_ptr<CLineItem> item) {
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    m_items.insert(m_items.begin() + index, std::move(item));
    return true;
}

void CTextLine::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    m_items.erase(m_items.begin() + index);
}

std::unique_ptr<CLineItem> CTextLine::DetachItem(int index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    // Moved out before its slot is erased, so the item survives and passes to the caller.
    std::unique_ptr<CLineItem> item = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return item;
}

CSelectRow::CSelectRow(const CAttributeMap& attributes) {
    // Depth 1 makes this row open a block: P is one higher after it.
    m_nDepth = 1;
    attr::Text(attributes, "TEXT", m_strText);
    attr::Expression(attributes, "COND", m_strCond);
}

CIfRow::CIfRow(const CAttributeMap& attributes) {
    m_nDepth = 1;
    attr::Expression(attributes, "COND", m_strCond);
}

CClickRow::CClickRow(const CAttributeMap& attributes) {
    m_nDepth = 1;
    attr::Colour(attributes, "COLOR", m_nColor);
    attr::Layer(attributes, "PLACE", m_nPlace);
    attr::Choice(attributes, "COMMAND", CLICK_COMMAND_NAMES, m_nCommand);
}

CLoopRow::CLoopRow(const CAttributeMap& attributes) {
    (void)attributes;
    m_nDepth = 1;
}

CLabelRow::CLabelRow(const CAttributeMap& attributes) { attr::Text(attributes, "LABEL", m_strLabel); }

CScriptRow* CScriptData::GetAt(int i) const {
    if (i < 0 || i >= GetSize()) return nullptr;
    return m_rows[static_cast<size_t>(i)].get();
}

void CScriptData::InsertRow(int index, std::unique_ptr<CScriptRow> row) {
    if (index < 0 || index > GetSize()) index = GetSize();
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Row numbers and depth sums may have shifted, so the cached index no longer holds.
    InvalidateIndex();
}

void CScriptData::DeleteRow(int index) {
    if (index < 0 || index >= GetSize()) return;
    m_rows.erase(m_rows.begin() + index);
    InvalidateIndex();
}

// Over the running depth sums P (P[0] = 0, P[r + 1] = P[r] + depth of row
// r): the labels, a tree of minima for ranges of P, and for every P[k] the
// nearest earlier smaller one and the nearest later one not greater.
struct CScriptData::Index {
    std::map<std::string, int, std::less<>> labels;
    std::vector<int> sums;      // P, size + 1 entries
    std::vector<int> minima;    // the tree: leaves at [n, 2n) hold P
    std::vector<int> previous;  // last j < k with P[j] < P[k], or -1
    std::vector<int> next;      // first j > k with P[j] <= P[k], or size
};

const CScriptData::Index& CScriptData::GetIndex() const {
    if (m_pIndex) return *m_pIndex;
    auto index = std::make_shared<Index>();
    const int size = GetSize();
    index->sums.resize(static_cast<std::size_t>(size) + 1);
    bool emptyLabelSeen = false;
    for (int r = 0; r < size; ++r) {
        const CScriptRow* row = GetAt(r);
        index->sums[static_cast<std::size_t>(r) + 1] =
            index->sums[static_cast<std::size_t>(r)] + (row ? row->m_nDepth : 0);
        const char* label = row ? row->GetLabel() : "";
        if (*label == '\0') {
            // The map would refuse these later empty labels anyway; skipping them saves a lookup
            // for each.
            if (emptyLabelSeen) continue;
            emptyLabelSeen = true;
        }
        index->labels.emplace(label, r);  // the first row of a label keeps it
    }
    const std::size_t n = index->sums.size();
    index->minima.resize(2 * n);
    std::copy(index->sums.begin(), index->sums.end(), index->minima.begin() + static_cast<std::ptrdiff_t>(n));
    // Filled from the back so that both children are ready before their parent; the root is entry
    // 1.
    for (std::size_t i = n - 1; i > 0; --i) index->minima[i] = std::min(index->minima[2 * i], index->minima[2 * i + 1]);

    index->previous.assign(n, -1);
    index->next.assign(n, size);
    std::vector<int> open;  // indices of P, their values rising
    for (int k = 0; k < static_cast<int>(n); ++k) {
        const int v = index->sums[static_cast<std::size_t>(k)];
        // Popping equal sums too leaves a strictly smaller one on top for previous, while each
        // popped index has met its first sum not greater. Depths 0, 1, 0, -1 give P = 0, 0, 1, 1,
        // 0, so previous[2] is 1 and next[1] is 4.
        while (!open.empty() && index->sums[static_cast<std::size_t>(open.back())] >= v) {
            index->next[static_cast<std::size_t>(open.back())] = k;
            open.pop_back();
        }
        if (!open.empty()) index->previous[static_cast<std::size_t>(k)] = open.back();
        open.push_back(k);
    }
    m_pIndex = std::move(index);
    return *m_pIndex;
}

int CScriptData::FindLabel(std::string_view label) const {
    const auto& labels = GetIndex().labels;
    auto it = labels.find(label);
    return it == labels.end() ? -1 : it->second;
}

int CScriptData::DepthBefore(int row) const {
    const Index& index = GetIndex();
    return index.sums[static_cast<std::size_t>(std::clamp(row, 0, GetSize()))];
}

// Least P from first to last, both included. lo and hi climb the tree as a half-open range, taking
// a node only where its parent would reach outside the range. If first is above last, the result
// is P[first].
int CScriptData::LeastDepthBefore(int first, int last) const {
    const Index& index = GetIndex();
    const std::size_t n = index.sums.size();
    std::size_t lo = static_cast<std::size_t>(std::clamp(first, 0, GetSize())) + n;
    std::size_t hi = static_cast<std::size_t>(std::clamp(last, 0, GetSize())) + n + 1;
    int least = index.minima[lo];
    for (; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) least = std::min(least, index.minima[lo++]);
        if (hi & 1) least = std::min(least, index.minima[--hi]);
    }
    return least;
}

// The last earlier sum below P[row] stands just before the row that opened the block, so its index
// is that row's number; -1 means no block encloses the row.
int CScriptData::EnclosingHead(int row) const {
    return GetIndex().previous[static_cast<std::size_t>(std::clamp(row, 0, GetSize()))];
}

// A head of depth 0 gives head + 1, as P is the same on both sides of it; a block that is not
// closed gives the size. A head of -1 gives row 0.
int CScriptData::RowAfterBlock(int head) const {
    if (head < 0) return std::min(head + 1, GetSize());
    if (head >= GetSize()) return GetSize();
    return GetIndex().next[static_cast<std::size_t>(head)];
}
