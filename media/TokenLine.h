// Token lines: the line-based keyword files (animations, screen layouts) are
// read as lines of tokens separated by space, tab, carriage return or line
// feed; a token starting with a double quote runs to the next double quote.
#pragma once

#include <string>
#include <vector>

#include "media/File.h"

// Empties tokens, then reads lines until one yields at least one token.  A
// physical line longer than 259 bytes is read as several lines.  false at the
// end of the file or at a NUL byte (tokens empty).
bool ReadTokenLine(CArchive& archive, std::vector<std::string>& tokens);
// Splits one line into tokens (the splitting step of ReadTokenLine).
void SplitTokenLine(const std::string& line, std::vector<std::string>& tokens);
