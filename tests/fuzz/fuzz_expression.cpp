// The expression evaluator over a variable store.
#include <string_view>

#include "FuzzSupport.h"
#include "engine/VariableStore.h"

// Evaluates the same text twice on one store, so the second run starts from what the first left.
int FuzzOne(const uint8_t* data, size_t size) {
    CVariableStore store;
    store.SetVariable("A", 3);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    store.EvaluateExpression(text, 7);
    store.EvaluateExpression(text, 0);
    return 0;
}
