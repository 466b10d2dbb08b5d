// The expression evaluator's operator table and operand classes.
//
// An expression is evaluated with an operand list and an operator stack: each
// operand is a number or a variable of the store, and an operator applied to
// the end of the list replaces its operands with a number holding the result.
// A variable operand is read only when an operator (or the end) needs its
// value, so "x++ + x" sees x before and after the increment.  Operands live
// in the evaluation's own small buffer and name their variable by a view into
// the expression text, so a typical condition allocates nothing.
#pragma once

#include <string_view>

class CVariableStore;

struct EXPR_OPERATOR {
    const char* text;
    int prec;  // a lower number binds tighter
};

// The row index is the operator's identity.  Rows 1 and 2 are the postfix
// increment and decrement; rows 3 to 7 the prefix forms, which the tokeniser
// writes as their text in parentheses; rows 26 to 39 associate to the right.
constexpr int kExprOperatorCount = 40;
extern const EXPR_OPERATOR EXPR_OPERATORS[kExprOperatorCount];

enum {
    EXPR_OPEN = 0,
    EXPR_POST_INC = 1,
    EXPR_POST_DEC = 2,
    EXPR_PRE_INC = 3,
    EXPR_PRE_DEC = 4,
    EXPR_NOT = 5,
    EXPR_NEG = 6,
    EXPR_LOGICAL_NOT = 7,
    EXPR_MUL = 8,
    EXPR_DIV = 9,
    EXPR_MOD = 10,
    EXPR_ADD = 11,
    EXPR_SUB = 12,
    EXPR_SHL = 13,
    EXPR_SHR = 14,
    EXPR_AND = 15,
    EXPR_OR = 16,
    EXPR_XOR = 17,
    EXPR_EQ = 18,
    EXPR_NE = 19,
    EXPR_LE = 20,
    EXPR_GE = 21,
    EXPR_LT = 22,
    EXPR_GT = 23,
    EXPR_LOGICAL_AND = 24,
    EXPR_LOGICAL_OR = 25,
    EXPR_MUL_ASSIGN = 26,
    EXPR_ASSIGN = 38,
    EXPR_RAND = 39,
};

class CExprNode {
public:
    virtual ~CExprNode() = default;
    virtual int GetValue() = 0;
    virtual void SetValue(int value) = 0;
};

// A number: assigning to it changes only the number itself.
class CExprNumber : public CExprNode {
public:
    explicit CExprNumber(int value = 0) : m_nValue(value) {}
    int GetValue() override { return m_nValue; }
    void SetValue(int value) override { m_nValue = value; }

    int m_nValue;
};

class CExprVariable : public CExprNode {
public:
    CExprVariable(CVariableStore* store, std::string_view name) : m_pStore(store), m_strName(name) {}
    int GetValue() override;
    void SetValue(int value) override;

    CVariableStore* m_pStore;
    std::string_view m_strName;  // must outlive the operand (the expression text)
};
