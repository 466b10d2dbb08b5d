// Stand-ins for the pictures, fonts, layouts and animations before their code
// lands: nothing is loaded, so none of these objects exists yet. 
#include "engine/Engine.h"
#include "engine/Pending.h"

template <>
void EngineDelete<CSceneLayout>::operator()(CSceneLayout*) const {}
template <>
void EngineDelete<CAnimation>::operator()(CAnimation*) const {}

namespace pending {

CSceneLayout* NewLayout(CDisplay*, const std::string&) { return nullptr; }
RECT LayoutItemRect(CSceneLayout*, const char*) { return RECT{}; }
void LayoutMarkDirty(CSceneLayout*, const char*) {}

}  // namespace pending

void CEngine::LoadWaitIcon() { m_pWaitIconAnim.reset(); }
void CEngine::HitTestLayers(int, int) {}
void CEngine::MarkLayerPicturesDirty(int) {}
