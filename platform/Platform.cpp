/*
 * Keeps the process-wide platform pointer behind Get and Set, and supplies the shared do-nothing
 * services that IPlatform returns when a backend overrides neither TextInput nor Urls. It also
 * holds the address check for URL openers.
 */
#include "platform/Platform.h"

#include "platform/TestPlatform.h"

namespace plat {

namespace {
IPlatform* g_platform = nullptr;

class NullTextInput : public ITextInput {
public:
    void Start() override {}
    void Stop() override {}
    bool IsActive() const override { return false; }
    void SetRect(const Rect&) override {}
    std::string Composition() const override { return {}; }
    int CompositionCaret() const override { return 0; }
};

class NullUrlOpener : public IUrlOpener {
public:
    bool Open(const std::string&) override { return false; }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only the text is lowered, and only A to Z, so the prefix must be passed in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}
}  // namespace

ITextInput& IPlatform::TextInput() {
    static NullTextInput none;
    return none;
}

IUrlOpener& IPlatform::Urls() {
    static NullUrlOpener none;
    return none;
}

bool IsWebAddress(std::string_view url) {
    size_t scheme = 0;
    if (StartsWithNoCase(url, "https://"))
        scheme = 8;
    else if (StartsWithNoCase(url, "http://"))
        scheme = 7;
    else
        return false;
    if (url.size() <= scheme) return false;
    // Unsigned, so that CP932 bytes from 0x80 up do not turn negative and fail as control codes.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

IPlatform& Get() {
    if (!g_platform) {
        // Nothing set (a unit test of one part): a quiet test platform.
        static TestPlatform fallback;
        return fallback;
    }
    return *g_platform;
}

// The pointer is borrowed: the object must stay alive until another Set replaces it.
void Set(IPlatform* platform) { g_platform = platform; }

}  // namespace plat
