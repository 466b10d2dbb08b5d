// Writes a back buffer or a picture out as PNG so that a failing picture test
// can be looked at: files go to failed-pictures/<name>.png below the test's
// working directory.
#pragma once

#include <string>

class CDisplay;
class CImageBuffer;

namespace testsupport {

// Returns the path written, or an empty string when writing failed.
std::string DumpPng(const std::string& name, const CDisplay& display);
std::string DumpPng(const std::string& name, const CImageBuffer& image);

}  // namespace testsupport
