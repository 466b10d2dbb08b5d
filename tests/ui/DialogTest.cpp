// The engine's own dialogs and message boxes on the test platform: the edit
// model, each dialog driven by scripted keys, text and clicks, the message
// boxes drawn and answered, and the bad cases (limits, empty names,
// characters without a CP932 form, a cancelled composition, a close request,
// long face names).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/GlyphFont.h"
#include "platform/Glyphs.h"
#include "platform/TestPlatform.h"
#include "support/SettingsGlobals.h"
#include "ui/Dialogs.h"

using plat::Message;

namespace {

// Glyphs of the box font, with a face list and the names faces were opened by.
class FakeGlyphs : public plat::IGlyphs {
public:
    std::unique_ptr<plat::IGlyphFace> OpenFace(std::string_view name, int em) override {
        opened.emplace_back(name);
        return box->OpenFace(name, em);
    }
    std::vector<plat::FaceInfo> ListJapaneseFaces() override { return faces; }
    std::unique_ptr<plat::IGlyphs> box = plat::CreateBoxGlyphs();
    std::vector<plat::FaceInfo> faces;
    std::vector<std::string> opened;
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Set(&platform);
        plat::SetGlyphs(&glyphs);
        platform.window.Create(800, 600, "");
        platform.window.focused = true;
        ASSERT_TRUE(engine.CreateDisplay(&platform.window, true));
        // A scene to come back: every pixel 0xFF204060.
        std::fill(engine.m_hBackBitmap.begin(), engine.m_hBackBitmap.end(), 0xFF204060u);
        engine.ClearDirty();
    }
    void TearDown() override {
        engine.DestroyDisplay();
        plat::SetGlyphs(nullptr);
        plat::Set(nullptr);
    }
    void Key(uint32_t vk) { platform.events.Post({plat::WM_KEYDOWN, vk, 1}); }
    void Click(const RECT& r) {
        const intptr_t at = plat::MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        platform.events.Post({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at});
        platform.events.Post({plat::WM_LBUTTONUP, 0, at});
    }
    void ClickAt(int x, int y, uint32_t flags = 0) {
        platform.events.Post({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | flags, plat::MakeLParam(x, y)});
        platform.events.Post({plat::WM_LBUTTONUP, flags, plat::MakeLParam(x, y)});
    }
    // Runs the steps one by one, each time the dialog waits for input (it
    // is drawn and laid out then).
    void WhenWaiting(std::vector<std::function<void()>> steps) {
        platform.events.onStarve = [steps = std::move(steps), next = size_t{0}]() mutable {
            if (next < steps.size()) steps[next++]();
        };
    }
    void WhenWaiting(std::function<void()> f) { WhenWaiting(std::vector<std::function<void()>>{std::move(f)}); }

    test::SettingsGlobals globals;
    plat::TestPlatform platform;
    FakeGlyphs glyphs;
    CEngine engine;
};

}  // namespace

TEST(EditText, InsertsWholeCharactersWithinTheLimit) {
    struct Case {
        const char* what;
        const char* preset;
        int limit;
        const char* typed;
        const char* text;  // the text afterwards
    } cases[] = {
        {"a full-width character does not enter one free byte", "あい", 5, "う", "あい"},
        {"a half-width one does", "あい", 5, "a", "あいa"},
        {"a commit of three characters into room for two keeps two", "", 4, "かなだ", "かな"},
        {"a later character that fits still enters", "あい", 5, "うa", "あいa"},
        {"a preset longer than the limit is kept", "あいうえお", 4, "か", "あいうえお"},
        {"control codes are refused", "", 8, "a\x08\tb\r\x1B", "ab"},
        {"a lone lead byte is refused", "", 8, "a\x82", "a"},
        {"a lead byte without a trail byte is refused", "", 8,
         "\x82\x0A"
         "b",
         "b"},
        {"bytes that are no character are refused", "", 8,
         "\x80\xA0\xFD"
         "c",
         "c"},
        {"half-width kana are characters", "", 8, "ｶﾅ", "ｶﾅ"},
    };
    for (const Case& c : cases) {
        CEditText e;
        e.SetText(c.preset);
        e.SetLimit(c.limit);
        e.Insert(c.typed);
        EXPECT_EQ(e.Text(), c.text) << c.what;
    }
}

TEST(EditText, LimitsAreCappedAt255Bytes) {
    struct Case {
        int asked, limit;
    } cases[] = {{0, 255}, {-1, 255}, {-2147483647 - 1, 255}, {200, 200}, {255, 255}, {256, 255}, {400, 255}, {8, 8}};
    for (const Case& c : cases) {
        CEditText e;
        e.SetLimit(c.asked);
        EXPECT_EQ(e.Limit(), c.limit) << c.asked;
        for (int i = 0; i < 200; ++i) e.Insert("あ");
        EXPECT_EQ(e.Text().size(), static_cast<size_t>(c.limit / 2 * 2)) << c.asked;  // whole characters only
        e.Insert("a");
        EXPECT_EQ(e.Text().size(), static_cast<size_t>(c.limit)) << c.asked;
    }
}

TEST(EditText, TheCaretWalksAndDeletesWholeCharacters) {
    CEditText e;
    e.SetText("aメbソ");  // メ is 83 81, ソ 83 5C: trail bytes that look like other things
    EXPECT_EQ(e.Caret(), 6u);
    e.Backspace();
    EXPECT_EQ(e.Text(), "aメb");
    e.Left();
    e.Left();
    EXPECT_EQ(e.Caret(), 1u);
    e.Delete();
    EXPECT_EQ(e.Text(), "ab");
    e.Right();
    e.TypeByte(0x82);  // a lead byte waits for its trail byte
    EXPECT_EQ(e.Text(), "ab");
    e.TypeByte(0xA0);
    EXPECT_EQ(e.Text(), "abあ");
    e.Home();
    e.Backspace();  // nothing before the caret
    EXPECT_EQ(e.Text(), "abあ");
    e.End();
    e.Right();
    EXPECT_EQ(e.Caret(), 4u);
}

TEST_F(Dialogs, NameDialogTakesTypedTextAndRefusesAnEmptyRequiredName) {
    {
        CNameDialog dialog(&engine);
        dialog.m_nMaxLength = 8;
        dialog.m_strName = "old";
        Key(plat::VK_BACK);
        Key(plat::VK_BACK);
        Key(plat::VK_BACK);
        platform.textInput.Type(u8"太郎😀ab");  // the emoji has no CP932 form: dropped
        Key(plat::VK_RETURN);
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_strName, "太郎ab");
        EXPECT_EQ(platform.textInput.starts, 1);
        EXPECT_FALSE(platform.textInput.IsActive());  // off again once the dialog ends
    }
    {
        // Required and empty: OK does nothing; the dialog ends only by Cancel.
        CNameDialog dialog(&engine);
        dialog.m_nMaxLength = 8;
        dialog.m_bRequired = true;
        dialog.m_strName = "x";
        Key(plat::VK_BACK);
        Key(plat::VK_RETURN);
        bool stillOpen = false;
        WhenWaiting([&] {
            stillOpen = dialog.IsRunning();
            Click(dialog.GetDlgItem(plat::IDOK)->GetRect());  // the mouse is refused too
            Key(plat::VK_ESCAPE);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(dialog.m_strName, "x");  // cancel changes nothing
    }
    {
        // Not required: an empty name is a name.
        CNameDialog dialog(&engine);
        dialog.m_nMaxLength = 32;
        dialog.m_strName = "t";
        Key(plat::VK_BACK);
        WhenWaiting([&] { Click(dialog.GetDlgItem(plat::IDOK)->GetRect()); });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_strName, "");
    }
}

TEST_F(Dialogs, LimitsFromTheSettingAreCappedAndCutOnCharacterBoundaries) {
    for (int limit : {0, -1, 200, 9}) {
        CNameDialog dialog(&engine);
        dialog.m_nMaxLength = limit;
        std::string typed;
        for (int i = 0; i < 150; ++i) typed += "あ";
        for (unsigned char c : typed) platform.events.Post({plat::WM_CHAR, c, 1});
        Key(plat::VK_RETURN);
        ASSERT_EQ(dialog.DoModal(), plat::IDOK) << limit;
        const size_t expected = limit == 200 ? 200u : limit == 9 ? 8u : 254u;
        EXPECT_EQ(dialog.m_strName.size(), expected) << limit;
    }
}

TEST_F(Dialogs, CompositionCancelledWithEscapeLeavesTheDialogOpen) {
    CNameDialog dialog(&engine);
    dialog.m_nMaxLength = 8;
    platform.textInput.Type("a");
    platform.textInput.Compose(u8"かな");
    std::string composing;
    bool open = false;
    WhenWaiting({[&] {
                     composing = platform.textInput.Composition();
                     Key(plat::VK_ESCAPE);  // the input method's: the composition goes
                 },
                 [&] {
                     open = dialog.IsRunning();
                     Key(plat::VK_RETURN);
                 }});
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(composing, "かな");
    EXPECT_TRUE(open);
    EXPECT_EQ(dialog.m_strName, "a");  // nothing of the composition was committed
}

TEST_F(Dialogs, ACloseRequestCancelsTheDialogAndDoesNotReachTheWindow) {
    CNameDialog dialog(&engine);
    dialog.m_nMaxLength = 8;
    dialog.m_strName = "keep";
    platform.textInput.Type("zz");
    platform.events.Post({plat::WM_CLOSE, 0, 0});
    platform.events.Post({plat::WM_SETFOCUS, 0, 0});  // for the window, after the dialog
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_strName, "keep");
    platform.events.delivered.clear();
    struct Sink : plat::IMessageSink {
        std::vector<uint32_t> got;
        intptr_t WindowProc(const Message& m) override {
            got.push_back(m.message);
            return 0;
        }
    } sink;
    platform.events.Pump(sink, false);
    EXPECT_EQ(sink.got, (std::vector<uint32_t>{plat::WM_SETFOCUS}));
}

TEST_F(Dialogs, FullNameDialogShowsThePresetsAndWantsBothNames) {
    CFullNameDialog dialog(&engine);
    dialog.m_strSurname = "山田";
    dialog.m_strGivenName = "花子";
    dialog.m_nMaxLength = 8;
    std::string shownSurname, shownGiven;
    WhenWaiting({[&] {
                     shownSurname = static_cast<CDialogEdit*>(dialog.GetDlgItem(IDC_SURNAME_EDIT))->GetWindowText();
                     shownGiven = static_cast<CDialogEdit*>(dialog.GetDlgItem(IDC_NAME_EDIT))->GetWindowText();
                     // The surname has the focus first; Tab goes to the given name.
                     Key(plat::VK_TAB);
                     Key(plat::VK_BACK);
                     Key(plat::VK_BACK);
                     Key(plat::VK_RETURN);  // refused: no given name
                 },
                 [&] {
                     EXPECT_TRUE(dialog.IsRunning());
                     platform.textInput.Type(u8"一郎");
                     Key(plat::VK_RETURN);
                 }});
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(shownSurname, "山田");
    EXPECT_EQ(shownGiven, "花子");
    EXPECT_EQ(dialog.m_strSurname, "山田");
    EXPECT_EQ(dialog.m_strGivenName, "一郎");
}

TEST_F(Dialogs, VoiceDialogChangesOnlyTheBitsOfItsRows) {
    CVoiceDialog dialog(&engine);
    dialog.m_astrNames = {"A", "B", "C", "D", "E"};
    dialog.m_dwMask = 0xFFFFFFE5u;  // rows 0, 2 ticked; bits 5-31 set
    std::vector<bool> shown;
    WhenWaiting([&] {
        for (int i = 0; i < 5; ++i) shown.push_back(dialog.m_list->GetCheck(i));
        // A click on row 1's box ticks it; Space on row 2 (after Down) clears it.
        const RECT r = dialog.m_list->GetRect();
        ClickAt(r.left + 8, r.top + 1 + 20 + 10);
        Key(plat::VK_DOWN);
        Key(plat::VK_SPACE);
        Key(plat::VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(dialog.m_dwMask, 0xFFFFFFE3u);

    // Cancel keeps the mask whatever was ticked.
    CVoiceDialog again(&engine);
    again.m_astrNames = {"A"};
    again.m_dwMask = 0x12345678u;
    Key(plat::VK_SPACE);
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.m_dwMask, 0x12345678u);
}

TEST_F(Dialogs, FontListLeavesOutVerticalVariableAndBitmapFaces) {
    const std::string longName = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ";  // 32 bytes
    glyphs.faces = {{"@ＭＳ ゴシック", true, true}, {"ＭＳ ゴシック", true, true}, {"Ｐゴシック", false, true},
                    {"Bitmap", true, false},        {"ＭＳ 明朝", true, true},     {longName, true, true}};
    CFontSelectDialog dialog(&engine);
    dialog.m_strFaceName = "ＭＳ 明朝";
    std::vector<std::string> rows;
    int selected = -2;
    WhenWaiting([&] {
        for (int i = 0; i < dialog.FontList()->GetCount(); ++i) rows.push_back(dialog.FontList()->GetText(i));
        selected = dialog.FontList()->GetCurSel();
        Key(plat::VK_TAB);  // OK has the focus first, then Cancel, then the list
        Key(plat::VK_TAB);
        Key(plat::VK_DOWN);  // to the long name: the preview follows
        Key(plat::VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"ＭＳ ゴシック", "ＭＳ 明朝", longName}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(dialog.m_strFaceName, longName);  // the name itself is kept whole
    // The preview face is asked by at most 31 bytes, cut between characters.
    ASSERT_FALSE(glyphs.opened.empty());
    EXPECT_EQ(glyphs.opened.back(), longName.substr(0, 30));
}

TEST_F(Dialogs, FontWithoutAMatchingFaceHasNoSelectionAndPreviewsTheGivenName) {
    glyphs.faces = {{"ＭＳ ゴシック", true, true}};
    CFontSelectDialog dialog(&engine);
    dialog.m_strFaceName = "どこにもない";
    int selected = 0;
    WhenWaiting([&] {
        selected = dialog.FontList()->GetCurSel();
        Key(plat::VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(selected, LB_ERR);
    EXPECT_EQ(dialog.m_strFaceName, "どこにもない");
    EXPECT_NE(std::find(glyphs.opened.begin(), glyphs.opened.end(), "どこにもない"), glyphs.opened.end());
}

TEST_F(Dialogs, MessageBoxesAreDrawnAndAnsweredByKeysAndMouse) {
    platform.messageBox.drawn = true;
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint32_t> keys;  // 0: a click on the second button
        int answer;
    } cases[] = {
        {"Return takes はい", plat::MB_YESNO, {plat::VK_RETURN}, plat::IDYES},
        {"Escape is いいえ", plat::MB_YESNO, {plat::VK_ESCAPE}, plat::IDNO},
        {"Right then Return", plat::MB_YESNO, {plat::VK_RIGHT, plat::VK_RETURN}, plat::IDNO},
        {"N", plat::MB_YESNO, {0x4E}, plat::IDNO},
        {"Y", plat::MB_YESNO, {0x59}, plat::IDYES},
        {"a click on いいえ", plat::MB_YESNO, {0}, plat::IDNO},
        {"Escape closes a notice", plat::MB_OK, {plat::VK_ESCAPE}, plat::IDOK},
        {"no more input takes the first button", plat::MB_YESNO, {}, plat::IDYES},
    };
    // Where the いいえ button of the quit question lies: a box of the same shape tells.
    RECT no{};
    {
        CMessageBoxDialog probe(&engine, "終了しますか？", "終了", plat::MB_YESNO);
        WhenWaiting([&] {
            no = probe.GetDlgItem(plat::IDNO)->GetRect();
            Key(plat::VK_ESCAPE);
        });
        probe.DoModal();
    }
    ASSERT_FALSE(no.IsEmpty());
    for (const Case& c : cases) {
        uint32_t centre = 0, corner = 0;
        WhenWaiting([&] {
            centre = platform.window.Pixel(400, 300);
            corner = platform.window.Pixel(2, 2);
            for (uint32_t k : c.keys) {
                if (k)
                    Key(k);
                else
                    Click(no);
            }
        });
        EXPECT_EQ(engine.ShowMessageBox("終了しますか？", "終了", c.type), c.answer) << c.what;
        // Drawn over the dimmed scene, which comes back afterwards.
        EXPECT_NE(centre, 0xFF204060u) << c.what;
        EXPECT_NE(corner, 0xFF204060u) << c.what;
        EXPECT_TRUE(platform.messageBox.shown.empty()) << c.what;  // not the desktop's box
        EXPECT_EQ(engine.m_hBackBitmap[300 * 800 + 400], 0xFF204060u) << c.what;
    }
    platform.events.onStarve = nullptr;

    // A close request answers a notice and is refused by a question.
    platform.events.Post({plat::WM_CLOSE, 0, 0});
    EXPECT_EQ(engine.ShowMessageBox("x", "error", plat::MB_OK), plat::IDOK);
    platform.events.Post({plat::WM_CLOSE, 0, 0});
    Key(plat::VK_ESCAPE);
    EXPECT_EQ(engine.ShowMessageBox("終了しますか？", "終了", plat::MB_YESNO), plat::IDNO);

    // Without the program's own drawing the platform's box answers.
    platform.messageBox.drawn = false;
    platform.messageBox.answers = {plat::IDNO};
    EXPECT_EQ(engine.ShowMessageBox("終了しますか？", "終了", plat::MB_YESNO), plat::IDNO);
    EXPECT_EQ(platform.messageBox.shown.size(), 1u);
}

TEST_F(Dialogs, ALongMessageWrapsWithinTheScreen) {
    platform.messageBox.drawn = true;
    std::string text(250, 'x');
    text += "\nあ";
    RECT frame{};
    CMessageBoxDialog dialog(&engine, text, "error", plat::MB_OK);
    WhenWaiting([&] {
        frame = dialog.GetFrameRect();
        Key(plat::VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, 800);
}

TEST_F(Dialogs, WithoutAPictureNothingIsShown) {
    engine.DestroyDisplay();
    CNameDialog dialog(&engine);
    dialog.m_strName = "a";
    Key(plat::VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_strName, "a");
    // The platform's box serves before the picture exists.
    platform.messageBox.drawn = true;
    EXPECT_EQ(engine.ShowMessageBox("x", "error", plat::MB_OK), plat::IDOK);
    EXPECT_EQ(platform.messageBox.shown.size(), 1u);
}
