// Integer and string variables by name, shared by the scripts, the expression
// evaluator and the screens.
#pragma once

class CVariableStore {
public:
    CVariableStore() = default;
    virtual ~CVariableStore() = default;
};
