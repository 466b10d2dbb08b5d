// The script parser.
#include <string_view>

#include "FuzzSupport.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"

// Parses the input as one script and, if a script comes back, fetches each entry by index.
int FuzzOne(const uint8_t* data, size_t size) {
    auto script = ParseScriptText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script)
        for (int i = 0; i < script->GetSize(); ++i) script->GetAt(i);
    return 0;
}
