// The program of one expression text, kept beside the text by whoever
// evaluates it again and again (a script row): the text is read once, its
// variables looked up once, and read again only when the text is no longer
// what the program was read from.
#pragma once

#include <memory>

struct CCompiledExpression;

class CExpressionProgram {
public:
    CExpressionProgram();
    ~CExpressionProgram();
    CExpressionProgram(const CExpressionProgram&) = delete;
    CExpressionProgram& operator=(const CExpressionProgram&) = delete;

    std::unique_ptr<CCompiledExpression> m_pCompiled;  // made on first use
};
