// The message window, drawn over the scene every frame: the click-region
// overlay and its caption, the meter panel, the window layout with the
// speaker's name, the faces and the quick buttons, the choice list, the date
// panel, the click-wait icon, the page's text and last the layers that sit
// over the text.  The WINDOW command's set-up operations live here too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "media/Animation.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "scene/PageLines.h"
#include "ui/ScreenParts.h"
#include "ui/TextRows.h"

namespace {

constexpr ARGB kWhite = 0xFFFFFFFFu;
// These index m_pFonts and agree with TextFontIndex, where a size up to 50 gives 0, up to 75 gives
// 1 and up to 100 gives 2.
constexpr int kFont50 = 0, kFont75 = 1, kFont100 = 2;
constexpr int kLogScreen = 7;
constexpr int kPriorityText = 2;
constexpr int kMeterThreshold = 80;
constexpr int kCursorCell = 32;  // cursor cells of the system picture, eight a row
constexpr int kWaitCell = 24;    // wait-icon cells of the system picture, four in a row at y 104
constexpr int kWaitCellTop = 104;
constexpr int kWaitCellMs = 200;

const char kTextItem[] = "テキスト";
const char kNameItem[] = "名前";
const char kFaceItem[] = "顔";
const char kCursorItem[] = "カーソル";
const char kLitSuffix[] = "（有効）";
const char kLitHoverSuffix[] = "（有効・選択）";
const char kChoiceArea[] = "選択肢";
const char kDateItem[] = "日付";
const char kDefaultDateFormat[] = "m月d日(w)";

// A null font draws nothing, so callers pass a slot of m_pFonts without testing it first.
void DrawText(CGlyphFont* font, int x, int y, std::string_view text, ARGB colour) {
    if (font) font->DrawString(x, y, text, colour);
}

// Right-aligned to the item's right edge at its top.
void DrawRightAligned(CGlyphFont* font, const RECT& r, const std::string& text) {
    if (r.IsEmpty()) return;
    DrawText(font, r.right - ui::Measure(font, text).cx, r.top, text, kWhite);
}

// The fade fraction of a counter that runs 0 to the window-fade length.
float FadeAlpha(int counter) {
    // The divisor is held at 1 or more, so a fade length of zero cannot divide by zero. A counter
    // of 5 with a length of 20 gives 0.25; the result is not capped at 1.
    return static_cast<float>(counter) / static_cast<float>(std::max(g_nWindowFadeFrames, 1));
}
// With a fade length of zero even a counter of 0 counts as full, so this does not replace a
// caller's own test for a counter of 0.
bool IsFull(int counter) { return counter >= g_nWindowFadeFrames; }

}  // namespace

// Indexed by a click region's m_nCommand. DrawMessageWindow checks for 0 to 5 before it indexes,
// so a new caption needs that bound raised as well.
const char* const CEngine::CLICK_COMMAND_CAPTIONS[6] = {
    "出る、移動する", "見る、調べる", "話す", "さわる、なでる", "取る、つかむ", "たたく、なぐる",
};

// The steps run from back to front: what is drawn later covers what came before, so moving a step
// changes what hides what. The mouse position passed in serves the hover test of the quick
// buttons; regions and choices go by m_nHover, and the cursor picture by m_ptLastMouse.
void CEngine::DrawMessageWindow(int mouseX, int mouseY) {
    // 1. Nothing with the log open, nor while the player hid the window at a
    // wait for a click, a choice or the click regions.
    if (m_nSystemScreen == kLogScreen) return;
    // This range test relies on the order of the mode constants: a mode placed between these two
    // also hides the window. In modes outside the range m_bWindowHidden does not stop the drawing
    // here, though the meter panel tests it again for itself.
    if (m_bWindowHidden && m_nMode >= MODE_CLICK_LINE && m_nMode <= MODE_CLICK_REGIONS) return;
    CGlyphFont* font100 = m_pFonts[kFont100].get();
    CGlyphFont* font75 = m_pFonts[kFont75].get();

    // 2. A custom choice layout lies under the window.
    if (m_pCustomChoiceLayout) DrawChoices();

    // 3. Click regions and the caption of the hovered one.
    if (m_nMode == MODE_CLICK_REGIONS && m_nSystemScreen == 0 && m_pClickLayout) {
        m_pClickLayout->Draw("", 1.0f);
        // In this mode m_nHover counts regions, while DrawChoices reads it as a choice index. The
        // bound is checked first because std::next must not step past the end.
        if (m_nHover >= 0 && m_nHover < static_cast<int>(m_regions.size())) {
            const int command = std::next(m_regions.begin(), m_nHover)->m_nCommand;
            if (command >= 0 && command < 6) {
                const RECT r = m_pClickLayout->GetItemRect(kTextItem);
                if (!r.IsEmpty()) {
                    const char* caption = CLICK_COMMAND_CAPTIONS[command];
                    // Centred in the item: between 100 and 300 a caption 120 wide starts at (400 -
                    // 120) / 2 = 140.
                    DrawText(font100, (r.left + r.right - ui::Measure(font100, caption).cx) / 2, r.top, caption,
                             m_crText);
                }
            }
            // Commands 0 to 5 become cells 8 to 13, which DrawCursor finds in the second row of
            // the system picture. The cursor is drawn even when the layout gives the caption no
            // room.
            DrawCursor(command + 8);
        }
    }

    // 4. The meter panel.
    if (!m_bWindowHidden && g_bMeterOn && !g_bIconSelectBusy && m_pMeterLayout) {
        CSceneLayout* meter = m_pMeterLayout;
        const int dp = GetVariable("DP");
        meter->Draw("", 1.0f);
        // Once g_nFixedMug is zero or more it picks the cell of the second item, and the two
        // prompts that depend on the threshold are no longer shown.
        if (g_nFixedMug >= 0) {
            meter->Draw("犯人入力後", 1.0f);
            meter->Draw("犯人", 1.0f, g_nFixedMug);
        } else {
            meter->Draw(dp >= kMeterThreshold ? "犯人入力" : "犯人入力前", 1.0f);
        }
        const int gauge = meter->FindItem(dp < kMeterThreshold ? "メーター" : "メーター2");
        const RECT g = meter->GetItemRect(gauge);
        CImageBuffer* image = meter->GetItemImage(gauge);
        if (!g.IsEmpty() && image) {
            const CSceneItem& item = meter->GetItem(gauge);
            // The bar is cut off, not squeezed: a gauge 200 wide at dp 45 shows its first 90
            // pixels. The clamp holds the bar within the gauge, while the numbers below print dp
            // as it is, so 130 gives a full bar and the text 130.
            const int64_t width = (int64_t(g.right) - g.left) * std::clamp(dp, 0, 100) / 100;
            image->Blit(g.left + meter->GetOriginX(), g.top + meter->GetOriginY(), static_cast<int>(width),
                        g.bottom - g.top, item.m_nSrcX, item.m_nSrcY, kWhite);
        }
        DrawRightAligned(font100, meter->GetItemRect("数値"), num::FormatInt("%d", dp));
        DrawRightAligned(font75, meter->GetItemRect("数値dp"), num::FormatInt("%ddp", dp));
        const RECT title = meter->GetItemRect("タイトル");
        if (!title.IsEmpty()) DrawText(font75, title.left, title.top, g_szMeterCaption, kWhite);
    }

    // 5. The window, faded; its contents once the fade is full.
    CSceneLayout* window = m_pWindowLayout.get();
    // A counter of 0 means the window is fully away, so neither its background nor its contents
    // are drawn.
    if (window && m_nWindowFade != 0) {
        window->Draw("", FadeAlpha(m_nWindowFade));
        if (IsFull(m_nWindowFade)) {
            for (int i = 0; i < 2; ++i) {
                CAnimation* face = m_pFaces[static_cast<size_t>(i)].get();
                if (!face) continue;
                // Slot 0 uses the plain item name and slot 1 the name with 2 after it. A layout
                // with an empty rectangle for a slot leaves that face out.
                const RECT r = window->GetItemRect(i == 0 ? std::string(kFaceItem) : num::FormatInt("顔%d", 2));
                if (r.IsEmpty()) continue;
                face->SetPosition(r.left, r.top, 1.0f, 0);
                face->Draw(0, 0, kWhite, 0, m_nSpeakerId, 0, false);
            }
            const RECT name = window->GetItemRect(kNameItem);
            if (!name.IsEmpty()) {
                // The name is centred by its byte count, not measured. A double-byte character is
                // two bytes and taken as m_nFontSize wide, so half the name's width is bytes *
                // size / 4. Three such characters at size 24 give 6 * 24 / 4 = 36, and in an item
                // from 100 to 300 the name starts at 164.
                const int64_t x = (int64_t(name.left) + name.right) / 2 -
                                  static_cast<int64_t>(m_strSpeakerName.size()) * m_nFontSize / 4;
                DrawText(font100, static_cast<int>(x), name.top, m_strSpeakerName, m_crName);
            }
            for (const QUICK_COMMAND& quick : QUICK_COMMANDS) {
                // Commands 1 and 2 are switches and stay lit while their mode is on; the other
                // buttons are drawn here just while hovered. The skip flag can also change in
                // AddMessageText, which marks that button dirty itself.
                const bool lit = (quick.nCommand == 1 && m_bAuto) || (quick.nCommand == 2 && m_bSkip);
                const bool hovered = m_nSystemScreen == 0 && IsSystemCommandEnabled(quick.nCommand) &&
                                     window->GetItemRect(quick.pszItem).Contains(mouseX, mouseY);
                if (!lit && !hovered) continue;
                std::string item = quick.pszItem;
                if (lit) {
                    // A layout need not have the lit pictures: if the exact lit name is missing,
                    // the plain item is drawn instead. A hovered lit button does not fall back to
                    // the lit form without hover.
                    const std::string litName = item + (hovered ? kLitHoverSuffix : kLitSuffix);
                    if (window->FindItem(litName) >= 0) item = litName;
                }
                window->Draw(item.c_str(), 1.0f);
            }
        }
    }

    // 6. Otherwise the choices lie over the window.
    if (!m_pCustomChoiceLayout) DrawChoices();

    // 7. The date panel.
    if (m_pDateLayout) {
        const float alpha = FadeAlpha(m_nDateFade);
        m_pDateLayout->Draw("", alpha);
        // DrawDate follows the fade from its first step, while the text dates below wait until the
        // fade is full.
        if (m_nDateFade != 0) DrawDate(m_pDateLayout.get(), alpha);
        if (IsFull(m_nDateFade)) {
            for (int i = 0; i < m_pDateLayout->GetItemCount(); ++i) {
                const CSceneItem& item = m_pDateLayout->GetItem(i);
                const std::string_view itemName = item.m_strName;
                const size_t colon = itemName.find(':');
                // The format is whatever follows the first colon of the item's name: "日付:m月d日"
                // gives "m月d日". Without a colon substr returns the whole name, so plain "日付"
                // matches too and, like "日付:", takes the default format.
                if (itemName.substr(0, colon) != kDateItem) continue;
                std::string_view format =
                    colon == std::string_view::npos ? std::string_view() : itemName.substr(colon + 1);
                if (format.empty()) format = kDefaultDateFormat;
                const std::string text = FormatDate(format, m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, 0);
                DrawText(font100, item.m_rcPos.left + m_pDateLayout->GetOriginX(),
                         item.m_rcPos.top + m_pDateLayout->GetOriginY(), text, m_crText);
            }
        }
    }

    // 8. The click-wait icon in the window's bottom-right corner.
    if ((m_nMode == MODE_CLICK_LINE || m_nMode == MODE_CLICK_PAGE) && m_nSystemScreen == 0 && m_bWaitIcon && window) {
        // A layout without room for the icon gets it in the corner of the text area. Taking off
        // the icon's size puts its far corner on that of the rectangle: a right edge of 600 and a
        // width of 24 give x 576.
        RECT r = window->GetItemRect(kCursorItem);
        if (r.IsEmpty()) r = window->GetItemRect(kTextItem);
        const SIZE icon = GetWaitIconSize();
        DrawWaitIcon(r.right - icon.cx, r.bottom - icon.cy);
    }

    // 9. The page's text.
    if (m_nMode != MODE_WINDOW_FADE) {
        const RECT r = GetTextArea();
        // Read state is asked once for the row the page started at, so a page has one default
        // colour throughout. Runs with a colour of their own keep it.
        const bool read = m_nConfig[CONFIG_SWRD] != 0 && IsRead(m_nPageStartPos);
        DrawMessageText(r.left, r.top, m_lines, read ? m_crReadText : m_crText);
    }

    // 10. The layers that lie over the text.
    DrawLayers(kPriorityText);
}

// Places the runs by the same measuring and line advance as GetTextCaret. AddMessageText marks its
// dirty areas from that caret, so a change to the layout here must be made there too, or new text
// falls outside the redrawn area.
void CEngine::DrawMessageText(int x, int y, const std::array<CLogLine, kPageLines>& lines, uint32_t colour) {
    // The first pass draws every glyph's shadow or outline, the second every
    // face, so no effect of a later glyph covers an earlier one.
    const int savedEffect = g_nFontEffect;
    for (int passFlag : {8, 4}) {
        g_nFontEffect = savedEffect | passFlag;
        int64_t cy = y;
        for (const CLogLine& line : lines) {
            int64_t cx = x;
            for (const CLogRun& run : line) {
                CGlyphFont* font = GetTextFont(run.m_nSize);
                // Zero stands for no colour of its own, which is what RunColor returns for -1. An
                // explicit black is 0xFF000000 and so is not mistaken for it.
                const ARGB c = run.m_nColor != 0 ? static_cast<ARGB>(run.m_nColor) : colour;
                const int w = static_cast<int>(ui::Measure(font, run.m_strText).cx);
                DrawText(font, static_cast<int>(cx), static_cast<int>(cy), run.m_strText, c);
                if (!run.m_strRuby.empty()) {
                    CGlyphFont* ruby = m_pFonts[kFont50].get();
                    const SIZE rs = ui::Measure(ruby, run.m_strRuby);
                    // Ruby is centred over its run and ends at the run's top. Over a run 100 wide,
                    // ruby 60 wide starts 20 to the right of it and ruby 140 wide 20 to the left.
                    // AddMessageText marks the ruby's area with the same sum.
                    DrawText(ruby, static_cast<int>(cx - (rs.cx - w) / 2), static_cast<int>(cy - rs.cy), run.m_strRuby,
                             c);
                }
                cx += w;
            }
            cy += PageLineAdvance(line, m_nLinePitch);
        }
    }
    // The effect flags are global, so the pass bits must be taken off again before other text is
    // drawn.
    g_nFontEffect = savedEffect;
}

// DrawMessageWindow calls this once a frame, under the window or over it depending on
// m_pCustomChoiceLayout. Frames and pictures fade in with the counter; the highlight bar and the
// texts wait until it is full.
void CEngine::DrawChoices() {
    if (m_nChoiceFade == 0) return;
    CSceneLayout* layout = m_pChoiceLayout;
    if (!layout) return;
    const float alpha = FadeAlpha(m_nChoiceFade);

    // The background, then in file order every unnamed item and every frame
    // or picture item of a choice in its hovered or other form.
    layout->DrawItem(-1, alpha);
    // Holds two names per choice, both for its present state. With choice 0 hovered they are
    // "ウィンドウ0(選択)" and "選択:" plus its text; items named for the opposite state are not found in
    // the list and so stay undrawn.
    std::vector<std::string> names;
    int j = 0;
    for (const CChoiceItem& choice : m_choices) {
        const bool hovered = j == m_nHover;
        names.push_back(num::FormatInt(hovered ? "ウィンドウ%d(選択)" : "ウィンドウ%d(非選択)", j));
        names.push_back((hovered ? "選択:" : "非選択:") + choice.m_strText);
        ++j;
    }
    for (int i = 0; i < layout->GetItemCount(); ++i) {
        const std::string& name = layout->GetItem(i).m_strName;
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) layout->DrawItem(i, alpha);
    }

    if (!IsFull(m_nChoiceFade)) return;
    CGlyphFont* font = m_pFonts[kFont100].get();
    const RECT area = layout->GetItemRect(kChoiceArea);
    const int ox = layout->GetOriginX(), oy = layout->GetOriginY();
    int64_t y = ui::CentredRowsTop(area, static_cast<int>(m_choices.size()), m_nLinePitch);
    int h = 0;
    for (const CChoiceItem& choice : m_choices) {
        // A choice's value is one more than the row whose read flag is tested: 12 asks for row 11
        // of the running script.
        const ARGB colour = IsRead(choice.m_nValue - 1) ? m_crReadChoice : m_crText;
        const SIZE size = ui::Measure(font, choice.m_strText);
        // Two placements are served independently: one shared area with a row per choice, and a
        // numbered box for each choice. The highlight bar belongs to the shared area and is drawn
        // first so that the text lies on it.
        if (!area.IsEmpty()) {
            if (h == m_nHover)
                DrawHighlightBar(area.left + ox, static_cast<int>(y) + oy, area.right - area.left, m_nLinePitch);
            DrawText(font, static_cast<int>((int64_t(area.left) + area.right - size.cx) / 2) + ox,
                     static_cast<int>(y + (m_nLinePitch - size.cy) / 2) + oy, choice.m_strText, colour);
        }
        const RECT box = layout->GetItemRect(num::FormatInt("選択肢%d", h));
        if (!box.IsEmpty())
            DrawText(font, static_cast<int>((int64_t(box.left) + box.right - size.cx) / 2) + ox,
                     static_cast<int>((int64_t(box.top) + box.bottom - size.cy) / 2) + oy, choice.m_strText, colour);
        y += m_nLinePitch;
        ++h;
    }
}

void CEngine::DrawDate(CSceneLayout* layout, float alpha) {
    if (!layout) return;
    auto cell = [&](const char* item, int value) { layout->Draw(item, alpha, value); };
    // Each digit is the index of the cell to draw: 1998 gives 1, 9, 9 and 8, from the thousands
    // down.
    cell("年4", m_nYear / 1000 % 10);
    cell("年3", m_nYear / 100 % 10);
    cell("年2", m_nYear / 10 % 10);
    cell("年1", m_nYear % 10);
    // Month and day 0 mean not set and draw nothing. The whole-month picture counts from zero,
    // unlike the digits: December draws cell 11 there, then digits 1 and 2. The day works the same
    // way.
    if (m_nMonth != 0) {
        cell("月", m_nMonth - 1);
        cell("月2", m_nMonth / 10);
        cell("月1", m_nMonth % 10);
    }
    if (m_nDay != 0) {
        cell("日", m_nDay - 1);
        cell("日2", m_nDay / 10);
        cell("日1", m_nDay % 10);
    }
    const int weekday = GetWeekday(m_nYear, m_nMonth, m_nDay);
    // A weekday of -1 leaves the weekday cell out; the time below is drawn regardless, since 0 is
    // a real hour and minute.
    if (weekday != -1) cell("曜日", weekday);
    cell("時", m_nHour);
    cell("時2", m_nHour / 10 % 10);
    cell("時1", m_nHour % 10);
    cell("分", m_nMinute);
    cell("分2", m_nMinute / 10 % 10);
    cell("分1", m_nMinute % 10);
}

// Cell 0 means no picture. A last mouse position outside the screen also draws nothing.
void CEngine::DrawCursor(int cell) {
    if (m_bSuspended || cell == 0 || !m_pSystemImage) return;
    if (m_ptLastMouse.x < 0 || m_ptLastMouse.y < 0 || m_ptLastMouse.x >= g_nScreenWidth ||
        m_ptLastMouse.y >= g_nScreenHeight)
        return;
    // The cell is centred on the mouse, 16 pixels up and left. Cell 10 is column 2 of row 1, so it
    // is read from 64, 32.
    m_pSystemImage->Blit(m_ptLastMouse.x - kCursorCell / 2, m_ptLastMouse.y - kCursorCell / 2, kCursorCell, kCursorCell,
                         kCursorCell * (cell % 8), kCursorCell * (cell / 8), kWhite);
}

void CEngine::DrawWaitIcon(int x, int y) {
    if (m_pWaitIconAnim) {
        // Frames of 1/60 s; after a pause the animation catches up by at most ten.
        const int frame = static_cast<int>(static_cast<uint64_t>(GetFrameTick()) * 3 / 50);
        // The lower bound holds the animation still if the stored frame number is ahead of the
        // present one.
        const int64_t advance = std::clamp<int64_t>(int64_t(frame) - m_nWaitIconTime, 0, 10);
        m_pWaitIconAnim->Advance(static_cast<int>(advance));
        // Stores the present frame, not the sum of the advances, so time beyond the ten frames is
        // dropped and not made up on later draws.
        m_nWaitIconTime = frame;
        m_pWaitIconAnim->SetPosition(x, y, 1.0f, 0);
        m_pWaitIconAnim->Draw(0, 0, kWhite, 0, 0, 0, false);
        return;
    }
    if (!m_pSystemImage) return;
    // Each cell lasts 200 ms and the loop 800 ms: at tick 1000 the step is 5 % 4 = 1, read from x
    // 24.
    const int step = static_cast<int>(GetFrameTick() / kWaitCellMs % 4);
    m_pSystemImage->Blit(x, y, kWaitCell, kWaitCell, kWaitCell * step, kWaitCellTop, kWhite);
}

// Must choose between animation and system picture just as DrawWaitIcon does, because the caller
// aligns the icon's corner by this size.
SIZE CEngine::GetWaitIconSize() {
    if (m_pWaitIconAnim) return SIZE{m_pWaitIconAnim->m_nWidth, m_pWaitIconAnim->m_nHeight};
    return SIZE{kWaitCell, kWaitCell};
}

void CEngine::SetWindowLayout(int type) {
    if (type == m_nWindowType) return;
    // The type is recorded even when no layout is loaded; in that case nothing is loaded here
    // either.
    m_nWindowType = type;
    if (!m_pWindowLayout) return;
    // The old layout is released before the new one is built, so m_pWindowLayout is null while the
    // constructor runs.
    m_pWindowLayout.reset();
    // From the game folder, not from the folder of the running script.
    const std::string previous = SetBaseFolder(GetRootFolder());
    m_pWindowLayout.reset(
        new CSceneLayout(this, ResolvePath(type == 0 ? "system\\window\\window.scn" : "system\\window\\window1.scn")));
    // Put back after the path is resolved and the layout built; otherwise later relative paths of
    // the running script would be looked up in the game folder.
    SetBaseFolder(previous);
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
}

void CEngine::SetNameBox(const std::string& name, const std::string& face, const std::string& face2, bool bShow) {
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    // Compared before m_bWindowShown is overwritten below, since the fade is started by a change
    // of visibility. While skipping, the window changes state without entering the fade mode.
    if (bShow != m_bWindowShown && !IsSkipping()) SetMode(MODE_WINDOW_FADE);
    m_strSpeakerName = name;
    m_bWindowShown = bShow;
    const std::string* paths[2] = {&face, &face2};
    for (size_t i = 0; i < 2; ++i) {
        // An unchanged path keeps its CAnimation, so a face carries on across lines instead of
        // being loaded anew. An empty path drops the old face and loads none.
        if (*paths[i] == m_strFace[i]) continue;
        m_strFace[i] = *paths[i];
        m_pFaces[i].reset();
        if (!m_strFace[i].empty()) m_pFaces[i].reset(new CAnimation(this, -1, m_strFace[i], "", 0));
    }
}

// Marks nothing dirty: the id is picked up when DrawMessageWindow next draws the faces, and both
// of them get the same one.
void CEngine::SetSpeaker(int layer, int id) {
    m_nSpeakerLayer = layer;
    m_nSpeakerId = id;
}
