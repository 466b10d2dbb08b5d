/*
 * Turns a parsed script into text that a test can compare as one string. DumpScript walks the rows
 * in order and writes each row's head, then its items from left to right. Characters are held back
 * in a run until another kind of item, a new size or colour, or the end of the row flushes them.
 * Other items are written at once, told apart by their dynamic class.
 */
#include "script/ScriptDump.h"

#include <cstdio>

#include "script/Commands.h"

namespace {

std::string FontSuffix(const CLineItem& item) {
    std::string out;
    if (item.m_nFontSize != 100) out += "@" + std::to_string(item.m_nFontSize);
    // Without this test the default -1 would print as #ffffffff. A colour of 255 gives #0000ff.
    if (item.m_nColor != -1) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(item.m_nColor));
        out += hex;
    }
    return out;
}

// The first match wins, so a class derived from one tested here has to be tested before its base.
std::string DumpItem(const CLineItem& item) {
    if (dynamic_cast<const CTabItem*>(&item)) return "TAB" + FontSuffix(item);
    if (auto* ruby = dynamic_cast<const CRubyItem*>(&item))
        return "RUBY(" + ruby->m_strText + "/" + ruby->m_strRuby + ")" + FontSuffix(item);
    if (auto* exp = dynamic_cast<const CExpItem*>(&item))
        return std::string(exp->m_bOutput ? "EXP!(" : "EXP(") + exp->m_strExp + ")" + FontSuffix(item);
    if (auto* keyword = dynamic_cast<const CKeywordItem*>(&item))
        return "KW(" + keyword->m_strKeyword + ")" + FontSuffix(item);
    if (auto* command = dynamic_cast<const CCommandItem*>(&item))
        return std::string("<") + command->GetTag() + ">" + FontSuffix(item);
    return "?";
}

std::string RowHead(const CScriptRow& row) {
    std::string head;
    if (dynamic_cast<const CTextLine*>(&row))
        head = "T";
    else if (dynamic_cast<const CSelectRow*>(&row))
        head = "SELECT";
    else if (dynamic_cast<const CIfRow*>(&row))
        head = "IF";
    else if (dynamic_cast<const CClickRow*>(&row))
        head = "CLICK";
    else if (dynamic_cast<const CLoopRow*>(&row))
        head = "LOOP";
    else if (dynamic_cast<const CLabelRow*>(&row))
        head = std::string("LABEL(") + row.GetLabel() + ")";
    else
        head = "?";
    if (row.m_nDepth > 0) head += "+" + std::to_string(row.m_nDepth);
    // to_string brings its own minus sign; only the positive case needs a sign added.
    if (row.m_nDepth < 0) head += std::to_string(row.m_nDepth);
    return head;
}

}  // namespace

std::string DumpScript(const CScriptData& script) {
    std::string out;
    for (int r = 0; r < script.GetSize(); ++r) {
        const CScriptRow& row = *script.GetAt(r);
        if (r) out += "\n";
        out += RowHead(row);
        std::string run;        // characters waiting to be written as one run
        std::string runSuffix;  // their size and colour
        auto flush = [&] {
            if (run.empty()) return;
            out += " \"" + run + "\"" + runSuffix;
            run.clear();
        };
        for (int i = 0; i < row.GetItemCount(); ++i) {
            const CLineItem& item = *row.GetItem(i);
            if (auto* ch = dynamic_cast<const CCharItem*>(&item)) {
                std::string suffix = FontSuffix(item);
                if (!run.empty() && suffix != runSuffix) flush();
                // Set only after the flush, which still needs the old suffix: "ab" at 100 and "c"
                // at 150 give "ab" "c"@150.
                runSuffix = suffix;
                run += ch->GetText();
                continue;
            }
            // Characters read so far must go out first, or the item would appear ahead of them.
            flush();
            out += " " + DumpItem(item);
        }
        flush();
    }
    return out;
}

std::string ParseAndDump(std::string_view text, std::vector<std::string>* messages) {
    ScriptParseReport report{"test.adv", messages};
    // The parsed script is a temporary that lives until DumpScript has returned its own string.
    return DumpScript(*ParseScriptText(text, report));
}
