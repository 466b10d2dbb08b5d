// A parsed script: an array of rows.  A row is a text line holding its line
// items, a block head (SELECT, IF, CLICK, LOOP) or a label.
//
// The row index is what the engine's program counter, jumps, loops and block
// skipping count in.  m_nDepth is the row's step in block nesting: +1 for a
// head, -1 for the row that closes a block, 0 otherwise; the running sum
// from a head onwards finds the row that closes it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExpressionProgram.h"
#include "script/LineItem.h"

// The COMMAND values of CLICK: the verb shown for a click region.
inline constexpr const char* CLICK_COMMAND_NAMES[] = {"move", "look", "talk", "touch", "catch", "hit"};

class CScriptRow {
public:
    CScriptRow() = default;
    CScriptRow(const CScriptRow&) = delete;
    CScriptRow& operator=(const CScriptRow&) = delete;

    // ---- virtual operations, in slot order ----
    virtual ~CScriptRow() = default;
    // Item i, or nullptr when i is not an item index.
    virtual CLineItem* GetItem(int i) const {
        (void)i;
        return nullptr;
    }
    virtual int GetItemCount() const { return 0; }
    // The laid-out size (after RecalcLayout).  Measuring only.
    virtual CSize GetExtent() const { return {}; }
    virtual void RecalcLayout() {}
    // Heads of one nonzero kind that follow each other form one group in
    // the engine: 1 a menu of choices or a set of click regions, 2 an IF chain.
    virtual int GetBlockKind() const = 0;
    virtual bool IsTextLine() const { return false; }
    virtual const char* GetLabel() const { return ""; }
    // Takes the item; rows that hold no items delete it and return false.
    virtual bool InsertItem(int index, std::unique_ptr<CLineItem> item) {
        (void)index;
        (void)item;
        return false;
    }
    virtual void DeleteItem(int index) { (void)index; }
    // Removes item index without deleting it; nullptr when there is none.
    virtual std::unique_ptr<CLineItem> DetachItem(int index) {
        (void)index;
        return nullptr;
    }
    // Runs the row when the engine reaches it; row is its own index.
    virtual void Execute(CEngine* engine, int row) {
        (void)engine;
        (void)row;
    }

    int m_nDepth = 0;
};

// One line of the file with its items in reading order.
class CTextLine : public CScriptRow {
public:
    CLineItem* GetItem(int i) const override;
    int GetItemCount() const override { return static_cast<int>(m_items.size()); }
    CSize GetExtent() const override { return {m_nWidth, m_nHeight}; }
    // Places the items one after another: x = sum of the widths before;
    // width = x + 8, height = the tallest item, or 24 when none has height.
    void RecalcLayout() override;
    int GetBlockKind() const override { return 0; }
    bool IsTextLine() const override { return true; }
    // An index outside 0..count appends.
    bool InsertItem(int index, std::unique_ptr<CLineItem> item) override;
    void DeleteItem(int index) override;
    std::unique_ptr<CLineItem> DetachItem(int index) override;

    std::vector<std::unique_ptr<CLineItem>> m_items;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Block and label rows take no items and measure (0, 24).
class CBlockRow : public CScriptRow {
public:
    CSize GetExtent() const override { return {0, 24}; }
};

// SELECT TEXT=choice COND=expression: one choice of a menu.
class CSelectRow : public CBlockRow {
public:
    static constexpr const char* TAG = "SELECT";
    explicit CSelectRow(const CAttributeMap& attributes);
    int GetBlockKind() const override { return 1; }
    void Execute(CEngine* engine, int row) override;

    std::string m_strText;         // TEXT, text: the choice
    std::string m_strCond;         // COND, expression: empty is true
    CExpressionProgram m_program;  // m_strCond read, kept for the next run
};

// IF COND=expression: one branch of an IF chain.
class CIfRow : public CBlockRow {
public:
    static constexpr const char* TAG = "IF";
    explicit CIfRow(const CAttributeMap& attributes);
    int GetBlockKind() const override { return 2; }
    void Execute(CEngine* engine, int row) override;

    std::string m_strCond;         // COND, expression
    CExpressionProgram m_program;  // m_strCond read, kept for the next run
};

// CLICK COLOR=hex PLACE=layer COMMAND=verb: a click region, the area of one
// colour in the layer's click-mask picture.
class CClickRow : public CBlockRow {
public:
    static constexpr const char* TAG = "CLICK";
    explicit CClickRow(const CAttributeMap& attributes);
    int GetBlockKind() const override { return 1; }
    void Execute(CEngine* engine, int row) override;

    int m_nColor = 0;    // COLOR, colour
    int m_nPlace = 0;    // PLACE, layer
    int m_nCommand = 0;  // COMMAND, CLICK_COMMAND_NAMES
};

// LOOP: its body repeats until a BREAK.
class CLoopRow : public CBlockRow {
public:
    static constexpr const char* TAG = "LOOP";
    explicit CLoopRow(const CAttributeMap& attributes);
    int GetBlockKind() const override { return 0; }
    void Execute(CEngine* engine, int row) override;
};

// LABEL LABEL=name: a jump target.  Not a block: its depth is 0.
class CLabelRow : public CBlockRow {
public:
    static constexpr const char* TAG = "LABEL";
    explicit CLabelRow(const CAttributeMap& attributes);
    int GetBlockKind() const override { return 0; }
    const char* GetLabel() const override { return m_strLabel.c_str(); }

    std::string m_strLabel;  // LABEL, text
};

class CScriptData {
public:
    CScriptData() = default;
    CScriptData(const CScriptData&) = delete;
    CScriptData& operator=(const CScriptData&) = delete;

    int GetSize() const { return static_cast<int>(m_rows.size()); }
    // Row i, or nullptr when i is not a row index.
    CScriptRow* GetAt(int i) const;
    CScriptRow* operator[](int i) const { return GetAt(i); }
    // An index outside 0..size appends.
    void InsertRow(int index, std::unique_ptr<CScriptRow> row);
    // Deletes row index; the rows after it move down by one.
    void DeleteRow(int index);

    // ---- the row index, built on first use ----
    // Jumps and block skipping ask these instead of walking the rows.  The
    // index follows InsertRow and DeleteRow; code that changes m_rows, a
    // row's depth or a label in place afterwards calls InvalidateIndex.
    void InvalidateIndex() { m_pIndex.reset(); }
    // The first row whose label is label; -1 when none.
    int FindLabel(std::string_view label) const;
    // The sum of the depths of the rows before row (0 <= row <= size).
    int DepthBefore(int row) const;
    // The least DepthBefore(r) for first <= r <= last (first <= last).
    int LeastDepthBefore(int first, int last) const;
    // The last r < row whose DepthBefore is below DepthBefore(row): the head
    // of the innermost block open at row; -1 when none.
    int EnclosingHead(int row) const;
    // The row after the row that closes the block opened at head: the first
    // r > head whose DepthBefore is at most DepthBefore(head); the size when
    // none is.
    int RowAfterBlock(int head) const;

    std::vector<std::unique_ptr<CScriptRow>> m_rows;

private:
    struct Index;
    const Index& GetIndex() const;
    mutable std::shared_ptr<const Index> m_pIndex;
};
