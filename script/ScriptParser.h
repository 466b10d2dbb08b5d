// Reading a scenario script into a CScriptData.
//
// A script is Shift-JIS text: every line is a line of the message window, in
// which tags in angle brackets stand between the characters.  A tag adds a
// command or text item to the line, changes the font of the text after it
// (FONT), or gives the script its structure (SELECT, IF, CLICK and LOOP
// blocks closed by END; LABEL).  The parser never fails: unknown tags and
// attributes are ignored and malformed input still gives a script.  What it
// skips or repairs is written to the log as "name(line): ..." so an author
// can find it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptData.h"

class CArchive;

// The message shown when a script cannot be opened (one %s: the path).
inline constexpr const char SCRIPT_OPEN_ERROR[] = "%s スクリプトファイルが開けません";

// Where the parser reports what it skipped or repaired.  Every message also
// goes to the log (WriteLog).
struct ScriptParseReport {
    std::string name;                              // the script's path, for the messages
    std::vector<std::string>* messages = nullptr;  // optional copy of the messages
};

// Reads a script from the archive's current position to the end of the
// stream (or a 0 byte outside a tag).  The base folder must be the script's
// own folder: path attributes are resolved against it while they are read.
// An empty stream gives a script of one empty text line.
std::unique_ptr<CScriptData> ParseScript(CArchive& ar, const ScriptParseReport& report = {});

// The same from bytes in memory.
std::unique_ptr<CScriptData> ParseScriptText(std::string_view text, const ScriptParseReport& report = {});

// Opens path through the archives (member or loose file) and parses it with
// the base folder set to the script's folder, restoring the previous base
// folder afterwards.  nullptr when neither a member nor a file can be opened;
// the caller reports that (FormatScriptOpenError) or, when re-reading saved
// call frames, leaves the frame without a script.
std::unique_ptr<CScriptData> LoadScriptFile(const std::string& path, std::vector<std::string>* messages = nullptr);

// "path スクリプトファイルが開けません".
std::string FormatScriptOpenError(const std::string& path);
