/* VRMLScript grammar: builds the syntax tree of every function while it
   reduces and resolves identifiers at parse time. */

%code requires {
#include <vector>
class VsExpr;
class VsStatement;
class VsStatementList;
class VsFunctionDef;
}

%code {
#include "script/VsControlStatements.h"
#include "script/VsExpressions.h"
#include "script/VsField.h"
#include "script/VsFunctionCall.h"
#include "script/VsLexer.h"
#include "script/VsMath.h"
#include "script/VsParseContext.h"
#include "script/VsRunGuard.h"

#include <initializer_list>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define YYINITDEPTH 150
#define YYMAXDEPTH 5000

namespace {
char g_mathMarker;
VsExpr *const MATH = reinterpret_cast<VsExpr *>(&g_mathMarker);

VsExpr *A(VsExpr *e) { return e == MATH ? nullptr : e; }
VsVar *T(VsExpr *e) { return static_cast<VsVar *>(A(e)); }

void dropExpr(VsExpr *e)
{
    e = A(e);
    if (e) {
        e->retain();
        e->release();
    }
}
void dropStatement(VsStatement *s)
{
    if (s) {
        s->adopt();
        s->dispose();
    }
}
void dropArgs(std::vector<VsExpr *> *args)
{
    if (!args)
        return;
    for (VsExpr *e : *args)
        dropExpr(e);
    delete args;
}

const char *const kBuiltins[] = {
    "SFBool", "SFColor", "SFFloat", "SFImage", "SFInt32", "SFNode", "SFRotation", "SFString",
    "SFTime", "SFVec2f", "SFVec3f", "MFColor", "MFFloat", "MFInt32", "MFNode", "MFRotation",
    "MFString", "MFVec2f", "MFVec3f", "parseInt", "parseFloat"};

void reportNamed(const char *format, const char *name)
{
    std::string m(format);
    std::size_t at = m.find("%s");
    if (at != std::string::npos)
        m.replace(at, 2, name ? name : "");
    VsParseContext::reportError(m.c_str());
}

VsExpr *resolveVariable(const char *name)
{
    if (std::strcmp(name, "Math") == 0)
        return MATH;
    VsFunctionDef *fn = VsFunctionDef::beingDefined();
    int i = fn ? fn->findName(name) : -1;
    if (i >= 0)
        return new VsArgOrLocal(i);
    VsParseContext *ctx = VsParseContext::current();
    if (ctx)
        if (VsField *f = ctx->findSymbol(name))
            return f;
    if (fn)
        return new VsArgOrLocal(fn->addLocal(name));
    return new VsConstant(0.0);
}

// Depth of the deepest operand (0 for none).
template <class List> int deepest(const List &operands)
{
    int depth = 0;
    for (VsExpr *e : operands)
        if (A(e) && A(e)->depth() > depth)
            depth = A(e)->depth();
    return depth;
}

// Records the depth of a node just made over operands of depth `below`;
// false (with the node dropped and the error reported) when it nests too
// deeply.
bool nest(VsExpr *made, int below)
{
    made->setDepth(below + 1);
    if (made->depth() <= VsRunGuard::MaxExpressionDepth)
        return true;
    dropExpr(made);
    VsParseContext::reportError("expression nested too deeply");
    return false;
}
#define NEST(made, ...) if (!nest(made, deepest(std::initializer_list<VsExpr *>{__VA_ARGS__}))) YYABORT

VsStatementList *single(VsStatement *s)
{
    VsStatementList *l = new VsStatementList;
    l->append(s);
    return l;
}

VsExpr *compound(VsExpr *target, VsArith::Op op, VsExpr *value)
{
    VsVar *t = T(target);
    return new VsAssign(t, new VsArith(t, A(value), op));
}

int yylex(void);
void yyerror(const char *message);
}
}

%define parse.error simple
%define parse.trace

%union {
    double num;
    char *str;
    VsExpr *expr;
    VsStatement *stmt;
    VsStatementList *list;
    std::vector<VsExpr *> *args;
    VsFunctionDef *fn;
}

%token <num> NUMBER
%token <str> STRING IDENTIFIER
%token FUNCTION IF ELSE FOR IN WHILE WITH BREAK CONTINUE RETURN RESERVED
%token GE EQ LE NE SHR SHL USHR ANDAND OROR
%token PLUSEQ MINUSEQ MULEQ DIVEQ MODEQ SHLEQ SHREQ USHREQ ANDEQ XOREQ OREQ
%token INC DEC

%type <expr> expression optional_expression operand function_call method_call
%type <expr> member_access element_access target variable
%type <stmt> statement return_statement if_statement for_statement while_statement
%type <stmt> with_statement break_statement continue_statement
%type <list> body statement_list
%type <args> argument_list
%type <fn> function_name

%destructor { std::free($$); } <str>
%destructor { dropExpr($$); } <expr>
%destructor { dropStatement($$); } <stmt>
%destructor { delete $$; } <list>
%destructor { dropArgs($$); } <args>

%nonassoc IFX
%nonassoc ELSE
%right '=' PLUSEQ MINUSEQ MULEQ DIVEQ MODEQ ANDEQ OREQ XOREQ SHLEQ SHREQ USHREQ
%left '?' ':'
%left OROR
%left ANDAND
%left '|'
%left '^'
%left '&'
%left EQ NE
%left '<' LE '>' GE
%left SHL SHR USHR
%left '+' '-'
%left '*' '/' '%'
%right UNARY '!' '~'
%left INC DEC '.' '['

%start program

%%

program
    : function_list
    | %empty
    ;

function_list
    : function_list function_definition
    | function_definition
    ;

function_definition
    : FUNCTION function_name '(' parameter_list ')' body
        { $2->setBody($6); }
    ;

function_name
    : IDENTIFIER
        { $$ = VsParseContext::newFunction($1); std::free($1); }
    ;

parameter_list
    : parameter_list ',' IDENTIFIER
        { if (VsFunctionDef *f = VsFunctionDef::beingDefined()) f->addParameter($3); std::free($3); }
    | IDENTIFIER
        { if (VsFunctionDef *f = VsFunctionDef::beingDefined()) f->addParameter($1); std::free($1); }
    | %empty
    ;

body
    : '{' statement_list '}'   { $$ = $2; }
    | '{' '}'                  { $$ = new VsStatementList; }
    | statement                { $$ = single($1); }
    ;

statement_list
    : statement_list statement { $$ = $1; $$->append($2); }
    | statement                { $$ = single($1); }
    ;

statement
    : if_statement                 { $$ = $1; }
    | for_statement                { $$ = $1; }
    | while_statement              { $$ = $1; }
    | expression ';'               { $$ = A($1); }
    | return_statement ';'         { $$ = $1; }
    | with_statement               { $$ = $1; }
    | break_statement ';'          { $$ = $1; }
    | continue_statement ';'       { $$ = $1; }
    ;

return_statement
    : RETURN expression  { $$ = new VsReturn(A($2)); }
    | RETURN             { $$ = new VsReturn(nullptr); }
    ;

if_statement
    : IF '(' expression ')' body %prec IFX
        {
            if ($3 == MATH) {
                delete $5;
                VsParseContext::reportError("syntax error");
                YYABORT;
            }
            $$ = new VsIf($3, $5, nullptr);
        }
    | IF '(' expression ')' body ELSE body
        {
            if ($3 == MATH) {
                delete $5;
                delete $7;
                VsParseContext::reportError("syntax error");
                YYABORT;
            }
            $$ = new VsIf($3, $5, $7);
        }
    ;

for_statement
    : FOR '(' optional_expression ';' optional_expression ';' optional_expression ')' body
        { $$ = new VsFor(A($3), A($5), A($7), $9); }
    | FOR '(' variable IN operand ')' body
        {
            $$ = nullptr;
            dropExpr($3);
            dropExpr($5);
            delete $7;
            VsParseContext::reportError("<for..in> statement not implemented yet");
            YYABORT;
        }
    ;

break_statement
    : BREAK     { $$ = new VsBreak; }
    ;

continue_statement
    : CONTINUE  { $$ = new VsContinue; }
    ;

with_statement
    : WITH '(' operand ')' body
        {
            $$ = nullptr;
            dropExpr($3);
            delete $5;
            VsParseContext::reportError("<with> statement not implemented yet");
            YYABORT;
        }
    ;

while_statement
    : WHILE '(' expression ')' body
        {
            if ($3 == MATH) {
                delete $5;
                VsParseContext::reportError("syntax error");
                YYABORT;
            }
            $$ = new VsWhile($3, $5);
        }
    ;

optional_expression
    : expression  { $$ = $1; }
    | %empty      { $$ = nullptr; }
    ;

expression
    : operand                 { $$ = $1; }
    | operand ',' expression  { $$ = new VsComma(A($1), A($3)); NEST($$, $1, $3); }
    ;

operand
    : '(' expression ')'          { $$ = $2; }
    | '-' operand %prec UNARY     { $$ = new VsUArithOp(A($2), VsUArithOp::Negate); NEST($$, $2); }
    | '!' operand                 { $$ = new VsULogicOp(A($2)); NEST($$, $2); }
    | '~' operand                 { $$ = new VsUArithOp(A($2), VsUArithOp::Complement); NEST($$, $2); }
    | target '=' operand          { $$ = new VsAssign(T($1), A($3)); NEST($$, $1, $3); }
    | target PLUSEQ operand       { $$ = compound($1, VsArith::Add, $3); NEST($$, $1, $3); }
    | target MINUSEQ operand      { $$ = compound($1, VsArith::Sub, $3); NEST($$, $1, $3); }
    | target MULEQ operand        { $$ = compound($1, VsArith::Mul, $3); NEST($$, $1, $3); }
    | target DIVEQ operand        { $$ = compound($1, VsArith::Div, $3); NEST($$, $1, $3); }
    | target MODEQ operand        { $$ = compound($1, VsArith::Mod, $3); NEST($$, $1, $3); }
    | target ANDEQ operand        { $$ = compound($1, VsArith::And, $3); NEST($$, $1, $3); }
    | target OREQ operand         { $$ = compound($1, VsArith::Or, $3); NEST($$, $1, $3); }
    | target XOREQ operand        { $$ = compound($1, VsArith::Xor, $3); NEST($$, $1, $3); }
    | target SHLEQ operand        { $$ = compound($1, VsArith::Shl, $3); NEST($$, $1, $3); }
    | target SHREQ operand        { $$ = compound($1, VsArith::Shr, $3); NEST($$, $1, $3); }
    | target USHREQ operand       { $$ = compound($1, VsArith::Ushr, $3); NEST($$, $1, $3); }
    | INC operand %prec UNARY     { $$ = new VsIncDec(A($2), true, true); NEST($$, $2); }
    | DEC operand %prec UNARY     { $$ = new VsIncDec(A($2), false, true); NEST($$, $2); }
    | operand INC                 { $$ = new VsIncDec(A($1), true, false); NEST($$, $1); }
    | operand DEC                 { $$ = new VsIncDec(A($1), false, false); NEST($$, $1); }
    | operand '?' operand ':' operand { $$ = new VsCondExpr(A($1), A($3), A($5)); NEST($$, $1, $3, $5); }
    | operand EQ operand          { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Eq); NEST($$, $1, $3); }
    | operand NE operand          { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Ne); NEST($$, $1, $3); }
    | operand '<' operand         { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Lt); NEST($$, $1, $3); }
    | operand LE operand          { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Le); NEST($$, $1, $3); }
    | operand GE operand          { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Ge); NEST($$, $1, $3); }
    | operand '>' operand         { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::Gt); NEST($$, $1, $3); }
    | operand ANDAND operand      { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::AndAnd); NEST($$, $1, $3); }
    | operand OROR operand        { $$ = new VsLogicOp(A($1), A($3), VsLogicOp::OrOr); NEST($$, $1, $3); }
    | operand '+' operand         { $$ = new VsArith(A($1), A($3), VsArith::Add); NEST($$, $1, $3); }
    | operand '-' operand         { $$ = new VsArith(A($1), A($3), VsArith::Sub); NEST($$, $1, $3); }
    | operand '*' operand         { $$ = new VsArith(A($1), A($3), VsArith::Mul); NEST($$, $1, $3); }
    | operand '/' operand         { $$ = new VsArith(A($1), A($3), VsArith::Div); NEST($$, $1, $3); }
    | operand '%' operand         { $$ = new VsArith(A($1), A($3), VsArith::Mod); NEST($$, $1, $3); }
    | operand '&' operand         { $$ = new VsArith(A($1), A($3), VsArith::And); NEST($$, $1, $3); }
    | operand '|' operand         { $$ = new VsArith(A($1), A($3), VsArith::Or); NEST($$, $1, $3); }
    | operand '^' operand         { $$ = new VsArith(A($1), A($3), VsArith::Xor); NEST($$, $1, $3); }
    | operand SHL operand         { $$ = new VsArith(A($1), A($3), VsArith::Shl); NEST($$, $1, $3); }
    | operand SHR operand         { $$ = new VsArith(A($1), A($3), VsArith::Shr); NEST($$, $1, $3); }
    | operand USHR operand        { $$ = new VsArith(A($1), A($3), VsArith::Ushr); NEST($$, $1, $3); }
    | STRING                      { $$ = new VsConstant($1); }
    | NUMBER                      { $$ = new VsConstant($1); }
    | method_call                 { $$ = $1; }
    | function_call               { $$ = $1; }
    | member_access               { $$ = $1; }
    | element_access              { $$ = $1; }
    | variable                    { $$ = $1; }
    ;

argument_list
    : argument_list ',' operand   { $$ = $1; if (A($3)) $$->push_back($3); }
    | operand                     { $$ = new std::vector<VsExpr *>; if (A($1)) $$->push_back($1); }
    | %empty                      { $$ = new std::vector<VsExpr *>; }
    ;

function_call
    : IDENTIFIER '(' argument_list ')'
        {
            VsParseContext *ctx = VsParseContext::current();
            VsFunctionDef *def = ctx ? ctx->findFunction($1) : nullptr;
            if (!def) {
                bool builtin = false;
                for (const char *b : kBuiltins)
                    builtin = builtin || std::strcmp(b, $1) == 0;
                reportNamed(builtin ? "Built-in function '%s' is not implemented yet"
                                    : "Function '%s' must be defined before it can be used",
                            $1);
                std::free($1);
                dropArgs($3);
                YYABORT;
            }
            $$ = new VsFunctionCall(def, *$3);
            const int below = deepest(*$3);
            delete $3;
            std::free($1);
            if (!nest($$, below)) YYABORT;
        }
    ;

method_call
    : operand '.' IDENTIFIER '(' argument_list ')'
        {
            if ($1 != MATH) {
                reportNamed("Object method call '%s' is not implemented yet", $3);
                dropExpr($1);
                std::free($3);
                dropArgs($5);
                YYABORT;
            }
            $$ = new VsMethodCall(nullptr, $3, *$5);
            const int below = deepest(*$5);
            delete $5;
            std::free($3);
            if (!nest($$, below)) YYABORT;
        }
    ;

target
    : member_access   { $$ = $1; }
    | element_access  { $$ = $1; }
    | variable        { $$ = $1; }
    ;

member_access
    : operand '.' IDENTIFIER
        {
            if ($1 != MATH) {
                reportNamed("Access to object member '%s' is not implemented yet", $3);
                dropExpr($1);
                std::free($3);
                YYABORT;
            }
            $$ = new VsMemberAccess(nullptr, $3);
            std::free($3);
        }
    ;

element_access
    : operand '[' expression ']'  { $$ = new VsArrayVar(A($1), A($3)); NEST($$, $1, $3); }
    ;

variable
    : IDENTIFIER  { $$ = resolveVariable($1); std::free($1); }
    ;

%%

namespace {

int yylex(void)
{
    VsParseContext *ctx = VsParseContext::current();
    if (!ctx)
        return YYEOF;
    VsTokenValue v;
    int t = VsLexer::scan(*ctx, v);
    if (yydebug)
        std::fprintf(stderr, "lex: token %d\n", t);
    switch (t) {
    case VsTokEnd: return YYEOF;
    case VsTokNumber: yylval.num = v.number; return NUMBER;
    case VsTokString: yylval.str = v.text; return STRING;
    case VsTokIdentifier: yylval.str = v.text; return IDENTIFIER;
    case VsTokFunction: return FUNCTION;
    case VsTokIf: return IF;
    case VsTokElse: return ELSE;
    case VsTokFor: return FOR;
    case VsTokIn: return IN;
    case VsTokWhile: return WHILE;
    case VsTokWith: return WITH;
    case VsTokBreak: return BREAK;
    case VsTokContinue: return CONTINUE;
    case VsTokReturn: return RETURN;
    case VsTokReserved: return RESERVED;
    case VsTokGe: return GE;
    case VsTokEq: return EQ;
    case VsTokLe: return LE;
    case VsTokNe: return NE;
    case VsTokShr: return SHR;
    case VsTokShl: return SHL;
    case VsTokUshr: return USHR;
    case VsTokAndAnd: return ANDAND;
    case VsTokOrOr: return OROR;
    case VsTokPlusEq: return PLUSEQ;
    case VsTokMinusEq: return MINUSEQ;
    case VsTokMulEq: return MULEQ;
    case VsTokDivEq: return DIVEQ;
    case VsTokModEq: return MODEQ;
    case VsTokShlEq: return SHLEQ;
    case VsTokShrEq: return SHREQ;
    case VsTokUshrEq: return USHREQ;
    case VsTokAndEq: return ANDEQ;
    case VsTokXorEq: return XOREQ;
    case VsTokOrEq: return OREQ;
    case VsTokInc: return INC;
    case VsTokDec: return DEC;
    case VsTokTooLong: return YYerror;
    case VsTokUnterminated: return YYUNDEF;
    default: return t;
    }
}

void yyerror(const char *message)
{
    if (std::strcmp(message, "memory exhausted") == 0)
        VsParseContext::reportError("yacc stack overflow");
    else
        VsParseContext::reportError(message);
}

} // namespace

int vsParserRun() { return yyparse(); }

void vsSetParserTrace(bool on) { yydebug = on ? 1 : 0; }
