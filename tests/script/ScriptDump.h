// A compact text picture of a parsed script, one line per row, for tests.
//
//   T "ab" TAB RUBY(漢字/かんじ)@150 <WAIT>     a text line and its items
//   SELECT+1   IF+1   CLICK+1   LOOP+1         block heads
//   LABEL(name)                                a label row
//   T-1                                        a row that closes a block
//
// Characters in a row with the same size and colour are joined into one
// quoted run; a size other than 100 shows as @size, a colour other than -1
// as #rrggbb.  EXP shows as EXP(...), with OUTPUT as EXP!(...); KEYWORD as
// KW(...); commands as <TAG>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptData.h"
#include "script/ScriptParser.h"

std::string DumpScript(const CScriptData& script);

// Parses text (bytes as given) and dumps it; messages collects what the
// parser reported.
std::string ParseAndDump(std::string_view text, std::vector<std::string>* messages = nullptr);

// Text with explicit bytes, 0 bytes included: Bytes("a\0b", 3).
inline std::string Bytes(const char* data, size_t size) { return std::string(data, size); }
