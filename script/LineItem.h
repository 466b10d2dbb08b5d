// Line items: everything that stands on a text line of a parsed script.
//
// The parser makes the items in reading order and gives each the font size
// and colour of the last FONT tag; the engine runs them one per step through
// Execute, and reads GetText when it looks for the comment mark ";" and when
// the message page looks ahead for line breaking.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ExpressionProgram.h"
#include "script/Attributes.h"

class CEngine;

// A width and height in pixels.
struct CSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const CSize&) const = default;
};

class CLineItem {
public:
    CLineItem() = default;
    CLineItem(const CLineItem&) = delete;
    CLineItem& operator=(const CLineItem&) = delete;

    // ---- virtual operations, in slot order ----
    virtual ~CLineItem() = default;
    // The item's box on a laid-out row.  Measuring only; not used in play.
    virtual CSize GetExtent() const { return {}; }
    virtual void SetPosition(int x) { (void)x; }
    // True for characters and tabs: the line-breaking look-ahead of the
    // message page runs over these and stops at the first other item.
    virtual bool IsCharacter() const { return false; }
    // The text the engine looks at: a ";" ends the line at run time.
    virtual std::string GetText() const { return {}; }
    virtual void SetFontSize(int size) { m_nFontSize = size; }
    virtual void SetColor(int colour) { m_nColor = colour; }
    virtual void Execute(CEngine* engine) { (void)engine; }

    // Text colour from the last FONT COLOR: -1 the default colour, else a
    // script colour 0xRRGGBB.
    int m_nColor = -1;
    // Text size in percent of the configured font size, from FONT SIZE.
    int m_nFontSize = 100;
};

// One character of a text line: a single byte, or a lead and a trail byte.
// Kept inline: a script holds one of these per character.
class CCharItem : public CLineItem {
public:
    explicit CCharItem(unsigned char c) : m_nLength(1) { m_ch[0] = static_cast<char>(c); }
    CCharItem(unsigned char lead, unsigned char trail) : m_nLength(2) {
        m_ch[0] = static_cast<char>(lead);
        m_ch[1] = static_cast<char>(trail);
    }
    bool IsCharacter() const override { return true; }
    std::string GetText() const override { return std::string(m_ch, m_nLength); }
    void Execute(CEngine* engine) override;

    char m_ch[2] = {0, 0};
    uint8_t m_nLength;
};

// A tab prints nothing; on a laid-out row it reaches the next multiple of 32.
// It keeps the default size and colour whatever FONT says.
class CTabItem : public CLineItem {
public:
    CSize GetExtent() const override { return {m_nWidth, 20}; }
    void SetPosition(int x) override;
    bool IsCharacter() const override { return true; }

    int m_nWidth = 0;
};

// RUBY TEXT=base RUBY=reading: a word printed with its reading above it.
class CRubyItem : public CLineItem {
public:
    explicit CRubyItem(const CAttributeMap& attributes);
    std::string GetText() const override { return m_strText; }
    void Execute(CEngine* engine) override;

    std::string m_strText;  // TEXT, text
    std::string m_strRuby;  // RUBY, text
};

// EXP EXP=expression OUTPUT=ON: the statement of the script language; runs
// its expression for its effects and, with OUTPUT, prints the value.
class CExpItem : public CLineItem {
public:
    explicit CExpItem(const CAttributeMap& attributes);
    void Execute(CEngine* engine) override;

    std::string m_strExp;          // EXP, expression
    bool m_bOutput = false;        // OUTPUT, flag ON
    CExpressionProgram m_program;  // m_strExp read, kept for the next run
};

// KEYWORD KEYWORD=name: prints the name expanded when it runs (the hero's
// names, a string variable, else the name itself).
class CKeywordItem : public CLineItem {
public:
    explicit CKeywordItem(const CAttributeMap& attributes);
    // The name as written, not expanded.
    std::string GetText() const override { return m_strKeyword; }
    void Execute(CEngine* engine) override;

    std::string m_strKeyword;  // KEYWORD, text
};

// Base of the tag commands.  Each command also keeps two caption lines that
// describe it (its tag name, then its attributes as written) and the box
// measured from them, for tools that show a parsed script; play never reads
// them.
class CCommandItem : public CLineItem {
public:
    CCommandItem(const char* tag, const CAttributeMap& attributes);
    CSize GetExtent() const override { return m_sizeBox; }
    // Commands print nothing themselves: never characters, no text.

    const char* GetTag() const { return m_pszTag; }

    std::string m_strCaption[2];
    CSize m_sizeBox;

private:
    const char* m_pszTag;
};
