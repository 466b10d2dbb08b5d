// Writes a back buffer or a picture out as PNG so that a failing picture test
// can be looked at: files go to build/tests/failed-pictures/<name>.png (the
// build folder's, whatever the working directory).
#pragma once

#include <string>

class CDisplay;
class CImageBuffer;

namespace testsupport {

// The path a failing test's picture <name> is written to; makes its folder.
std::string FailedPicturePath(const std::string& name);
// Returns the path written, or an empty string when writing failed.
std::string DumpPng(const std::string& name, const CDisplay& display);
std::string DumpPng(const std::string& name, const CImageBuffer& image);

}  // namespace testsupport
