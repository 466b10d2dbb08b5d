/*
 * Builds the tag commands from a parsed attribute map. Each constructor first hands its tag name
 * and the map to CCommandItem, which makes the caption, after which the attr readers overwrite the
 * default fields. Attributes are found by name, so the order of the reads is free, except in
 * SCREEN, where LEVEL has to follow EFFECT. The values then wait in the public fields for Execute.
 */
#include "script/Commands.h"

// ---- media commands ----

CImgCommand::CImgCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Path(a, "SRC", m_strSrc);
    attr::Path(a, "CLICK", m_strClick);
    // Choice stores the name's position in the table, counted from 0: EFFECT=MASK gives 18.
    // Reordering a table therefore changes the numbers that commands carry.
    attr::Choice(a, "EFFECT", IMG_EFFECT_NAMES, m_nEffect);
    attr::Expression(a, "TIME", m_strTime);
    attr::Layer(a, "PLACE", m_nPlace);
    attr::Choice(a, "PRIORITY", IMG_PRIORITY_NAMES, m_nPriority);
    attr::Expression(a, "X", m_strX);
    attr::Expression(a, "Y", m_strY);
    attr::Expression(a, "ZOOM", m_strZoom);
    attr::FlagOn(a, "FLIP_X", m_bFlipX);
    attr::FlagOn(a, "LOOP", m_bLoop);
    attr::FlagOn(a, "ASYNC", m_bAsync);
    attr::FlagOn(a, "THUMBNAIL", m_bThumbnail);
    attr::Path(a, "MASK", m_strMask);
    attr::Integer(a, "MASK_GRADATION", m_nMaskGradation);
}

CWindowCommand::CWindowCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    // The flag word here is TRUE, while FlagOn looks for ON, so swapping the readers would break
    // scripts. Without VISIBLE the field stays true.
    attr::FlagTrue(a, "VISIBLE", m_bVisible);
    attr::Text(a, "NAME", m_strName);
    attr::Path(a, "IMAGE", m_strImage);
    attr::Path(a, "IMAGE2", m_strImage2);
    attr::Layer(a, "SPEAK", m_nSpeak);
    attr::Integer(a, "SPEAK_ID", m_nSpeakId);
    attr::Integer(a, "TYPE", m_nType);
}

CSelectScreenCommand::CSelectScreenCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Path(a, "SCREEN", m_strScreen);
}

CSoundCommand::CSoundCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Path(a, "SRC", m_strSrc);
    attr::FlagOn(a, "LOOP", m_bLoop);
    attr::FlagOn(a, "WAIT", m_bWait);
    attr::Integer(a, "CHANNEL", m_nChannel);
    attr::Expression(a, "TIME", m_strTime);
    attr::Expression(a, "VOLUME", m_strVolume);
}

CMovieCommand::CMovieCommand(const CAttributeMap& a) : CCommandItem(TAG, a) { attr::Path(a, "SRC", m_strSrc); }

CScreenCommand::CScreenCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    // SNOW_LOW and SAKURA_LOW are not in the table, so this branch needs Choice to report that
    // EFFECT is present, not that a name matched. Find can be dereferenced inside for the same
    // reason.
    if (attr::Choice(a, "EFFECT", SCREEN_EFFECT_NAMES, m_nEffect)) {
        // The light forms of snow and cherry petals are the same effects
        // with the lowest level; an explicit LEVEL, read after, overrides it.
        const std::string& effect = *a.Find("EFFECT");
        // Choice leaves m_nEffect at 0 for this name, so number and level are both set by hand.
        // EFFECT=SNOW_LOW gives effect 32 and level 0; with LEVEL=HIGH the level ends at 2.
        if (effect == "SNOW_LOW") {
            m_nEffect = SCREEN_EFFECT_SNOW;
            m_nLevel = 0;
        } else if (effect == "SAKURA_LOW") {
            m_nEffect = SCREEN_EFFECT_SAKURA;
            m_nLevel = 0;
        }
    }
    attr::Choice(a, "DIR", SCREEN_DIR_NAMES, m_nDir);
    attr::Expression(a, "TIME", m_strTime);
    attr::Colour(a, "COLOR", m_nEffectColor);
    attr::Layer(a, "PLACE", m_nPlace);
    // Without LEVEL the field holds 0 for the light forms and 1 for the other effects.
    attr::Choice(a, "LEVEL", SCREEN_LEVEL_NAMES, m_nLevel);
}

CColorMapCommand::CColorMapCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Choice(a, "EFFECT", COLORMAP_NAMES, m_nEffect);
}

CScrollCommand::CScrollCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Layer(a, "PLACE", m_nPlace);
    attr::Expression(a, "TIME", m_strTime);
    attr::Expression(a, "OFFSETX", m_strOffsetX);
    attr::Expression(a, "OFFSETY", m_strOffsetY);
    // The zooms start at 0, not at 100 as in IMG, because they are changes.
    attr::Expression(a, "ZOOMX", m_strZoomX);
    attr::Expression(a, "ZOOMY", m_strZoomY);
    attr::Expression(a, "ROTATE", m_strRotate);
    attr::FlagOn(a, "LOOP", m_bLoop);
}

// ---- flow and state commands ----

CWaitCommand::CWaitCommand(const CAttributeMap& a) : CCommandItem(TAG, a) { attr::Expression(a, "TIME", m_strTime); }

CKeyWaitCommand::CKeyWaitCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    // CURSOR is the one ON flag here that starts true, so a plain KEYWAIT keeps the icon.
    attr::FlagOn(a, "CURSOR", m_bCursor);
}

CSpeedCommand::CSpeedCommand(const CAttributeMap& a) : CCommandItem(TAG, a) { attr::Expression(a, "TIME", m_strTime); }

// Reads no attributes, but the base still needs the map for the caption.
CClearCommand::CClearCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {}

CBreakCommand::CBreakCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {}

CExitCommand::CExitCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    // A missing or unknown TYPE keeps 0, GAME, the widest exit.
    attr::Choice(a, "TYPE", EXIT_TYPE_NAMES, m_nType);
}

CJumpCommand::CJumpCommand(const CAttributeMap& a) : CCommandItem(TAG, a) { attr::Text(a, "LABEL", m_strLabel); }

CScriptCommand::CScriptCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Path(a, "SRC", m_strSrc);
    attr::Text(a, "LABEL", m_strLabel);
    attr::FlagOn(a, "GOTO", m_bGoto);
}

CMapCommand::CMapCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Path(a, "SRC", m_strSrc);
    attr::Integer(a, "MAP", m_nMap);
    attr::Path(a, "BGM", m_strBgm);
    attr::FlagOn(a, "GOTO", m_bGoto);
}

CDateCommand::CDateCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    // Parts left out take their defaults, not the running clock's values: a DATE with only HOUR=9
    // holds 2000, 1, 1, 9, 0.
    attr::Integer(a, "YEAR", m_nYear);
    attr::Integer(a, "MONTH", m_nMonth);
    attr::Integer(a, "DAY", m_nDay);
    attr::Integer(a, "HOUR", m_nHour);
    attr::Integer(a, "MINUTE", m_nMinute);
    attr::FlagTrue(a, "SCREEN", m_bScreen);
    attr::Path(a, "BG", m_strBg);
}

CDateWindowCommand::CDateWindowCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::FlagTrue(a, "VISIBLE", m_bVisible);
}

CSaveTitleCommand::CSaveTitleCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Text(a, "TITLE", m_strTitle);
}

CDemoCommand::CDemoCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::FlagTrue(a, "DEMO", m_bDemo);
    attr::Text(a, "SKIP", m_strSkip);
}

CSystemCommand::CSystemCommand(const CAttributeMap& a) : CCommandItem(TAG, a) {
    attr::Text(a, "COMMAND", m_strCommand);
}
