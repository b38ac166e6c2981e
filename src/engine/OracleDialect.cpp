/*
 * Translates Oracle SQL into SQLite or PostgreSQL SQL. A statement is first split into tokens in
 * which literals, comments and quoted names stay whole. Then a chain of token-to-token rewrites
 * runs: column aliases, DECODE as CASE, names for subqueries and ora_text around the operands of
 * '||'. Translator::statement writes the tokens out, mapping built-ins, SYSDATE, USER, sequences,
 * server routines, schema-qualified tables and named parameters through the backend's Target.
 * translateOracle is the entry point: it takes BEGIN ... END blocks statement by statement, gives
 * CREATE SEQUENCE its own path and otherwise refuses more than one statement, collecting what it
 * met into a Translation. Constructs outside the subset raise UnsupportedConstruct, and syntax
 * faults raise DatabaseError with an Oracle-style message.
 */
#include "OracleDialect.h"

#include "Errors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <set>

namespace engine {
namespace {

// Space and Comment tokens are the only ones that are not significant; every scan below steps over
// them with nextSignificant and previousSignificant.
enum class Kind { Space, Comment, Literal, QuotedName, Word, Number, Param, Symbol };

// The text is the source as written, except for a Param, which holds its name upper-cased and
// without the colon.
struct Token {
    Kind kind;
    QString text;
    QString upper() const { return text.toUpper(); }
    // Only a Word or Symbol can match, so a literal 'END' or a quoted "END" is never taken for the
    // keyword.
    bool is(const char* word) const {
        return (kind == Kind::Word || kind == Kind::Symbol) &&
               text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool significant() const { return kind != Kind::Space && kind != Kind::Comment; }
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
// '$' and '#' may appear inside a name but cannot start one, since isWordStart does not accept
// them.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Splits a statement into tokens; literals, comments and quoted names are kept whole so
// that nothing inside them is ever translated.
std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Gives a null QChar past the end, which is neither space, letter nor digit, so one-character
    // lookaheads need no bounds checks.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            tokens.push_back({Kind::Space, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // The newline that ends a line comment is not part of it; it becomes the next Space
            // token, so the text after it stays on its own line.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            tokens.push_back({Kind::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                throw DatabaseError(QStringLiteral("ORA-01742: comment not terminated properly"));
            i = end + 2;
            tokens.push_back({Kind::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    throw DatabaseError(
                        QStringLiteral("ORA-01756: quoted string not properly terminated"));
                if (sql[i] == QLatin1Char('\'')) {
                    // A doubled quote inside a literal is an escaped quote, so 'it''s' stays one
                    // Literal token of seven characters.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({Kind::Literal, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            // A quoted name ends at the very next double quote.
            if (end < 0)
                throw DatabaseError(
                    QStringLiteral("ORA-01740: missing double quote in identifier"));
            i = end + 1;
            tokens.push_back({Kind::QuotedName, sql.mid(start, i - start)});
        } else if (c == QLatin1Char(':') && (isWordChar(at(i + 1))) &&
                   at(i + 1) != QLatin1Char('$') && at(i + 1) != QLatin1Char('#')) {
            ++i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            // Upper-casing here makes :id and :ID the same parameter everywhere below.
            tokens.push_back({Kind::Param, sql.mid(start + 1, i - start - 1).toUpper()});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            tokens.push_back({Kind::Word, sql.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
                ++i;
            // An exponent is taken only when a digit, or a sign and a digit, follows the E: 1.5E-3
            // is one Number, while in 1E the E starts a new Word. The i += 2 steps over the E and
            // the sign or first digit.
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E')) &&
                (at(i + 1).isDigit() ||
                 ((at(i + 1) == QLatin1Char('+') || at(i + 1) == QLatin1Char('-')) &&
                  at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            tokens.push_back({Kind::Number, sql.mid(start, i - start)});
        } else {
            // Two-character operators are kept whole; any other character, including ';' and '.',
            // becomes a one-character Symbol.
            static const QStringList pairs = {QStringLiteral("||"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("<>"),
                                              QStringLiteral("!="), QStringLiteral(":=")};
            qsizetype length = 1;
            for (const QString& pair : pairs) {
                // At the end of the text mid returns fewer than two characters, so no pair
                // matches.
                if (sql.mid(i, 2) == pair)
                    length = 2;
            }
            i += length;
            tokens.push_back({Kind::Symbol, sql.mid(start, length)});
        }
    }
    return tokens;
}

// Oracle functions of the subset, and the SQLite functions the driver offers for them.
const QHash<QString, QString>& sqliteFunctions() {
    // Keys are upper case because Translator::word upper-cases every part before the lookup.
    static const QHash<QString, QString> functions = {
        {QStringLiteral("NVL"), QStringLiteral("ora_nvl")},
        {QStringLiteral("DECODE"), QStringLiteral("ora_decode")},
        {QStringLiteral("TRUNC"), QStringLiteral("ora_trunc")},
        {QStringLiteral("TO_CHAR"), QStringLiteral("ora_to_char")},
        {QStringLiteral("LPAD"), QStringLiteral("ora_lpad")},
        {QStringLiteral("RPAD"), QStringLiteral("ora_rpad")},
        {QStringLiteral("SUBSTR"), QStringLiteral("ora_substr")},
        {QStringLiteral("INSTR"), QStringLiteral("ora_instr")}};
    return functions;
}

// On PostgreSQL, orafce's functions of the same names, found first on the search path; but
// NVL is COALESCE, which takes any two numbers (an integer column and a decimal) or texts as
// Oracle's NVL does, where orafce's NVL wants both of one type.
const QHash<QString, QString>& postgresFunctions() {
    // Built once by lower-casing every SQLite key (DECODE to decode, TRUNC to trunc); NVL is
    // replaced after the loop, so the insert order matters.
    static const QHash<QString, QString> functions = [] {
        QHash<QString, QString> names;
        for (auto it = sqliteFunctions().cbegin(); it != sqliteFunctions().cend(); ++it)
            names.insert(it.key(), it.key().toLower());
        names.insert(QStringLiteral("NVL"), QStringLiteral("coalesce"));
        return names;
    }();
    return functions;
}

// Oracle constructs outside the subset: a statement using one fails, naming it, instead
// of being run with another meaning.
const QStringList& unsupportedWords() {
    // Checked against every part of a dotted name of Word tokens, so T.ROWID fails as well as
    // ROWID; literals and quoted names are never checked.
    static const QStringList words = {
        QStringLiteral("ROWNUM"),       QStringLiteral("ROWID"),     QStringLiteral("CONNECT"),
        QStringLiteral("PRIOR"),        QStringLiteral("MERGE"),     QStringLiteral("MINUS"),
        QStringLiteral("SYSTIMESTAMP"), QStringLiteral("CURRVAL"),   QStringLiteral("DECLARE"),
        QStringLiteral("EXCEPTION"),    QStringLiteral("RETURNING"), QStringLiteral("PIVOT"),
        QStringLiteral("LISTAGG")};
    return words;
}
// These fail only as a single undotted word followed by a bracket, as a call.
const QStringList& unsupportedFunctions() {
    static const QStringList functions = {
        QStringLiteral("TO_DATE"),        QStringLiteral("TO_NUMBER"),
        QStringLiteral("NVL2"),           QStringLiteral("ADD_MONTHS"),
        QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("LAST_DAY"),
        QStringLiteral("NEXT_DAY"),       QStringLiteral("TO_DATE"),
        QStringLiteral("REGEXP_LIKE"),    QStringLiteral("REGEXP_SUBSTR"),
        QStringLiteral("REGEXP_REPLACE"), QStringLiteral("SYS_GUID")};
    return functions;
}

// Marked noreturn so callers continue straight on, with no return after the call.
[[noreturn]] void unsupported(const QString& construct) {
    throw UnsupportedConstruct(QStringLiteral("Unsupported Oracle construct: %1").arg(construct));
}

// Doubles each single quote: O'BRIEN becomes 'O''BRIEN'.
QString quoteLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Index of the next significant token at or after i, or tokens.size().
size_t nextSignificant(const std::vector<Token>& tokens, size_t i) {
    while (i < tokens.size() && !tokens[i].significant())
        ++i;
    return i;
}

// Used both as "no such token" and as "no partner".
constexpr size_t kNone = size_t(-1);

// Index of the last significant token before i, or kNone.
size_t previousSignificant(const std::vector<Token>& tokens, size_t i) {
    // The clamp lets callers pass tokens.size() or kNone and get the last significant token, with
    // no bounds check of their own.
    i = std::min(i, tokens.size());
    while (i > 0) {
        --i;
        if (tokens[i].significant())
            return i;
    }
    return kNone;
}

bool isSymbol(const Token& token, const char* text) {
    // Exact text comparison: unlike Token::is, it never matches a Word.
    return token.kind == Kind::Symbol && token.text == QLatin1String(text);
}

bool isName(const Token& token) {
    return token.kind == Kind::Word || token.kind == Kind::QuotedName;
}

// For each bracket and each CASE or END, the index of its partner; kNone for every other
// token and for a partner that is missing.
std::vector<size_t> partners(const std::vector<Token>& tokens) {
    // One stack serves both brackets and CASE/END. In (CASE WHEN a THEN b END), the END pairs with
    // the CASE and the ')' with the '('. A closer met with an empty stack is ignored, and an
    // opener never closed keeps kNone.
    std::vector<size_t> partner(tokens.size(), kNone);
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "(") || tokens[i].is("CASE")) {
            open.push_back(i);
        } else if ((isSymbol(tokens[i], ")") || tokens[i].is("END")) && !open.empty()) {
            partner[i] = open.back();
            partner[open.back()] = i;
            open.pop_back();
        }
    }
    return partner;
}

// The last token of the dotted name that starts at i (schema.table.column).
size_t nameEnd(const std::vector<Token>& tokens, size_t i) {
    // The dot and the next name must follow with no blanks between; for a.b.c starting at a, this
    // returns the index of c.
    while (i + 2 < tokens.size() && isSymbol(tokens[i + 1], ".") && isName(tokens[i + 2]))
        i += 2;
    return i;
}

// The first token of the dotted name that ends at i.
size_t nameStart(const std::vector<Token>& tokens, size_t i) {
    while (i >= 2 && isSymbol(tokens[i - 1], ".") && isName(tokens[i - 2]))
        i -= 2;
    return i;
}

// Words after which a bracket opens an expression, not the arguments of a call.
bool isKeywordBeforeBracket(const Token& token) {
    // After these words a bracket is an expression, as in IN (1, 2), so operandStart takes the
    // bracket alone instead of reaching back to a callee.
    static const QStringList keywords = {
        QStringLiteral("SELECT"), QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),     QStringLiteral("IN"),
        QStringLiteral("ON"),     QStringLiteral("VALUES"),  QStringLiteral("EXISTS"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),    QStringLiteral("ELSE"),
        QStringLiteral("AS"),     QStringLiteral("FROM"),    QStringLiteral("BY"),
        QStringLiteral("HAVING"), QStringLiteral("SET"),     QStringLiteral("IS"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"), QStringLiteral("DISTINCT"),
        QStringLiteral("ALL"),    QStringLiteral("UNION"),   QStringLiteral("RETURN")};
    return token.kind == Kind::Word && keywords.contains(token.upper());
}

// The last token of the operand of '||' that starts at i: a literal, a parameter, a
// (dotted) name, a call, a bracket or a CASE, with a sign in front. kNone when there is none.
size_t operandEnd(const std::vector<Token>& tokens, const std::vector<size_t>& partner, size_t i) {
    if (i >= tokens.size())
        return kNone;
    const Token& token = tokens[i];
    // A leading sign is skipped by recursion, so - 5 ends at the 5; the sign then stays outside
    // the wrapped range.
    if (isSymbol(token, "-") || isSymbol(token, "+"))
        return operandEnd(tokens, partner, nextSignificant(tokens, i + 1));
    // An opening bracket or CASE runs to its partner.
    if (partner[i] != kNone && partner[i] > i)
        return partner[i];
    if (isName(token)) {
        const size_t last = nameEnd(tokens, i);
        const size_t after = nextSignificant(tokens, last + 1);
        // A name followed by a matched bracket is a call: NVL(a, b) ends at its ')'.
        if (after < tokens.size() && isSymbol(tokens[after], "(") && partner[after] != kNone)
            return partner[after];
        return last;
    }
    const bool single =
        token.kind == Kind::Literal || token.kind == Kind::Number || token.kind == Kind::Param;
    // Anything else, such as an operator or a keyword, gives kNone, and that side of '||' is left
    // unwrapped.
    return single ? i : kNone;
}

// The first token of the operand of '||' that ends at i; kNone when there is none.
size_t operandStart(const std::vector<Token>& tokens, const std::vector<size_t>& partner,
                    size_t i) {
    if (i == kNone)
        return kNone;
    const Token& token = tokens[i];
    // A closing bracket or END found when walking leftwards; END always goes back to its CASE.
    if (partner[i] != kNone && partner[i] < i) {
        const size_t open = partner[i];
        const size_t callee = previousSignificant(tokens, open);
        if (token.is("END") || callee == kNone || !isName(tokens[callee]) ||
            isKeywordBeforeBracket(tokens[callee])) {
            return open;
        }
        // A bracket after a plain name is a call, so the operand starts at the first part of the
        // callee: pkg.f(x) starts at pkg.
        return nameStart(tokens, callee);
    }
    if (isName(token))
        return nameStart(tokens, i);
    const bool single =
        token.kind == Kind::Literal || token.kind == Kind::Number || token.kind == Kind::Param;
    return single ? i : kNone;
}

bool isProduct(const Token& token) {
    return isSymbol(token, "*") || isSymbol(token, "/");
}

// Oracle multiplies and divides before it joins texts; SQLite joins first. An operand of
// '||' therefore runs over products and quotients: 'x' || 2 * 3 is 'x6'.
size_t termEnd(const std::vector<Token>& tokens, const std::vector<size_t>& partner, size_t i) {
    // Extends the operand while the next significant token is * or /. For 'x' || 2 * 3 the right
    // operand starts and ends at 2, then grows across '*' to end at 3, so the whole product is
    // wrapped.
    size_t end = operandEnd(tokens, partner, i);
    for (size_t op = nextSignificant(tokens, end + 1);
         end != kNone && op < tokens.size() && isProduct(tokens[op]);
         op = nextSignificant(tokens, end + 1)) {
        end = operandEnd(tokens, partner, nextSignificant(tokens, op + 1));
    }
    return end;
}

// The mirror of termEnd, growing leftwards across * and / from the operand that ends at i.
size_t termStart(const std::vector<Token>& tokens, const std::vector<size_t>& partner, size_t i) {
    size_t start = operandStart(tokens, partner, i);
    for (size_t op = previousSignificant(tokens, start);
         start != kNone && op != kNone && isProduct(tokens[op]);
         op = previousSignificant(tokens, start)) {
        start = operandStart(tokens, partner, previousSignificant(tokens, op));
    }
    return start;
}

// Every operand of '||' passes through ora_text, which writes numbers and dates as Oracle
// does and reads Null as an empty text, as Oracle's '||' does; SQLite would write 12.0.
std::vector<Token> withTextOperands(const std::vector<Token>& tokens) {
    // The number of ora_text( to open before each token and of ) to close after it; counting lets
    // nested or adjoining ranges produce balanced brackets.
    std::vector<size_t> opens(tokens.size(), 0);
    std::vector<size_t> closes(tokens.size(), 0);
    // A set, so an operand between two '||' is wrapped once: a || b || c gives ora_text(a) ||
    // ora_text(b) || ora_text(c).
    std::set<std::pair<size_t, size_t>> operands;
    std::vector<size_t> partner;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isSymbol(tokens[i], "||"))
            continue;
        // Partners are computed only when the first '||' is met, so statements without one cost
        // nothing more.
        if (partner.empty())
            partner = partners(tokens);
        const size_t leftEnd = previousSignificant(tokens, i);
        const size_t leftStart = termStart(tokens, partner, leftEnd);
        const size_t rightStart = nextSignificant(tokens, i + 1);
        const size_t rightEnd = termEnd(tokens, partner, rightStart);
        if (leftStart != kNone)
            operands.insert({leftStart, leftEnd});
        if (rightEnd != kNone)
            operands.insert({rightStart, rightEnd});
    }
    // Without '||' the tokens come back unchanged.
    if (operands.empty())
        return tokens;
    for (const auto& [first, last] : operands) {
        ++opens[first];
        ++closes[last];
    }
    std::vector<Token> result;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Openings go before the token and closings after it, which keeps a range that contains
        // another outside it.
        for (size_t k = 0; k < opens[i]; ++k) {
            result.push_back({Kind::Word, QStringLiteral("ora_text")});
            result.push_back({Kind::Symbol, QStringLiteral("(")});
        }
        result.push_back(tokens[i]);
        for (size_t k = 0; k < closes[i]; ++k)
            result.push_back({Kind::Symbol, QStringLiteral(")")});
    }
    return result;
}

// Whether the select-list item ending at token `last` (its significant tokens `item`) has
// an alias: "expr alias", "expr AS alias", "expr \"Alias\"".
bool hasAlias(const std::vector<Token>& tokens, const std::vector<size_t>& item) {
    // Item holds only significant tokens. A single token cannot carry an alias. The last token
    // must be a name that is not END and not after a dot, so t.col counts as a column. The token
    // before it must not be an operator, except ')'. So NVL(PESO,0) P and CASE ... END X have
    // aliases, while a + b does not.
    if (item.size() < 2)
        return false;
    const Token& last = tokens[item.back()];
    const Token& before = tokens[item[item.size() - 2]];
    if (!isName(last) || last.is("END") || isSymbol(before, "."))
        return false;
    return before.kind != Kind::Symbol || isSymbol(before, ")");
}

// Oracle names a result column without an alias after its expression as written, upper
// case and without blanks (SYSDATE, NVL(PESO,0)), and a sequence's value NEXTVAL; SQLite
// would name it after the translated text. A plain column keeps its own name. Adds those
// names as aliases to the select list of a query.
std::vector<Token> withOracleColumnNames(
    const std::vector<Token>& tokens, const std::function<bool(const QString&)>& isServerFunction) {
    // Anything other than a query is returned as it is.
    size_t select = nextSignificant(tokens, 0);
    if (select >= tokens.size() || !(tokens[select].is("SELECT") || tokens[select].is("WITH")))
        return tokens;
    int depth = 0;
    // For WITH, walks past the bracketed subqueries to the SELECT at depth 0; for a plain SELECT
    // the loop stops at once.
    for (; select < tokens.size(); ++select) {
        if (isSymbol(tokens[select], "("))
            ++depth;
        else if (isSymbol(tokens[select], ")"))
            --depth;
        else if (depth == 0 && tokens[select].is("SELECT"))
            break;
    }
    size_t i = nextSignificant(tokens, select + 1);
    if (i < tokens.size() && (tokens[i].is("DISTINCT") || tokens[i].is("ALL")))
        i = nextSignificant(tokens, i + 1);
    std::vector<std::pair<size_t, QString>> aliases;  // after which token, which name
    std::vector<size_t> item;
    auto finishItem = [&] {
        // Nothing is added for an empty item, for * or t.*, or for an item that already has an
        // alias.
        if (item.empty() || isSymbol(tokens[item.back()], "*") || hasAlias(tokens, item)) {
            item.clear();
            return;
        }
        QStringList parts;
        bool dottedName = true;
        // Checks that the item alternates name and dot; dottedName also needs an odd count of
        // tokens, so a trailing dot rules it out.
        for (size_t k = 0; k < item.size(); ++k) {
            const bool expected =
                k % 2 == 0 ? isName(tokens[item[k]]) : isSymbol(tokens[item[k]], ".");
            dottedName = dottedName && expected;
            if (k % 2 == 0)
                parts.append(tokens[item[k]].upper());
        }
        dottedName = dottedName && item.size() % 2 == 1;
        QString name;
        // SEQ.NEXTVAL or SCHEMA.SEQ.NEXTVAL is named NEXTVAL.
        if (dottedName && parts.size() > 1 && parts.last() == QLatin1String("NEXTVAL")) {
            name = parts.last();
        } else if (dottedName && parts.size() == 1 && parts.first() != QLatin1String("SYSDATE") &&
                   parts.first() != QLatin1String("USER")) {
            name.clear();  // a plain column
        } else if (dottedName && parts.size() > 1 &&
                   !(isServerFunction && isServerFunction(parts.join(QLatin1Char('.'))))) {
            name.clear();  // a qualified column
        } else {
            // The alias is the item's significant text, upper-cased and without blanks: nvl( peso
            // , 0 ) gives NVL(PESO,0). Quoted names keep their case and quotes, and parameters get
            // their colon back.
            for (size_t k = item.front(); k <= item.back(); ++k) {
                if (tokens[k].kind == Kind::QuotedName)
                    name += tokens[k].text;
                else if (tokens[k].kind == Kind::Param)
                    name += QLatin1Char(':') + tokens[k].text;
                else if (tokens[k].significant())
                    name += tokens[k].upper();
            }
        }
        if (!name.isEmpty())
            aliases.emplace_back(item.back(), name);
        item.clear();
    };
    depth = 0;
    // Depth counts brackets only, so a comma inside a call does not end an item; the list ends at
    // a top-level FROM, INTO, UNION, WHERE, ORDER or GROUP.
    for (; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (!token.significant())
            continue;
        if (depth == 0 && (token.is("FROM") || token.is("INTO") || token.is("UNION") ||
                           token.is("WHERE") || token.is("ORDER") || token.is("GROUP"))) {
            break;
        }
        if (isSymbol(token, "("))
            ++depth;
        else if (isSymbol(token, ")"))
            --depth;
        if (depth == 0 && isSymbol(token, ",")) {
            finishItem();
            continue;
        }
        item.push_back(i);
    }
    finishItem();
    if (aliases.empty())
        return tokens;
    std::vector<Token> result;
    size_t next = 0;
    // Aliases were collected in token order, so one cursor suffices. Each goes after its item's
    // last token as a space and a quoted name, with double quotes doubled. As a QuotedName it
    // later enters quotedNames, and on PostgreSQL it is lower-cased when it is all upper case.
    for (size_t k = 0; k < tokens.size(); ++k) {
        result.push_back(tokens[k]);
        if (next < aliases.size() && aliases[next].first == k) {
            QString quoted = aliases[next].second;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            result.push_back({Kind::Space, QStringLiteral(" ")});
            result.push_back({Kind::QuotedName, QLatin1Char('"') + quoted + QLatin1Char('"')});
            ++next;
        }
    }
    return result;
}

// The clause keyword that governs token i at its bracket depth (FROM, WHERE, ...), or kNone
// at the start of the statement or of the bracket i is in.
size_t clauseOf(const std::vector<Token>& tokens, const std::vector<size_t>& partner, size_t i) {
    static const char* const clauses[] = {"SELECT", "FROM",  "WHERE",  "GROUP",    "HAVING",
                                          "ORDER",  "SET",   "VALUES", "ON",       "USING",
                                          "INTO",   "UNION", "MINUS",  "INTERSECT"};
    // Walks leftwards over significant tokens.
    for (size_t k = previousSignificant(tokens, i); k != kNone;
         k = previousSignificant(tokens, k)) {
        if (isSymbol(tokens[k], ")") && partner[k] != kNone) {
            // A complete bracket group is stepped over as a whole, so keywords inside a subquery
            // are never taken for the clause of i.
            k = partner[k];
            continue;
        }
        // An unmatched '(' means i lies inside that bracket, which starts its own clause.
        if (isSymbol(tokens[k], "("))
            return kNone;
        for (const char* clause : clauses) {
            if (tokens[k].is(clause))
                return k;
        }
    }
    return kNone;
}

// Gives a subquery in FROM a name when it has none: Oracle takes it unnamed, PostgreSQL 15
// refuses it ("subquery in FROM must have an alias").
std::vector<Token> withNamedSubqueries(const std::vector<Token>& tokens) {
    // A name after the subquery's ')' that is one of these words starts the next clause or a join,
    // so it is not an alias. AS is not listed, so (SELECT ...) AS x counts as named.
    static const QSet<QString> notAnAlias = {
        QStringLiteral("WHERE"),     QStringLiteral("GROUP"),   QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),     QStringLiteral("UNION"),   QStringLiteral("MINUS"),
        QStringLiteral("INTERSECT"), QStringLiteral("JOIN"),    QStringLiteral("INNER"),
        QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),   QStringLiteral("FULL"),
        QStringLiteral("CROSS"),     QStringLiteral("NATURAL"), QStringLiteral("ON"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),   QStringLiteral("FOR"),
        QStringLiteral("FETCH"),     QStringLiteral("OFFSET")};
    const std::vector<size_t> partner = partners(tokens);
    std::vector<size_t> unnamed;  // the closing brackets of subqueries without a name
    for (size_t open = 0; open < tokens.size(); ++open) {
        // Only a matched bracket whose first significant token is SELECT or WITH is a subquery.
        const size_t inside = nextSignificant(tokens, open + 1);
        if (!isSymbol(tokens[open], "(") || partner[open] == kNone || inside >= tokens.size() ||
            !(tokens[inside].is("SELECT") || tokens[inside].is("WITH")))
            continue;
        const size_t before = previousSignificant(tokens, open);
        const auto inFromList = [&] {
            const size_t clause = clauseOf(tokens, partner, before);
            return clause != kNone && tokens[clause].is("FROM");
        };
        // In FROM means right after FROM or JOIN, or after a comma whose clause is FROM, as in
        // FROM a, (SELECT ...).
        const bool inFrom =
            before != kNone && (tokens[before].is("FROM") || tokens[before].is("JOIN") ||
                                (isSymbol(tokens[before], ",") && inFromList()));
        const size_t after = nextSignificant(tokens, partner[open] + 1);
        const bool named = after < tokens.size() && isName(tokens[after]) &&
                           !notAnAlias.contains(tokens[after].upper());
        if (inFrom && !named)
            unnamed.push_back(partner[open]);
    }
    if (unnamed.empty())
        return tokens;
    std::vector<Token> result;
    int count = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        result.push_back(tokens[k]);
        // Names are numbered from 1 in order of appearance: FROM (SELECT 1 FROM dual) WHERE ...
        // becomes ) ora_subquery_1 WHERE.
        if (std::find(unnamed.begin(), unnamed.end(), k) != unnamed.end()) {
            result.push_back({Kind::Space, QStringLiteral(" ")});
            result.push_back({Kind::Word, QStringLiteral("ora_subquery_%1").arg(++count)});
        }
    }
    return result;
}

// The arguments of the call whose brackets are at open and close: its tokens split at the
// commas outside inner brackets and CASEs.
std::vector<std::vector<Token>> argumentsOf(const std::vector<Token>& tokens, size_t open,
                                            size_t close) {
    // Starts with one empty argument, so () gives one empty argument. Blanks and comments stay
    // inside the arguments, and the splitting commas are dropped.
    std::vector<std::vector<Token>> args(1);
    int depth = 0;
    for (size_t k = open + 1; k < close; ++k) {
        const Token& token = tokens[k];
        // CASE and END count as brackets, so a comma inside a nested call or CASE does not split.
        if (isSymbol(token, "(") || token.is("CASE"))
            ++depth;
        else if (isSymbol(token, ")") || token.is("END"))
            --depth;
        if (depth == 0 && isSymbol(token, ","))
            args.emplace_back();
        else
            args.back().push_back(token);
    }
    return args;
}

// DECODE(e, s1, r1, ..., default) as a CASE: Oracle compares a number with any number and
// finds Null equal to Null, where orafce's DECODE wants one type for every search value.
std::vector<Token> withDecodeAsCase(const std::vector<Token>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        // A DECODE after a dot belongs to a qualified name, and one not followed by a bracket is
        // not a call; both are left to Translator::word.
        if (!tokens[i].is("DECODE") || (i > 0 && isSymbol(tokens[i - 1], ".")))
            continue;
        const size_t open = nextSignificant(tokens, i + 1);
        if (open >= tokens.size() || !isSymbol(tokens[open], "("))
            continue;
        const size_t close = partners(tokens)[open];
        if (close == kNone)
            continue;  // the server reports the missing bracket
        const std::vector<std::vector<Token>> args = argumentsOf(tokens, open, close);
        // Fewer than three arguments (an expression, a search value and a result) raise ORA-00909.
        if (args.size() < 3)
            throw DatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"));
        // Everything before DECODE is kept. The blanks between DECODE and its bracket are dropped
        // along with the call.
        std::vector<Token> result(tokens.begin(), tokens.begin() + qsizetype(i));
        auto words = [&result](const char* text) {
            // Every keyword has blanks around it, so it never fuses with a neighbouring token in
            // the written text.
            for (const QString& word : QString::fromLatin1(text).split(QLatin1Char(' '))) {
                result.push_back({Kind::Space, QStringLiteral(" ")});
                result.push_back({Kind::Word, word});
            }
            result.push_back({Kind::Space, QStringLiteral(" ")});
        };
        auto bracketed = [&result](const std::vector<Token>& arg) {
            result.push_back({Kind::Symbol, QStringLiteral("(")});
            result.insert(result.end(), arg.begin(), arg.end());
            result.push_back({Kind::Symbol, QStringLiteral(")")});
        };
        words("CASE");
        // Pairs of search value and result. DECODE(x, 1, 'a', 'b') gives CASE WHEN (x) IS NOT
        // DISTINCT FROM (1) THEN ('a') ELSE ('b') END, and IS NOT DISTINCT FROM makes Null equal
        // Null.
        for (size_t k = 1; k + 1 < args.size(); k += 2) {
            words("WHEN");
            bracketed(args[0]);
            words("IS NOT DISTINCT FROM");
            bracketed(args[k]);
            words("THEN");
            bracketed(args[k + 1]);
        }
        // An even count of arguments (the expression plus pairs plus one) means the last one is
        // the default.
        if (args.size() % 2 == 0) {
            words("ELSE");
            bracketed(args.back());
        }
        words("END");
        result.insert(result.end(), tokens.begin() + qsizetype(close) + 1, tokens.end());
        // The search restarts from the start of the rewritten tokens, so DECODEs later in the
        // statement, or copied inside these brackets, are rewritten by the next passes.
        return withDecodeAsCase(result);  // the next one, also one inside these arguments
    }
    return tokens;
}

// What the translation writes for each backend where the two differ.
struct Target {
    const QHash<QString, QString>& functions;  // Oracle built-in -> the backend's function
    QString sysdate;
    QString user;
    QString (*nextval)(const QString& sequence);     // "SCHEMA.SEQ"
    QString (*callee)(const QStringList& parts);     // a server routine's qualified name
    QString (*tableName)(const QStringList& parts);  // schema.table
    QString (*parameter)(qsizetype position);        // the k-th parameter, from 1
    const QHash<QString, QString>& types;            // Oracle column types the backend lacks
    bool decodeAsCase;                               // DECODE written as a CASE
    bool namesSubqueries;                            // a subquery in FROM needs a name
    bool foldsToLowerCase;                           // unquoted names are lower case
};

QString sqliteNextval(const QString& sequence) {
    // The name arrives upper case from Translator::word: APP.SEQ_ID gives
    // ora_nextval('APP.SEQ_ID'). That is the same form createSequence stores for SQLite.
    return QStringLiteral("ora_nextval(%1)").arg(quoteLiteral(sequence));
}
QString postgresNextval(const QString& sequence) {
    // Lower-cased to match the name createSequence creates on PostgreSQL: nextval('app.seq_id').
    return QStringLiteral("nextval(%1)").arg(quoteLiteral(sequence.toLower()));
}
QString sqliteParameter(qsizetype position) {
    // Numbered SQLite parameters (?1, ?2), so a name used twice reuses its number.
    return QLatin1Char('?') + QString::number(position);
}
QString postgresParameter(qsizetype position) {
    return QLatin1Char('$') + QString::number(position);
}
QString postgresTableName(const QStringList& parts) {
    // SCHEMA.TABLE becomes schema.table.
    return parts.join(QLatin1Char('.')).toLower();
}

const Target& targetOf(Backend backend) {
    // SQLite needs no type replacements, so its hash is empty.
    static const QHash<QString, QString> sqliteTypes;
    static const QHash<QString, QString> postgresTypes = {
        {QStringLiteral("NUMBER"), QStringLiteral("numeric")},
        {QStringLiteral("CLOB"), QStringLiteral("text")},
        {QStringLiteral("BLOB"), QStringLiteral("bytea")}};
    // On SQLite a server routine and a table both become one name, joined with "__": APP.CLIENTES
    // gives app__clientes.
    static const Target sqlite{sqliteFunctions(),
                               QStringLiteral("ora_sysdate()"),
                               QStringLiteral("ora_user()"),
                               sqliteNextval,
                               sqliteNameOf,
                               sqliteNameOf,
                               sqliteParameter,
                               sqliteTypes,
                               false,
                               false,
                               false};
    static const Target postgres{postgresFunctions(),
                                 QStringLiteral("ora_sysdate()"),
                                 QStringLiteral("upper(session_user)"),
                                 postgresNextval,
                                 postgresNameOf,
                                 postgresTableName,
                                 postgresParameter,
                                 postgresTypes,
                                 true,
                                 true,
                                 true};
    // Any backend other than Postgres gets the SQLite target.
    return backend == Backend::Postgres ? postgres : sqlite;
}

// Keeps references to the caller's functions, Target and Translation, so it must not outlive them;
// translateOracle builds it on its own stack.
class Translator {
public:
    Translator(const std::function<bool(const QString&)>& isServerFunction,
               const std::function<bool(const QString&)>& isSchema, const Target& target,
               Translation& out)
        : m_isServerFunction(isServerFunction),
          m_isSchema(isSchema),
          m_target(target),
          m_out(out) {}

    // Translates one statement (no trailing semicolon) into the backend's SQL.
    TranslatedStatement statement(const std::vector<Token>& source) {
        // Aliases are taken before any other rewrite, so a column named after DECODE(...) keeps
        // the Oracle text and no ora_text call shows in a name. The '||' wrapping runs last, so it
        // sees the CASE that DECODE became.
        std::vector<Token> named = withOracleColumnNames(source, m_isServerFunction);
        if (m_target.decodeAsCase)
            named = withDecodeAsCase(named);
        if (m_target.namesSubqueries)
            named = withNamedSubqueries(named);
        const std::vector<Token> tokens = withTextOperands(named);
        TranslatedStatement result;
        QStringList& names = result.parameterNames;
        QString sql;
        const size_t first = nextSignificant(tokens, 0);
        // Oracle accepts DELETE table without FROM; FROM is added right after DELETE when the next
        // significant token is not FROM: DELETE T WHERE ... becomes DELETE FROM T WHERE ....
        const bool isDelete = first < tokens.size() && tokens[first].is("DELETE");
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            switch (token.kind) {
                case Kind::Space:
                case Kind::Comment:
                case Kind::Number:
                    sql += token.text;
                    break;
                case Kind::Literal:
                    // Oracle reads an empty text as Null.
                    sql += token.text == QLatin1String("''") ? QStringLiteral("NULL") : token.text;
                    break;
                case Kind::QuotedName:
                    // Records the name without its quotes, over every statement of the
                    // translation.
                    m_out.quotedNames.insert(token.text.mid(1, token.text.size() - 2));
                    // A quoted upper-case name is Oracle's own form of an unquoted one; the
                    // server's own form is lower case (its result column reads back in upper).
                    sql += m_target.foldsToLowerCase && token.text == token.text.toUpper()
                               ? token.text.toLower()
                               : token.text;
                    break;
                case Kind::Param: {
                    // Parameters are numbered per statement, in order of first use: :A ... :B ...
                    // :A gives ?1 ... ?2 ... ?1 on SQLite.
                    qsizetype index = names.indexOf(token.text);
                    if (index < 0) {
                        names.append(token.text);
                        index = names.size() - 1;
                    }
                    // The translation's list gathers names over all statements, in order of first
                    // appearance and without repeats.
                    if (!m_out.parameterNames.contains(token.text)) {
                        m_out.parameterNames.append(token.text);
                    }
                    sql += m_target.parameter(index + 1);
                    break;
                }
                case Kind::Symbol:
                    if (token.text == QLatin1String(":="))
                        unsupported(QStringLiteral(":= (assignment)"));
                    if (token.text == QLatin1String("/")) {
                        // Oracle divides exactly; SQLite would divide integers as integers.
                        sql += QStringLiteral("* 1.0 /");
                        break;
                    }
                    if (token.text == QLatin1String("(")) {
                        // Detects ( + ) with only blanks or comments between, Oracle's outer join
                        // mark.
                        const size_t a = nextSignificant(tokens, i + 1);
                        const size_t b = nextSignificant(tokens, a + 1);
                        if (a < tokens.size() && b < tokens.size() &&
                            tokens[a].text == QLatin1String("+") &&
                            tokens[b].text == QLatin1String(")")) {
                            unsupported(QStringLiteral("(+) outer join"));
                        }
                    }
                    sql += token.text;
                    break;
                case Kind::Word:
                    // word returns the index of the last token it consumed, so the loop carries on
                    // after a dotted name.
                    i = word(tokens, i, sql);
                    if (isDelete && i == first) {
                        const size_t after = nextSignificant(tokens, i + 1);
                        if (after < tokens.size() && !tokens[after].is("FROM")) {
                            sql += QStringLiteral(" FROM");
                        }
                    }
                    break;
            }
        }
        result.sql = sql.trimmed();
        return result;
    }

private:
    // Translates the word (or dotted name) starting at i; returns the index of its last token.
    size_t word(const std::vector<Token>& tokens, size_t i, QString& sql) {
        // Only Word tokens joined by dots with no blanks between form the name; a quoted name ends
        // it. Parts are upper case, so every lookup below ignores case.
        QStringList parts{tokens[i].text.toUpper()};
        size_t last = i;
        while (last + 2 < tokens.size() && tokens[last + 1].text == QLatin1String(".") &&
               tokens[last + 2].kind == Kind::Word) {
            parts.append(tokens[last + 2].text.toUpper());
            last += 2;
        }
        const size_t after = nextSignificant(tokens, last + 1);
        // A call is a name whose next significant token is '('; afterDot marks a word that
        // continues a qualified name, which is never taken as a built-in.
        const bool called = after < tokens.size() && tokens[after].text == QLatin1String("(");
        const bool afterDot = i > 0 && tokens[i - 1].text == QLatin1String(".");

        // SEQ.NEXTVAL or SCHEMA.SEQ.NEXTVAL records the sequence without NEXTVAL.
        // APP.SEQ_ID.NEXTVAL gives ora_nextval('APP.SEQ_ID') on SQLite and nextval('app.seq_id')
        // on PostgreSQL. A bare NEXTVAL is not handled here.
        if (parts.size() >= 2 && parts.last() == QLatin1String("NEXTVAL")) {
            parts.removeLast();
            const QString sequence = parts.join(QLatin1Char('.'));
            m_out.sequences.append(sequence);
            sql += m_target.nextval(sequence);
            return last;
        }
        // Runs after the NEXTVAL case, so a sequence's value still passes, while CURRVAL or ROWID
        // anywhere in the name fails.
        for (const QString& part : parts) {
            if (unsupportedWords().contains(part))
                unsupported(part);
        }
        if (parts.size() >= 2 && m_isSchema && m_isSchema(parts.first())) {
            // Tries the longest prefix first. The whole name as a server function is a call:
            // APP.PKG.CALC gives app__pkg__calc on SQLite and app.pkg__calc on PostgreSQL, with ()
            // added when no bracket follows. A shorter prefix that is a function stops the search
            // and the name is treated as a table.
            for (qsizetype length = parts.size(); length >= 2; --length) {
                const QString qualified = parts.mid(0, length).join(QLatin1Char('.'));
                if (m_isServerFunction && m_isServerFunction(qualified)) {
                    if (length != parts.size())
                        break;
                    m_out.serverCalls.append(qualified);
                    sql += m_target.callee(parts);
                    if (!called)
                        sql += QStringLiteral("()");
                    return last;
                }
            }
            // schema.table, or schema.table.column
            sql += m_target.tableName(parts.mid(0, 2));
            if (parts.size() > 2)
                sql += QLatin1Char('.') + parts.mid(2).join(QLatin1Char('.'));
            return last;
        }
        // Built-ins, SYSDATE, USER and type names are recognised only as one undotted word.
        if (parts.size() == 1 && !afterDot) {
            const QString& name = parts.first();
            if (called && unsupportedFunctions().contains(name))
                unsupported(name);
            // COALESCE, PostgreSQL's NVL, would take any number of values.
            if (called && name == QLatin1String("NVL")) {
                const size_t close = partners(tokens)[after];
                if (close != kNone && argumentsOf(tokens, after, close).size() != 2)
                    throw DatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"));
            }
            // Functions are mapped only when called; SYSDATE and USER are mapped only when not
            // called.
            if (called && m_target.functions.contains(name)) {
                sql += m_target.functions.value(name);
                return last;
            }
            if (!called && name == QLatin1String("SYSDATE")) {
                sql += m_target.sysdate;
                return last;
            }
            // Mapped whether or not a bracket follows, so NUMBER(10,2) becomes numeric(10,2) on
            // PostgreSQL.
            if (m_target.types.contains(name)) {
                sql += m_target.types.value(name);
                return last;
            }
            if (!called && name == QLatin1String("USER")) {
                sql += m_target.user;
                return last;
            }
        }
        // Any other name is written as it stands, in its original case.
        for (size_t k = i; k <= last; ++k)
            sql += tokens[k].text;
        return last;
    }

    // References to the caller's functions; each use first tests that the function is not empty.
    const std::function<bool(const QString&)>& m_isServerFunction;
    const std::function<bool(const QString&)>& m_isSchema;
    const Target& m_target;
    Translation& m_out;
};

std::vector<Token> trimmed(std::vector<Token> tokens) {
    // Drops trailing blanks and comments, then any run of trailing semicolons with the blanks
    // among them: SELECT 1 ; ; becomes SELECT 1.
    while (!tokens.empty() && !tokens.back().significant())
        tokens.pop_back();
    while (!tokens.empty() && tokens.back().text == QLatin1String(";")) {
        tokens.pop_back();
        while (!tokens.empty() && !tokens.back().significant())
            tokens.pop_back();
    }
    return tokens;
}

std::vector<std::vector<Token>> splitStatements(const std::vector<Token>& body) {
    std::vector<std::vector<Token>> statements(1);
    for (const Token& token : body) {
        // Literals and comments are whole tokens, so a ';' inside them never splits a statement.
        if (token.text == QLatin1String(";")) {
            statements.emplace_back();
        } else {
            statements.back().push_back(token);
        }
    }
    std::vector<std::vector<Token>> result;
    for (auto& statement : statements) {
        auto cleaned = trimmed(statement);
        // Statements with no significant token, as between ;;, are dropped.
        if (nextSignificant(cleaned, 0) < cleaned.size())
            result.push_back(cleaned);
    }
    return result;
}

bool startsWithAny(const std::vector<Token>& tokens, std::initializer_list<const char*> words) {
    // Compares only the first significant token, ignoring case, and only when it is a Word or
    // Symbol.
    const size_t first = nextSignificant(tokens, 0);
    if (first >= tokens.size())
        return false;
    for (const char* word : words) {
        if (tokens[first].is(word))
            return true;
    }
    return false;
}

// CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [other options ignored]
TranslatedStatement createSequence(const std::vector<Token>& tokens, Backend backend) {
    // Significant tokens only, so index 2 is the first token after CREATE SEQUENCE.
    std::vector<Token> words;
    for (const Token& token : tokens) {
        if (token.significant())
            words.push_back(token);
    }
    QString name;
    size_t k = 2;
    // Joins a dotted name upper case (APP.SEQ_ID); k ends on the first token after the name.
    while (k < words.size()) {
        name += words[k].text.toUpper();
        if (k + 1 < words.size() && words[k + 1].text == QLatin1String(".")) {
            name += QLatin1Char('.');
            k += 2;
        } else {
            ++k;
            break;
        }
    }
    qint64 start = 1;
    qint64 increment = 1;
    for (; k + 2 < words.size() + 1; ++k) {
        if (k + 2 < words.size() && words[k].is("START") && words[k + 1].is("WITH")) {
            // The text of the token after START WITH or INCREMENT BY is read as an integer; text
            // that is not one reads as 0.
            start = words[k + 2].text.toLongLong();
        } else if (k + 2 < words.size() && words[k].is("INCREMENT") && words[k + 1].is("BY")) {
            increment = words[k + 2].text.toLongLong();
        }
    }
    if (backend == Backend::Postgres) {
        // On PostgreSQL a real sequence is created under the lower-case name that postgresNextval
        // asks for.
        return {QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3")
                    .arg(name.toLower())
                    .arg(start)
                    .arg(increment),
                {}};
    }
    // On SQLite a row of ora_sequences is added under the upper-case name that sqliteNextval
    // passes, with last_value one increment before the start: START WITH 100 INCREMENT BY 5 stores
    // 95 and 5.
    return {QStringLiteral("INSERT INTO ora_sequences(name, last_value, increment_by) VALUES "
                           "(%1, %2, %3)")
                .arg(quoteLiteral(name))
                .arg(start - increment)
                .arg(increment),
            {}};
}

// CREATE [UNIQUE] INDEX schema.name ON schema.table: PostgreSQL keeps an index in its
// table's schema and refuses a schema before its name.
std::vector<Token> withUnqualifiedIndexName(std::vector<Token> tokens) {
    // The token after CREATE, then UNIQUE is skipped when present.
    size_t k = nextSignificant(tokens, nextSignificant(tokens, 0) + 1);
    if (k < tokens.size() && tokens[k].is("UNIQUE"))
        k = nextSignificant(tokens, k + 1);
    if (k >= tokens.size() || !tokens[k].is("INDEX"))
        return tokens;
    const size_t name = nextSignificant(tokens, k + 1);
    if (name + 2 < tokens.size() && isName(tokens[name]) && isSymbol(tokens[name + 1], ".") &&
        isName(tokens[name + 2])) {
        // Erases the schema and its dot, so CREATE INDEX APP.IX_A ON APP.T becomes CREATE INDEX
        // IX_A ON APP.T; the table keeps its schema.
        tokens.erase(tokens.begin() + qsizetype(name), tokens.begin() + qsizetype(name) + 2);
    }
    return tokens;
}

}  // namespace

QString sqliteNameOf(const QStringList& qualifiedParts) {
    // {APP, PKG, F} gives app__pkg__f.
    return qualifiedParts.join(QStringLiteral("__")).toLower();
}

QString postgresNameOf(const QStringList& qualifiedParts) {
    // The first part is the schema, and the rest are joined with "__": {APP, PKG, F} gives
    // app.pkg__f; a single part is only lower-cased.
    if (qualifiedParts.size() < 2)
        return qualifiedParts.join(QString()).toLower();
    return qualifiedParts.first().toLower() + QLatin1Char('.') +
           qualifiedParts.mid(1).join(QStringLiteral("__")).toLower();
}

std::optional<RoleRequest> setRoleOf(const QString& sql) {
    // The word after IDENTIFIED BY is taken lazily, so a trailing semicolon and blanks are left
    // out of it.
    static const QRegularExpression statement(
        QStringLiteral("^\\s*SET\\s+ROLE\\s+(\\w+)\\s+IDENTIFIED\\s+BY\\s+(\\S+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = statement.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    // The role is upper-cased and the second capture kept as written; any other text gives
    // nullopt.
    return RoleRequest{match.captured(1).toUpper(), match.captured(2)};
}

QStringList parameterNamesOf(const QString& oracleSql) {
    QStringList names;
    // Only tokenizes, so it raises the tokenizer's errors for unterminated literals or comments,
    // but never UnsupportedConstruct; names come upper case, in order of first use, without
    // repeats.
    for (const Token& token : tokenize(oracleSql)) {
        if (token.kind == Kind::Param && !names.contains(token.text))
            names.append(token.text);
    }
    return names;
}

Translation translateOracle(const QString& oracleSql,
                            const std::function<bool(const QString&)>& isServerFunction,
                            const std::function<bool(const QString&)>& isSchema, Backend backend) {
    Translation out;
    Translator translator(isServerFunction, isSchema, targetOf(backend), out);
    // Trailing semicolons are dropped here, so SELECT 1; counts as one statement.
    std::vector<Token> tokens = trimmed(tokenize(oracleSql));
    const size_t first = nextSignificant(tokens, 0);
    // Text holding nothing but blanks, comments or semicolons raises ORA-00900.
    if (first >= tokens.size()) {
        throw DatabaseError(QStringLiteral("ORA-00900: invalid SQL statement"));
    }
    if (tokens[first].is("BEGIN")) {
        // An anonymous block of calls and DML: BEGIN stmt; stmt; END;
        std::vector<Token> body(tokens.begin() + qsizetype(first) + 1, tokens.end());
        body = trimmed(body);
        // The body must end in END once its own trailing semicolon is trimmed.
        if (body.empty() || !body.back().is("END")) {
            throw DatabaseError(QStringLiteral("ORA-06550: block without END"));
        }
        body.pop_back();
        for (const auto& statement : splitStatements(body)) {
            // Each statement is translated on its own, so parameters restart at 1 in each, while
            // the Translation gathers names over all of them.
            if (startsWithAny(statement, {"INSERT", "UPDATE", "DELETE", "SELECT"})) {
                out.statements.push_back(translator.statement(statement));
            } else if (startsWithAny(statement, {"NULL"})) {
                continue;
            } else if (startsWithAny(statement, {"IF", "FOR", "LOOP", "WHILE", "BEGIN"})) {
                unsupported(statement[nextSignificant(statement, 0)].text.toUpper() +
                            QStringLiteral(" in a block"));
            } else {
                // Any other statement is taken for a routine call and run as a SELECT:
                // APP.PKG.RUN(:X), with APP a schema and the whole name a server function, gives
                // SELECT app__pkg__run(?1) on SQLite.
                TranslatedStatement call = translator.statement(statement);
                call.sql = QStringLiteral("SELECT ") + call.sql;
                out.statements.push_back(call);
            }
        }
        return out;
    }
    if (startsWithAny(tokens, {"DECLARE"}))
        unsupported(QStringLiteral("DECLARE"));
    if (startsWithAny(tokens, {"CREATE"})) {
        const size_t second = nextSignificant(tokens, first + 1);
        if (second < tokens.size() && tokens[second].is("SEQUENCE")) {
            // CREATE SEQUENCE is returned at once; it collects no parameter names, quoted names or
            // sequences.
            out.statements.push_back(createSequence(tokens, backend));
            return out;
        }
        // Only the index name changes; the statement then goes on to the general translation.
        if (backend == Backend::Postgres)
            tokens = withUnqualifiedIndexName(tokens);
    }
    // Outside a block, a second statement raises ORA-00933.
    if (splitStatements(tokens).size() > 1) {
        throw DatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended"));
    }
    // Only a SELECT or WITH counts as returning rows.
    out.returnsRows = startsWithAny(tokens, {"SELECT", "WITH"});
    out.statements.push_back(translator.statement(tokens));
    return out;
}

}  // namespace engine
