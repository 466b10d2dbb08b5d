// The scene's picture layers: pictures put on a layer with a transition,
// the per-priority drawing passes with the cross-fade, slide and rule-mask
// transitions, and the three resets of the scene, the per-game variables and
// the whole game.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/Number.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/BlendSpans.h"
#include "media/ImageBlend.h"
#include "media/ImageBuffer.h"
#include "scene/Effects.h"

namespace {

constexpr int kLayerFlagThumbnail = 4;  // drawn only into save thumbnails
constexpr ARGB kUntinted = 0xFFFFFFFF;

// Softness of the rule edge in ramp steps.
int RuleWidth(int vague) { return vague * 255 / 100 + 1; }

// The rule's ramp at a progress of the transition: the brightness bounds the
// weights run between (a negative rule runs the other way).
struct RuleEdge {
    int low, high;
};
RuleEdge RuleEdgeAt(int kind, int vague, double progress) {
    const int t = RuleWidth(vague);
    const int u = static_cast<int>(static_cast<double>(t + 256) * (1.0 - progress));
    return kind == fx::kTransMask ? RuleEdge{u, u - t} : RuleEdge{255 - u, 255 - u + t};
}

// The weights of n pixels of a rule's row from column on.  The fast forms
// read the rule's alpha plane (a byte a pixel); the reference reads its
// pixels, so the two also differ if the plane fell behind the picture.
void RuleRowWeights(uint8_t* h, const CImageBuffer& rule, int row, int column, int n, int low, int high) {
    const size_t at = static_cast<size_t>(row) * rule.m_nWidth + column;
    if (blend::CurrentSimdLevel() == blend::SimdLevel::kNone)
        blend::RuleWeights(h, rule.Pixels() + at, n, low, high);
    else
        blend::RuleWeights(h, rule.AlphaPlane() + at, n, low, high);
}

RECT Union(const RECT& a, const RECT& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The drawing target's pixels inside r (clipped to the screen) and the dirty
// spans, into the same places of the scratch buffer; the rest of the scratch
// is left as it was, since only those pixels are read back.
uint32_t* CopyTarget(std::vector<uint32_t>& scratch, const CDisplay& display, const uint32_t* bits, RECT r) {
    const int width = display.m_nWidth;
    scratch.resize(static_cast<size_t>(width) * display.m_nHeight);
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, display.m_nHeight);
    for (int row = top; row < bottom; ++row) {
        int left = std::max(r.left, 0), right = std::min(r.right, width);
        display.ClipToDirtySpan(row, left, right);
        if (left >= right) continue;
        const size_t at = static_cast<size_t>(row) * width + left;
        std::memcpy(scratch.data() + at, bits + at, static_cast<size_t>(right - left) * sizeof(uint32_t));
    }
    return scratch.data();
}

// The part of the screen a rule picture covers.
RECT RuleArea(const CDisplay& display, const CImageBuffer& rule) {
    return RECT{0, 0, std::min(display.m_nWidth, rule.m_nWidth), std::min(display.m_nHeight, rule.m_nHeight)};
}

// A side of a transition that the per-picture hook draws as one 1:1 blit of
// a still picture at whole pixels (no screen effect shapes the layer, no
// zoom, turn, tiling or mirroring): per screen row, the picture row's visible
// run at the picture's place, clipped to the screen, copied when the picture
// is opaque at full alpha and blended with the layer alpha's weight
// otherwise -- exactly what the blit does.  The transitions then put such a
// side down row by row instead of drawing it into a copy of the screen.
struct PlainSide {
    const CImageBuffer* picture = nullptr;
    int x = 0, y = 0;     // the picture's place
    RECT box{};           // the part of the screen it draws
    uint32_t weight = 0;  // the blend's alpha factor
    bool copy = false;    // the blit copies the pixels

    explicit operator bool() const { return picture != nullptr; }
    const uint32_t* At(int row, int column) const {
        return picture->Pixels() + static_cast<size_t>(row - y) * static_cast<size_t>(picture->m_nWidth) + (column - x);
    }
    // The columns [first, end) of a screen row within [left, right) that the side draws.
    void Columns(int row, int left, int right, int& first, int& end) const {
        first = left;
        end = left;
        if (row < box.top || row >= box.bottom) return;
        const ROW_SPAN& span = picture->m_pRowSpans[static_cast<size_t>(row - y)];
        first = std::max({left, box.left, x + span.first});
        end = std::max(first, std::min({right, box.right, x + span.end}));
    }
    // The side's pixels of a row from a column on.
    blend::SideRow Row(int row, int column) const { return blend::SideRow{At(row, column), weight, copy}; }
    // Draws the columns [first, end) of a row onto that screen row.
    void DrawRow(uint32_t* line, int row, int first, int end) const {
        if (first >= end) return;
        if (copy)
            std::memcpy(line + first, At(row, first), static_cast<size_t>(end - first) * sizeof(uint32_t));
        else
            blend::BlendSpan(line + first, At(row, first), end - first, weight, blend::Tint{}, false);
    }
};

// The side `a` of layer `layer` as a PlainSide, or an empty one when the
// hook would do more than that blit (plainHook false: an effect runs or the
// reference is asked for).
PlainSide PlainSideOf(const CAnimation* a, bool plainHook, const CDisplay& display, int layer,
                      const std::vector<int>& layerAlpha) {
    if (!plainHook || !a || !a->m_pStillImage || a->m_pDisplay != &display || a->m_nLayer != layer ||
        static_cast<size_t>(layer) >= layerAlpha.size())
        return {};
    const CImageBuffer& p = *a->m_pStillImage;
    if (!p.HasPixels() || p.m_pDisplay != &display || p.m_fZoom != 1.0f || p.m_nWidth != p.m_nOrigWidth ||
        p.m_nHeight != p.m_nOrigHeight || p.m_pRowSpans.size() != static_cast<size_t>(p.m_nHeight))
        return {};
    if (a->m_fZoomX != 1.0f || a->m_fZoomY != 1.0f || a->m_nAngle != 0 || a->m_nWidth == 0 || a->m_nHeight == 0 ||
        (a->m_nFlags & (ANM_FLAG_TILE | ANM_FLAG_MIRROR)) != 0)
        return {};
    // The hook places the picture in float: exact only within 2^24.
    const int64_t x = a->GetLeft(), y = a->GetTop();
    constexpr int64_t kExact = int64_t{1} << 24;
    if (std::abs(x) + p.m_nWidth >= kExact || std::abs(y) + p.m_nHeight >= kExact) return {};
    PlainSide side;
    side.picture = &p;
    side.x = static_cast<int>(x);
    side.y = static_cast<int>(y);
    // The layer alpha scales the untinted colour's, as the hook does.
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(layerAlpha[static_cast<size_t>(layer)], 0, 255));
    const ARGB colour = alpha << 24 | (kUntinted & 0xFFFFFFu);
    side.copy = p.m_bOpaque && colour == kUntinted;
    side.weight = blend::AlphaFactor(colour);
    const RECT& o = p.m_rcOpaque;
    if (o.IsEmpty() || (!side.copy && side.weight == 0)) return side;  // draws nothing
    side.box = RECT{std::max(side.x + o.left, 0), std::max(side.y + o.top, 0),
                    std::min(side.x + o.right, display.m_nWidth), std::min(side.y + o.bottom, display.m_nHeight)};
    if (side.box.IsEmpty()) side.box = RECT{};
    return side;
}

// A fade or rule mask between two plain sides, row by row, as the drawing
// path gives it: the incoming side drawn on the screen wherever it lies, the
// outgoing one drawn over a copy of what is below and, inside area, the two
// mixed.  Inside the area a row is cut at both sides' edges, so each piece
// has either side over all of it or not at all, and mix(dst, in, out, row,
// column, count) puts both over the background and mixes them in one pass;
// pieces neither side reaches stay (the mix of the background with itself is
// the background).
template <class Mix>
void MixPlainSides(CDisplay& display, const PlainSide& in, const PlainSide& out, const RECT& area, Mix&& mix) {
    const int width = display.m_nWidth;
    const RECT rows = Union(area, in.box);
    for (int row = std::max(rows.top, 0); row < std::min(rows.bottom, display.m_nHeight); ++row) {
        int left = 0, right = width;
        display.ClipToDirtySpan(row, left, right);
        if (left >= right) continue;
        uint32_t* dst = display.m_pBits + static_cast<size_t>(row) * width;
        int inFirst, inEnd;
        in.Columns(row, left, right, inFirst, inEnd);
        // The incoming side's columns inside the area, [mixedFirst, mixedEnd).
        int mixedFirst = inEnd, mixedEnd = inEnd;
        if (row >= area.top && row < area.bottom) {
            const int areaLeft = std::max(left, area.left), areaRight = std::min(right, area.right);
            int outFirst, outEnd;
            out.Columns(row, areaLeft, areaRight, outFirst, outEnd);
            const int first = std::max(inFirst, areaLeft), end = std::max(first, std::min(inEnd, areaRight));
            int cuts[4] = {first, end, outFirst, outEnd};
            std::sort(cuts, cuts + 4);
            for (int k = 0; k < 3; ++k) {
                const int from = cuts[k], to = cuts[k + 1];
                if (from >= to) continue;
                const blend::SideRow a = first <= from && to <= end ? in.Row(row, from) : blend::SideRow{};
                const blend::SideRow b = outFirst <= from && to <= outEnd ? out.Row(row, from) : blend::SideRow{};
                if (a.pixels || b.pixels) mix(dst + from, a, b, row, from, to - from);
            }
            if (first < end) {
                mixedFirst = first;
                mixedEnd = end;
            }
        }
        // The incoming side outside the area.
        in.DrawRow(dst, row, inFirst, std::min(inEnd, mixedFirst));
        in.DrawRow(dst, row, std::max(inFirst, mixedEnd), inEnd);
    }
}

}  // namespace

void CEngine::CreateLayerArrays() {
    const int layers = std::clamp(g_nLayerCount, 1, kMaxLayerCount);
    g_nLayerCount = layers;
    m_ppLayerAnim.clear();
    m_ppLayerPrevAnim.clear();
    m_ppLayerRule.clear();
    m_ppLayerAnim.resize(layers);
    m_ppLayerPrevAnim.resize(layers);
    m_ppLayerRule.resize(layers);
    m_pLayerTransition.assign(layers, 0);
    m_pLayerElapsed.assign(layers, 0);
    m_pLayerDuration.assign(layers, 0);
    m_pLayerVague.assign(layers, 0);
    m_pLayerAlpha.assign(layers, 255);
}

void CEngine::SetLayerImage(const std::string& path, const std::string& maskPath, int layer, int kind, int frames,
                            int x, int y, float zoom, int flags, int priority, bool bAsync, const std::string& rulePath,
                            int vague) {
    const int layers = std::min(g_nLayerCount, static_cast<int>(m_ppLayerAnim.size()));
    if (layer < 0 || layer >= layers) return;
    // Switched-off effects and skipping show the picture at once.
    if (AreEffectsOff() || IsSkipping()) kind = 0;
    // A negative TIME (an expression) would count backwards; a transition of
    // no length is shown at once rather than holding the script in a wait
    // that never counts.
    frames = std::max(frames, 0);
    if (frames == 0) kind = 0;
    // The rule picture; the softness is a percentage.
    m_ppLayerRule[layer].reset();
    if (!rulePath.empty()) {
        m_ppLayerRule[layer].reset(new CImageBuffer(this, rulePath, 1.0f));
        m_ppLayerRule[layer]->AlphaFromBrightness();
        // A rule file that does not load is no rule: the layer stays hidden.
        if (!m_ppLayerRule[layer]->HasPixels()) m_ppLayerRule[layer].reset();
    }
    m_pLayerVague[layer] = std::clamp(vague, 0, 100);
    // The picture on the layer becomes the outgoing side; an empty path
    // leaves the layer empty.
    m_ppLayerPrevAnim[layer] = std::move(m_ppLayerAnim[layer]);
    if (!path.empty()) {
        m_ppLayerAnim[layer].reset(new CAnimation(this, layer, path, maskPath, priority));
        m_ppLayerAnim[layer]->SetPosition(x, y, zoom, flags);
        m_ppLayerAnim[layer]->SetColorFilter(m_nColorMap);
        UnlockByName(0, path);
    }
    // Without a transition the outgoing side and the rule go now.
    m_pLayerTransition[layer] = kind;
    if (kind == 0) {
        m_ppLayerPrevAnim[layer].reset();
        m_ppLayerRule[layer].reset();
    } else {
        m_pLayerElapsed[layer] = 0;
        int duration = frames;
        if (m_bDemo) {
            // Demo mode pays lost time back, at most a quarter of the transition.
            duration = std::max((3 * frames + 3) / 4, frames - m_nLagFrames);
            m_nLagFrames += duration - frames;
        }
        m_pLayerDuration[layer] = duration;
        if (!bAsync) {
            m_nWaitFrames = duration;
            SetMode(MODE_LAYER_TRANSITION);
        }
    }
    // The time spent loading is booked as lag rather than run as frames.
    ResyncClock();
    MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
}

void CEngine::MoveLayer(int layer, int dx, int dy, float dZoomX, float dZoomY, int dAngle, int frames, bool bLoop) {
    if ((AreEffectsOff() || IsSkipping()) && !bLoop) frames = 0;
    const int layers = std::min(g_nLayerCount, static_cast<int>(m_ppLayerAnim.size()));
    if (layer < 0 || layer >= layers || !m_ppLayerAnim[layer]) return;
    m_ppLayerAnim[layer]->StartMotion(dx, dy, dZoomX, dZoomY, dAngle, std::max(frames, 0), bLoop);
}

void CEngine::DrawAllLayers() {
    DrawLayers(0);
    DrawLayers(1);
}

void CEngine::DrawLayers(int priority) {
    if (!m_pBits || m_nWidth <= 0 || m_nHeight <= 0) return;
    auto takesPart = [&](const CAnimation* a) {
        return a && a->m_nUserValue == priority && (!(a->m_nFlags & kLayerFlagThumbnail) || m_bThumbnailRender);
    };

    const int layers =
        std::min({g_nLayerCount, static_cast<int>(m_ppLayerAnim.size()), static_cast<int>(m_ppLayerPrevAnim.size()),
                  static_cast<int>(m_pLayerTransition.size())});
    // The hook draws a picture as it is when no screen effect runs (the
    // fast forms only: the reference draws both sides and mixes them).
    const bool noEffect = blend::SimdEnabled() && (AreEffectsOff() || m_nScreenEffect == fx::kNone);
    for (int i = 0; i < layers; ++i) {
        CAnimation* current = m_ppLayerAnim[i].get();
        CAnimation* outgoing = m_ppLayerPrevAnim[i].get();
        const bool drawCurrent = takesPart(current);
        const bool drawOutgoing = takesPart(outgoing);
        const int kind = m_pLayerTransition[i];
        const double ratio = fx::Progress(m_pLayerElapsed[i], m_pLayerDuration[i]);

        if (kind == fx::kTransFade && drawCurrent && drawOutgoing) {
            // Cross-fade of the two sides over their common area.
            RECT r = Union(current->GetBounds(), outgoing->GetBounds());
            r.left = std::max(r.left, 0);
            r.top = std::max(r.top, 0);
            r.right = std::min(r.right, m_nWidth);
            r.bottom = std::min(r.bottom, m_nHeight);
            const uint32_t w = static_cast<uint32_t>(ratio * 128.0);
            const PlainSide c = PlainSideOf(current, noEffect, *this, i, m_pLayerAlpha);
            const PlainSide o = PlainSideOf(outgoing, noEffect, *this, i, m_pLayerAlpha);
            if (c && o) {
                // Both sides are blits of pictures: mixed row by row at once.
                MixPlainSides(*this, c, o, r,
                              [w](uint32_t* dst, blend::SideRow in, blend::SideRow out, int, int, int n) {
                                  blend::FadeSides(dst, in, out, n, w);
                              });
            } else {
                uint32_t* copy = CopyTarget(m_layerScratch, *this, m_pBits, r);
                {
                    CDrawTargetScope scope(*this, copy);
                    outgoing->Draw(0, 0, kUntinted, 0, 0, 0, true);
                }
                current->Draw(0, 0, kUntinted, 0, 0, 1, true);
                for (int row = r.top; row < r.bottom; ++row) {
                    int left = r.left, right = r.right;
                    ClipToDirtySpan(row, left, right);
                    const size_t at = static_cast<size_t>(row) * m_nWidth + left;
                    if (left < right) blend::MixSpan(m_pBits + at, copy + at, right - left, w);
                }
            }
        } else if ((kind == fx::kTransMask || kind == fx::kTransMaskNegative) && drawCurrent && drawOutgoing) {
            // Both sides revealed through the rule picture; without one
            // the layer stays hidden until the transition ends.
            const CImageBuffer* rule = m_ppLayerRule[i].get();
            const RECT area = rule ? RuleArea(*this, *rule) : RECT{};
            const PlainSide c = rule ? PlainSideOf(current, noEffect, *this, i, m_pLayerAlpha) : PlainSide{};
            const PlainSide o = rule ? PlainSideOf(outgoing, noEffect, *this, i, m_pLayerAlpha) : PlainSide{};
            if (c && o && rule->HasPixels()) {
                // Both sides are blits of pictures: the incoming one is put
                // down and the outgoing one revealed through the rule, row
                // by row, without drawing either into a copy of the screen.
                const RuleEdge edge = RuleEdgeAt(kind, m_pLayerVague[i], ratio);
                uint8_t weights[kMaxScreenSide];
                MixPlainSides(*this, c, o, area,
                              [&](uint32_t* dst, blend::SideRow in, blend::SideRow out, int row, int column, int n) {
                                  RuleRowWeights(weights, *rule, row, column, n, edge.low, edge.high);
                                  blend::RuleSides(dst, in, out, weights, n);
                              });
            } else if (rule) {
                uint32_t* copy = CopyTarget(m_layerScratch, *this, m_pBits, RuleArea(*this, *rule));
                {
                    CDrawTargetScope scope(*this, copy);
                    outgoing->Draw(0, 0, kUntinted, 0, 0, 0, false);
                }
                current->Draw(0, 0, kUntinted, 0, 0, 1, false);
                const RuleEdge edge = RuleEdgeAt(kind, m_pLayerVague[i], ratio);
                BlendRuleImage(copy, rule, edge.low, edge.high);
            }
        } else if (kind != fx::kTransNone) {
            // The other transitions: each side shaped on its own.
            if (drawOutgoing) DrawLayerTransition(outgoing, i, false, current != nullptr);
            if (drawCurrent) DrawLayerTransition(current, i, true, outgoing != nullptr);
        } else if (drawCurrent) {
            // No transition: the picture, with the speaker's mouth cell.
            current->Draw(0, 0, kUntinted, i == m_nSpeakerLayer ? m_nMouthCell : 0, m_nSpeakerId, 0, false);
        }
        // Particles lie above the background and under the characters.
        if (priority == 0 && i == 0) DrawParticles();
    }
}

void CEngine::DrawLayerTransition(CAnimation* picture, int layer, bool bNew, bool bOverlap) {
    if (!picture || layer < 0 || layer >= static_cast<int>(m_pLayerTransition.size())) return;
    const int kind = m_pLayerTransition[layer];
    const double p = fx::Progress(m_pLayerElapsed[layer], m_pLayerDuration[layer]);
    const double q = bNew ? 1.0 - p : p;
    const double a = bOverlap ? std::min(2.0 - 2.0 * q, 1.0) : 1.0 - q;
    const ARGB colour = static_cast<ARGB>(static_cast<int>(255.0 * a)) << 24 | 0xFFFFFFu;
    const int tag = bNew ? 1 : 0;
    const int W = g_nScreenWidth, H = g_nScreenHeight;

    switch (kind) {
    case fx::kTransFade: picture->Draw(0, 0, colour, 0, 0, tag, false); break;
    case fx::kTransMoveLeft:
    case fx::kTransMoveRight: {
        const int s = ((kind == fx::kTransMoveLeft) == bNew) ? 1 : -1;
        picture->Draw(static_cast<int>(s * W * q), static_cast<int>(-H * q * (1.0 - q)), colour, 0, 0, tag, false);
        break;
    }
    case fx::kTransTrailLeft:
    case fx::kTransTrailRight: {
        // Timed by the script's wait.  Without one (an ASYNC transition) the
        // trail has nothing to follow: the incoming side stands at its place
        // and the outgoing one is gone.
        if (m_nWaitFrames <= 0) {
            if (bNew) picture->Draw(0, 0, kUntinted, 0, 0, tag, false);
            break;
        }
        static constexpr int kLag[4] = {6, 4, 2, 0};
        static constexpr uint32_t kAlpha[4] = {63, 127, 191, 255};
        const int s = ((kind == fx::kTransTrailLeft) == bNew) ? 1 : -1;
        for (int k = 0; k < 4; ++k) {
            int64_t u = int64_t{m_nWaitCount} - kLag[k];
            if (u < 0) continue;
            if (bNew) u = m_nWaitFrames - u;
            const int64_t dx = u * W * s / m_nWaitFrames;
            picture->Draw(static_cast<int>(dx), 0, kAlpha[k] << 24 | 0xFFFFFFu, 0, 0, tag, false);
        }
        break;
    }
    case fx::kTransScrollUp:
    case fx::kTransScrollDown: {
        const int s = ((kind == fx::kTransScrollUp) == bNew) ? 1 : -1;
        picture->Draw(0, static_cast<int>(s * H * q), colour, 0, 0, tag, false);
        break;
    }
    case fx::kTransScrollLeft:
    case fx::kTransScrollRight: {
        const int s = ((kind == fx::kTransScrollLeft) == bNew) ? 1 : -1;
        picture->Draw(static_cast<int>(s * W * q), 0, colour, 0, 0, tag, false);
        break;
    }
    case fx::kTransMask:
    case fx::kTransMaskNegative: {
        const CImageBuffer* rule = m_ppLayerRule[layer].get();
        if (!rule || !m_pBits) break;
        const uint32_t* copy = CopyTarget(m_layerScratch, *this, m_pBits, RuleArea(*this, *rule));
        picture->Draw(0, 0, kUntinted, 0, 0, 0, false);
        const RuleEdge edge = RuleEdgeAt(kind, m_pLayerVague[layer], p);
        BlendRuleImage(copy, rule, bNew ? edge.low : edge.high, bNew ? edge.high : edge.low);
        break;
    }
    default:
        // Scales and blinds are shaped by the per-picture hook.
        picture->Draw(0, 0, kUntinted, 0, 0, tag, false);
        break;
    }
}

void CEngine::BlendRuleImage(const uint32_t* copy, const CImageBuffer* rule, int low, int high) {
    if (!copy || !rule || !rule->HasPixels() || !m_pBits) return;

    const RECT area = RuleArea(*this, *rule);
    uint8_t weights[kMaxScreenSide];  // one row's ramp values
    for (int y = 0; y < area.bottom; ++y) {
        int left = 0, right = area.right;
        ClipToDirtySpan(y, left, right);
        if (left >= right) continue;
        RuleRowWeights(weights + left, *rule, y, left, right - left, low, high);
        const size_t at = static_cast<size_t>(y) * m_nWidth + left;
        blend::RuleSpan(m_pBits + at, copy + at, weights + left, right - left);
    }
}

void CEngine::ClearScene() {
    // Effect, colour map, mode and message page.
    SetScreenEffect(0);
    m_nColorMap = 0;
    SetMode(MODE_RUN);
    ClearMessage(false);
    m_choices.clear();
    m_pCustomChoiceLayout.reset();
    // The speaker, the windows and their fades.
    m_nMouthCell = 0;
    m_nSpeakerLayer = -1;
    m_nSpeakerId = 0;
    m_bWindowShown = false;
    m_bDateWindow = false;
    m_nWindowFade = 0;
    m_nMenuFade = 0;
    m_nDateFade = 0;
    m_nChoiceFade = 0;
    m_nAutoCount = 0;
    // The layers.  The arrays may not exist yet (the engine's constructor resets the
    // game before its initialisation makes them).
    for (auto& picture : m_ppLayerAnim) picture.reset();
    for (auto& picture : m_ppLayerPrevAnim) picture.reset();
    for (auto& rule : m_ppLayerRule) rule.reset();
    std::fill(m_pLayerTransition.begin(), m_pLayerTransition.end(), 0);
    std::fill(m_pLayerAlpha.begin(), m_pLayerAlpha.end(), 255);
    // The faces of the name box.
    for (auto& face : m_pFaces) face.reset();
    for (auto& face : m_strFace) face.clear();
}

void CEngine::ResetVariables() {
    m_nTextSpeedBase = num::Atoi(GetParameter("テキスト速度", "3"));
    m_nMonth = 1;
    m_nDay = 1;
    // Shared variables outlive the game; the others and the flags go.
    std::erase_if(m_mapIntVars, [](const auto& entry) { return !entry.second.m_bShared; });
    m_mapEventFlags.clear();
    // The investigation screens' state.
    g_bMeterOn = false;
    g_bIconSelectBusy = false;
    g_szMeterCaption[0] = '\0';
    g_nFixedMug = -1;
    // The entered word belongs to the game it was typed in.
    g_strWordInput.clear();
    ++m_nGameGeneration;
    m_pReturnSnapshot.clear();
}

void CEngine::ResetGame() {
    ClearScene();
    // The script position, the wait and the playing state.
    m_nPos = 0;
    m_nSubPos = 0;
    m_nWaitCount = 0;
    m_nWaitFrames = 0;
    m_nMode = MODE_RUN;
    m_bClickCancel = false;
    m_bDemo = false;
    m_bOpeningScript = false;
    m_bWindowHidden = false;
    m_strLastVoice.clear();
    m_strSaveTitle.clear();
    m_strSpeakerName.clear();
    // The message window's type and modes.
    SetWindowLayout(0);
    m_bSkip = false;
    m_bAuto = false;
    m_bPageWasRead = false;
    // The call stacks and the backlog.
    m_gosubStack.clear();
    m_backlog.clear();
    m_callStack.clear();
    ResetVariables();
    // The sound, the script and the fast-forward target.
    {
        std::lock_guard<std::recursive_mutex> lock(m_csSound);
        if (m_pSoundDevice) {
            StopStream(kSoundChannelMusic);
            StopStream(kSoundChannelVoice);
            for (const auto& entry : m_mapLoopFiles) StopStream(entry.first);
        }
        m_mapLoopFiles.clear();
    }
    DeleteScript(m_pScript);
    m_pSkipToScript = nullptr;
    m_nSkipToRow = 0;
    for (SOUND_CHANNEL& ch : m_channels) {
        ch.m_nFadeOutTicks = 0;
        ch.m_nFadeOutLength = 0;
        ch.m_nVolumeFadeTicks = 0;
        ch.m_nVolumeFadeLength = 0;
    }
    ResyncClock();
}
