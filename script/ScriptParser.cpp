/*
 * Turns the bytes of a script into rows in one forward pass. Run takes a byte at a time and either
 * adds a character to the current row, starts a new row at a line feed, or hands over to
 * ReadCharacter or ReadTag. ReadTag collects a name and its attributes through EndToken, then
 * Dispatch looks the name up in kTags and adds an item, replaces the row, changes the font or
 * closes a block. The parser is a template over its byte source, so memory and archives share the
 * same rules. Run renews only the script, not the line, font or open blocks, so a parser object
 * serves one script.
 */
#include "script/ScriptParser.h"

#include <cstdarg>
#include <cstdio>

#include "base/Number.h"
#include "base/Sjis.h"
#include "media/ArcFileSystem.h"
#include "media/CsvTable.h"
#include "media/File.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "script/Commands.h"

namespace {

using ItemFactory = std::unique_ptr<CLineItem> (*)(const CAttributeMap&);
using RowFactory = std::unique_ptr<CScriptRow> (*)(const CAttributeMap&);

// Gives each item class a plain function of one common type, which a table entry can hold as a
// pointer. The attributes go to the constructor of T.
template <class T>
std::unique_ptr<CLineItem> MakeItem(const CAttributeMap& a) {
    return std::make_unique<T>(a);
}
template <class T>
std::unique_ptr<CScriptRow> MakeRow(const CAttributeMap& a) {
    return std::make_unique<T>(a);
}

// Dispatch chooses by this value which factory to call, so it must agree with the pointers in the
// entry: Item needs item, Block and Label need row, Font and End use neither.
enum class TagKind { Item, Font, Block, Label, End };

struct TagEntry {
    // Always made from a string literal, so data() ends in a 0 byte and lives as long as the
    // program. Dispatch relies on both when it passes data() to %s and keeps it in m_open.
    std::string_view name;
    TagKind kind;
    ItemFactory item;
    RowFactory row;
};

// Tag names are compared exactly (case-sensitive).
const TagEntry kTags[] = {
    {"IMG", TagKind::Item, MakeItem<CImgCommand>, nullptr},
    {"SOUND", TagKind::Item, MakeItem<CSoundCommand>, nullptr},
    {"MOVIE", TagKind::Item, MakeItem<CMovieCommand>, nullptr},
    {"SCRIPT", TagKind::Item, MakeItem<CScriptCommand>, nullptr},
    {"MAP", TagKind::Item, MakeItem<CMapCommand>, nullptr},
    {"DATE", TagKind::Item, MakeItem<CDateCommand>, nullptr},
    {"SAVETITLE", TagKind::Item, MakeItem<CSaveTitleCommand>, nullptr},
    {"SCREEN", TagKind::Item, MakeItem<CScreenCommand>, nullptr},
    {"COLORMAP", TagKind::Item, MakeItem<CColorMapCommand>, nullptr},
    {"SCROLL", TagKind::Item, MakeItem<CScrollCommand>, nullptr},
    {"WAIT", TagKind::Item, MakeItem<CWaitCommand>, nullptr},
    {"KEYWAIT", TagKind::Item, MakeItem<CKeyWaitCommand>, nullptr},
    {"SPEED", TagKind::Item, MakeItem<CSpeedCommand>, nullptr},
    {"CLEAR", TagKind::Item, MakeItem<CClearCommand>, nullptr},
    {"WINDOW", TagKind::Item, MakeItem<CWindowCommand>, nullptr},
    {"DATE_WINDOW", TagKind::Item, MakeItem<CDateWindowCommand>, nullptr},
    {"SELECT_SCREEN", TagKind::Item, MakeItem<CSelectScreenCommand>, nullptr},
    {"DEMO", TagKind::Item, MakeItem<CDemoCommand>, nullptr},
    {"BREAK", TagKind::Item, MakeItem<CBreakCommand>, nullptr},
    {"EXIT", TagKind::Item, MakeItem<CExitCommand>, nullptr},
    {"JUMP", TagKind::Item, MakeItem<CJumpCommand>, nullptr},
    {"EXP", TagKind::Item, MakeItem<CExpItem>, nullptr},
    {"SYSTEM", TagKind::Item, MakeItem<CSystemCommand>, nullptr},
    {"KEYWORD", TagKind::Item, MakeItem<CKeywordItem>, nullptr},
    {"RUBY", TagKind::Item, MakeItem<CRubyItem>, nullptr},
    {"FONT", TagKind::Font, nullptr, nullptr},
    {"SELECT", TagKind::Block, nullptr, MakeRow<CSelectRow>},
    {"IF", TagKind::Block, nullptr, MakeRow<CIfRow>},
    {"CLICK", TagKind::Block, nullptr, MakeRow<CClickRow>},
    {"LOOP", TagKind::Block, nullptr, MakeRow<CLoopRow>},
    {"LABEL", TagKind::Label, nullptr, MakeRow<CLabelRow>},
    {"END", TagKind::End, nullptr, nullptr},
};

// Returns nullptr for a name that is not in the table; Dispatch reports that and drops the tag.
const TagEntry* FindTag(std::string_view name) {
    for (const TagEntry& entry : kTags)
        if (name == entry.name) return &entry;
    return nullptr;
}

// A tag longer than this is reported: it usually means a missing '>'.
constexpr std::size_t kLongTag = 4096;
// Script text quoted in a message is cut to this many bytes.
constexpr std::size_t kQuoteMax = 64;

// Cuts only between characters, so a message never ends in half of a double-byte one. With 63
// single bytes followed by a two-byte character, 63 + 2 exceeds 64 and the text stops at 63 bytes.
// The dots come on top of the limit.
std::string Quote(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t n = sjis::CharLength(text, end);
        if (end + n > kQuoteMax) break;
        end += n;
    }
    std::string out(text.substr(0, end));
    if (end < text.size()) out += "...";
    return out;
}

// Valid second bytes of a double-byte character.
bool IsTrailByte(int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes from memory.
struct MemorySource {
    const unsigned char* p;
    const unsigned char* end;
    // Bytes come back as 0 to 255, which keeps -1 free for the end. Get must go on giving -1 once
    // it has done so: ReadTag may meet the end first, and Run then asks again.
    int Get() { return p < end ? *p++ : -1; }
};

// Bytes through a load archive.
struct ArchiveSource {
    CArchive& ar;
    int Get() {
        uint8_t byte;
        return ar.ReadByte(byte) ? byte : -1;
    }
};

template <class Source>
class CParser {
public:
    CParser(Source& source, const ScriptParseReport& report) : m_source(source), m_report(report) {}

    std::unique_ptr<CScriptData> Run();

private:
    // The implicit this counts as argument 1, which makes the format argument 3 and its values
    // start at 4.
    void Warn(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AppendRow(std::unique_ptr<CScriptRow> row);
    void AddItem(std::unique_ptr<CLineItem> item);
    void ReadCharacter(int lead);
    void ReadTag();
    void EndToken(int line);
    void Dispatch(int line);
    void ReadFont();

    // Both references must outlive the parser; the Parse functions below keep the source and the
    // report alive until Run returns.
    Source& m_source;
    const ScriptParseReport& m_report;
    std::unique_ptr<CScriptData> m_script;
    CScriptRow* m_pRow = nullptr;  // the current row: always the last one
    int m_nFontSize = 100;
    // -1 stands for the default colour, the same value that FONT COLOR=DEFAULT sets.
    int m_nColor = -1;
    struct OpenBlock {
        const char* tag;
        int line;
    };
    // The innermost block is at the back, which is the one an END takes off.
    std::vector<OpenBlock> m_open;  // one per block head not yet closed by END
    int m_nLine = 1;                // line of the byte being read, for messages

    // The tag being read.
    std::string m_strTag;
    std::string m_strKey;
    std::string m_strValue;
    bool m_bInValue = false;
    CAttributeMap m_attributes;
};

// The formatted text is cut to 511 bytes, but the name and line are added afterwards and so are
// never cut. The message is logged through "%s\n" because text quoted from a script may itself
// hold percent signs.
template <class Source>
void CParser<Source>::Warn(int line, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const char* name = m_report.name.empty() ? "(script)" : m_report.name.c_str();
    std::string message = std::string(name) + "(" + std::to_string(line) + "): " + text;
    WriteLog("%s\n", message.c_str());
    if (m_report.messages) m_report.messages->push_back(std::move(message));
}

template <class Source>
void CParser<Source>::AppendRow(std::unique_ptr<CScriptRow> row) {
    // Taken before the move, which leaves row empty. The script owns the row; m_pRow only points
    // to it.
    m_pRow = row.get();
    m_script->InsertRow(m_script->GetSize(), std::move(row));
}

// Gives the item the font in force at this point, commands included. This has to come before
// InsertItem, which takes the item and may delete it.
template <class Source>
void CParser<Source>::AddItem(std::unique_ptr<CLineItem> item) {
    item->SetFontSize(m_nFontSize);
    item->SetColor(m_nColor);
    // A block or label row deletes it: what follows a block tag on its line
    // is dropped.
    m_pRow->InsertItem(m_pRow->GetItemCount(), std::move(item));
}

template <class Source>
std::unique_ptr<CScriptData> CParser<Source>::Run() {
    m_script = std::make_unique<CScriptData>();
    // The first row exists before any byte is read, so m_pRow is valid from the start and an empty
    // source still gives one row.
    AppendRow(std::make_unique<CTextLine>());
    int c = m_source.Get();
    // Stops at the end of the source (-1) and also at a 0 byte; the check after the loop tells the
    // two apart.
    while (c > 0) {
        if (sjis::IsLeadByte(static_cast<unsigned char>(c))) {
            ReadCharacter(c);
        } else if (c == '\t') {
            // Tabs keep the default size and colour.
            m_pRow->InsertItem(m_pRow->GetItemCount(), std::make_unique<CTabItem>());
        } else if (c == '\n') {
            ++m_nLine;
            AppendRow(std::make_unique<CTextLine>());
        } else if (c == '\r') {
            // CR LF and LF files read alike.
        } else if (c == '<') {
            ReadTag();
        } else {
            AddItem(std::make_unique<CCharItem>(static_cast<unsigned char>(c)));
        }
        c = m_source.Get();
    }
    // The extra Get looks for something after the 0 byte. A 0 that is the very last byte ends the
    // script without a message.
    if (c == 0 && m_source.Get() >= 0) Warn(m_nLine, "a 0 byte ends the script; the rest of the file is not read");
    // Adds one closing row for each block still open, so the depths balance again. With an IF
    // inside a LOOP both left open, two rows of depth -1 follow the last line.
    for (const OpenBlock& block : m_open) {
        Warn(block.line, "<%s> is never closed by <END>; the block ends at the end of the file", block.tag);
        auto closing = std::make_unique<CTextLine>();
        closing->m_nDepth = -1;
        AppendRow(std::move(closing));
    }
    // m_script is a member, so the return needs an explicit move to hand over ownership.
    return std::move(m_script);
}

// A lead byte and the byte after it are one character, whatever that byte
// is: a line feed or '<' after a lead byte is swallowed.
template <class Source>
void CParser<Source>::ReadCharacter(int lead) {
    int trail = m_source.Get();
    auto leadByte = static_cast<unsigned char>(lead);
    if (trail < 0) {
        Warn(m_nLine, "the file ends after the lead byte 0x%02X; it is kept as a character of its own", lead);
        AddItem(std::make_unique<CCharItem>(leadByte));
        return;
    }
    // Only reported: the pair is still kept as one character, except when the second byte is 0.
    if (!IsTrailByte(trail))
        Warn(m_nLine, "the lead byte 0x%02X is followed by 0x%02X, which is read as its second byte", lead, trail);
    // The swallowed line feed starts no row, but it still counts as a line so that later messages
    // name the right one. The warning above has already used the line of the lead byte.
    if (trail == '\n') ++m_nLine;
    if (trail == 0) {
        // The character's text would end at the 0 byte: only the lead is left.
        AddItem(std::make_unique<CCharItem>(leadByte));
        // The 0 byte has been consumed here, so unlike one met in Run it does not end the script.
        return;
    }
    AddItem(std::make_unique<CCharItem>(leadByte, static_cast<unsigned char>(trail)));
}

// After '<': tokens "NAME KEY=VALUE KEY="v a l"" up to '>' outside quotes.
template <class Source>
void CParser<Source>::ReadTag() {
    // A tag may span several lines; its messages name the line where it began.
    const int startLine = m_nLine;
    m_strTag.clear();
    m_strKey.clear();
    m_strValue.clear();
    m_bInValue = false;
    m_attributes.Clear();
    bool quoting = false;
    std::size_t length = 0;
    for (;;) {
        // Bytes can be taken singly even inside Shift-JIS values: second bytes start at 0x40,
        // while the quote, '=', '>' and the blanks all lie below that.
        int c = m_source.Get();
        if (c < 0) {
            // The pending token is ended before the warning, because a tag cut off within its name
            // has m_strTag still empty until then.
            EndToken(startLine);
            Warn(startLine, "the file ends inside the tag <%s>; a '>' is missing", Quote(m_strTag).c_str());
            break;
        }
        ++length;
        if (c == '>' && !quoting) {
            EndToken(startLine);
            break;
        }
        if (c == 0) {
            // Only the tag ends: reading goes on after it.
            EndToken(startLine);
            Warn(startLine, "a 0 byte ends the tag <%s>", Quote(m_strTag).c_str());
            break;
        }
        if (c == '"') {
            // No escape: a value cannot hold a double quote.
            quoting = !quoting;
            // The quote itself is not stored. Until the next one, blanks, '=' and '>' are ordinary
            // bytes of the token.
            continue;
        }
        if (c == '\n') ++m_nLine;
        if (!quoting) {
            // Only the first '=' separates key and value: COND=a==1 gives the key COND and the
            // value a==1.
            if (c == '=' && !m_bInValue) {
                m_bInValue = true;
                continue;
            }
            if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
                EndToken(startLine);
                continue;
            }
        }
        (m_bInValue ? m_strValue : m_strKey).push_back(static_cast<char>(c));
    }
    if (length > kLongTag)
        Warn(startLine, "the tag <%s> runs over %zu bytes to line %d; a '>' may be missing", Quote(m_strTag).c_str(),
             length, m_nLine);
    Dispatch(startLine);
}

// Files the token just read and clears the buffers for the next one. For <FONT SIZE=80> the first
// call moves FONT into m_strTag, and the second stores SIZE with the value 80. A blank outside
// quotes ends a token, so KEY = VALUE is read as three tokens and not as one attribute.
template <class Source>
void CParser<Source>::EndToken(int line) {
    if (m_strTag.empty()) {
        // The first token names the tag (a value after '=' is dropped);
        // blanks before it make empty tokens and are skipped.
        m_strTag.swap(m_strKey);
        if (!m_strTag.empty() && m_bInValue)
            Warn(line, "the value \"%s\" after the tag name <%s> is dropped", Quote(m_strValue).c_str(),
                 Quote(m_strTag).c_str());
    } else {
        if (!m_strKey.empty() && !m_bInValue)
            Warn(line, "the attribute %s of <%s> has no value", Quote(m_strKey).c_str(), Quote(m_strTag).c_str());
        else if (m_strKey.empty() && !m_strValue.empty())
            Warn(line, "the value \"%s\" of <%s> has no attribute name", Quote(m_strValue).c_str(),
                 Quote(m_strTag).c_str());
        // Repeated blanks also arrive here, with both strings empty; Dispatch passes over empty
        // keys when it reports unread attributes.
        m_attributes.Set(m_strKey, m_strValue);
    }
    m_strKey.clear();
    m_strValue.clear();
    m_bInValue = false;
}

// Acts on the finished tag. A nameless or unknown tag leaves the rows, font and open blocks as
// they were, and the text around it stays on the same row.
template <class Source>
void CParser<Source>::Dispatch(int line) {
    if (m_strTag.empty()) {
        Warn(line, "a tag without a name is ignored");
        return;
    }
    const TagEntry* tag = FindTag(m_strTag);
    if (!tag) {
        Warn(line, "the unknown tag <%s> is ignored", Quote(m_strTag).c_str());
        return;
    }
    switch (tag->kind) {
    case TagKind::Item: AddItem(tag->item(m_attributes)); break;
    case TagKind::Font: ReadFont(); break;
    case TagKind::Block:
    case TagKind::Label:
        // The text before the tag on its line goes with the row it
        // stood on.
        m_script->DeleteRow(m_script->GetSize() - 1);
        // Takes the place of the deleted row, so the row count does not change and m_pRow is valid
        // again. A LABEL on the third line of a file is therefore row 2, provided no line feed
        // before it fell inside a tag or a double-byte character.
        AppendRow(tag->row(m_attributes));
        if (tag->kind == TagKind::Block) m_open.push_back({tag->name.data(), line});
        break;
    case TagKind::End:
        if (m_open.empty()) {
            Warn(line, "<END> without an open block is ignored");
        } else {
            m_open.pop_back();
            // Marks the row that holds the END as the closing one. Its items stay, and the block's
            // end lies after this whole row.
            m_pRow->m_nDepth = -1;
        }
        break;
    }
    // Has to follow the switch, since the constructors and ReadFont are what read the attributes.
    // END reads none, so each named attribute on it is reported.
    for (std::size_t i = 0; i < m_attributes.GetCount(); ++i) {
        if (!m_attributes.WasRead(i) && !m_attributes.GetKey(i).empty())
            Warn(line, "the attribute %s is not one of <%s> and is ignored", Quote(m_attributes.GetKey(i)).c_str(),
                 tag->name.data());
    }
}

// FONT SIZE=percent COLOR=hex|DEFAULT: holds for the rest of the file.
template <class Source>
void CParser<Source>::ReadFont() {
    // An attribute that is absent leaves its setting alone: <FONT SIZE=80> changes the size and
    // keeps the colour.
    if (const std::string* size = m_attributes.Find("SIZE")) m_nFontSize = num::Atoi(*size);
    if (const std::string* colour = m_attributes.Find("COLOR"))
        m_nColor = *colour == "DEFAULT" ? -1 : ParseHex(*colour);
}

}  // namespace

std::unique_ptr<CScriptData> ParseScriptText(std::string_view text, const ScriptParseReport& report) {
    // Read as unsigned, since a lead byte held in a signed char would be negative and look like
    // the end of the source.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    MemorySource source{bytes, bytes + text.size()};
    return CParser<MemorySource>(source, report).Run();
}

std::unique_ptr<CScriptData> ParseScript(CArchive& ar, const ScriptParseReport& report) {
    ArchiveSource source{ar};
    return CParser<ArchiveSource>(source, report).Run();
}

std::unique_ptr<CScriptData> LoadScriptFile(const std::string& path, std::vector<std::string>* messages) {
    // Set before parsing, because path attributes are resolved as their tags are read. The
    // returned folder is put back below whether or not the file opened.
    std::string previous = SetBaseFolder(path);
    std::unique_ptr<CScriptData> script;
    if (std::unique_ptr<CFile> file = GetArcFileSystem()->OpenStream(path)) {
        // Declared after file and inside its scope, so the archive is destroyed before the file it
        // reads from.
        CArchive ar(*file, CArchive::kDefaultBufferSize);
        script = ParseScript(ar, {path, messages});
    }
    SetBaseFolder(previous);
    return script;
}

std::string FormatScriptOpenError(const std::string& path) {
    // With no buffer, snprintf only returns the length the text needs, not counting its final 0
    // byte.
    int n = std::snprintf(nullptr, 0, SCRIPT_OPEN_ERROR, path.c_str());
    std::string text(static_cast<std::size_t>(n), '\0');
    // The size is one more than the string's because snprintf also writes a final 0, which lands
    // on the string's own terminator.
    std::snprintf(text.data(), text.size() + 1, SCRIPT_OPEN_ERROR, path.c_str());
    return text;
}
