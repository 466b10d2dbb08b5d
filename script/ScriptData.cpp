#include "script/ScriptData.h"

#include <algorithm>

CLineItem* CTextLine::GetItem(int i) const {
    if (i < 0 || i >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(i)].get();
}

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
    std::unique_ptr<CLineItem> item = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return item;
}

CSelectRow::CSelectRow(const CAttributeMap& attributes) {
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
}

void CScriptData::DeleteRow(int index) {
    if (index < 0 || index >= GetSize()) return;
    m_rows.erase(m_rows.begin() + index);
}
