#include "engine/Engine.h"

CEngine::CEngine() = default;
CEngine::~CEngine() = default;
