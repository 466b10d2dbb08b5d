#include <gtest/gtest.h>

#include <string>

#include "platform/TextCodec.h"

TEST(TextCodec, LiteralsConvertBackToTheirUtf8Text) {
    // Fails loudly when the build lost -fexec-charset=CP932.
    EXPECT_EQ(codec::Cp932ToUtf8("テキスト"), std::string(reinterpret_cast<const char*>(u8"テキスト")));
    EXPECT_EQ(codec::Cp932ToUtf8("%s ファイルが開けません"),
              std::string(reinterpret_cast<const char*>(u8"%s ファイルが開けません")));
}

TEST(TextCodec, RoundTripsAndDropsBrokenBytes) {
    const std::string text = "表示\\ソ~";
    EXPECT_EQ(codec::Utf8ToCp932(codec::Cp932ToUtf8(text)), text);
    // Backslash and tilde stay ASCII (not yen sign / overline).
    EXPECT_EQ(codec::Cp932ToUtf8("\\~"), "\\~");
    // A lone lead byte at the end is dropped, not fatal.
    EXPECT_EQ(codec::Cp932ToUtf8(std::string("ab\x83")), "ab");
    std::u32string u = codec::Cp932ToUtf32("あA");
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0], U'\u3042');
    EXPECT_EQ(u[1], U'A');
}
