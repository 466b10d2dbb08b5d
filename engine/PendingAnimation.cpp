// The parts of the lifecycle and the per-frame update that need animations,
// before the animation code lands: no animation can exist yet, so there is
// no wait icon, no picture on a layer and nothing to hit-test or mark.
#include "engine/Engine.h"

template <>
void EngineDelete<CAnimation>::operator()(CAnimation*) const {}

void CEngine::LoadWaitIcon() { m_pWaitIconAnim.reset(); }
void CEngine::HitTestLayers(int, int) {}
void CEngine::MarkLayerPicturesDirty(int) {}
