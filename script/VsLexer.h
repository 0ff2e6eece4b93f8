// The VRMLScript scanner: longest match over the rules of the language, with
// keywords beating identifiers. Reads the text of a parse context.
#pragma once

class VsParseContext;

enum VsTokenKind {
    VsTokEnd = 0,
    // Every other single character is returned as its own code (1 to 255).
    VsTokNumber = 300,
    VsTokString,
    VsTokIdentifier,
    VsTokFunction,
    VsTokIf,
    VsTokElse,
    VsTokFor,
    VsTokIn,
    VsTokWhile,
    VsTokWith,
    VsTokBreak,
    VsTokContinue,
    VsTokReturn,
    VsTokReserved,
    VsTokGe,      // >=
    VsTokEq,      // ==
    VsTokLe,      // <=
    VsTokNe,      // !=
    VsTokShr,     // >>
    VsTokShl,     // <<
    VsTokUshr,    // >>>
    VsTokAndAnd,  // &&
    VsTokOrOr,    // ||
    VsTokPlusEq,  // +=
    VsTokMinusEq, // -=
    VsTokMulEq,   // *=
    VsTokDivEq,   // /=
    VsTokModEq,   // %=
    VsTokShlEq,   // <<=
    VsTokShrEq,   // >>=
    VsTokUshrEq,  // >>>=
    VsTokAndEq,   // &=
    VsTokXorEq,   // ^=
    VsTokOrEq,    // |=
    VsTokInc,     // ++
    VsTokDec,     // --
    VsTokTooLong,     // a token over the length limit (already reported)
    VsTokUnterminated // the text ended inside a string or a comment
};

struct VsTokenValue {
    double number = 0.0;
    char *text = nullptr;   // malloc'ed copy for strings and identifiers
};

class VsLexer {
public:
    enum { TokenLimit = 2048 };

    // The next token of the context's text.
    static int scan(VsParseContext &context, VsTokenValue &value);
};
