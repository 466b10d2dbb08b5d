// The deleters of the objects the engine owns through Owned<>, one per class
// whose code exists (the others are in the engine/Pending*.cpp files).
#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/GlyphFont.h"
#include "media/ImageBuffer.h"
#include "media/SceneLayout.h"
#include "script/ScriptData.h"

template <>
void EngineDelete<CImageBuffer>::operator()(CImageBuffer* p) const {
    delete p;
}

template <>
void EngineDelete<CAnimation>::operator()(CAnimation* p) const {
    delete p;
}

template <>
void EngineDelete<CGlyphFont>::operator()(CGlyphFont* p) const {
    delete p;
}

template <>
void EngineDelete<CSceneLayout>::operator()(CSceneLayout* p) const {
    delete p;
}

template <>
void EngineDelete<CScriptData>::operator()(CScriptData* p) const {
    delete p;
}
